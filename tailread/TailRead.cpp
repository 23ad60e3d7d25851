#include "TailRead.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Checked.h"
#include "FileStream.h"
#include "RecordFile.h"
#include "StringList.h"
#include "SysUtils.h"

namespace tailread {
namespace {

// Locals are released in reverse order, so the stream goes before the list,
// and only what was created is released.
void StreamWork(const std::string& path, probe::Probe& probe, const ListSink& sink) {
  rtl::TStringList list;
  rtl::TFileStream stream(path);
  const std::int64_t size = stream.Size();
  probe.NoteFileSize(size);
  const std::int64_t offset = std::max<std::int64_t>(size - kTailSize, 0);
  stream.Seek(rtl::RangeChecked<std::int32_t>(offset));
  list.LoadFromStream(stream);
  probe.Finish();
  if (sink) sink(list);
}

// The file is closed before the list is freed; a failed close raises like any
// other failure, though by then the figures are shown. The buffer holds Count
// bytes and the NUL that ends every text; what a short read left of it is
// zeroed, so the text ends where the data does.
void RecordWork(const std::string& path, std::uint32_t size, probe::Probe& probe,
                const ListSink& sink) {
  rtl::TStringList list;
  rtl::RecordFile file(path);
  file.Reset(1);
  const std::int64_t offset = size >= kTailSize ? size - kTailSize : 0;
  const auto count = static_cast<std::size_t>(size - offset);
  const auto buffer = std::make_unique_for_overwrite<char[]>(count + 1);
  file.Seek(offset);
  const std::size_t got = file.BlockRead(buffer.get(), count);
  std::memset(buffer.get() + got, 0, count + 1 - got);
  list.SetText(buffer.get());
  probe.Finish();
  if (sink) sink(list);
  file.Close();
}

}  // namespace

std::exception_ptr StreamTailRead(const std::string& path, probe::Probe& probe,
                                  const ListSink& sink) {
  probe.Start();
  try {
    StreamWork(path, probe, sink);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

std::exception_ptr RecordTailRead(const std::string& path, probe::Probe& probe,
                                  const ListSink& sink) {
  probe.Start();
  rtl::TSearchRec entry;
  const int found = rtl::FindFirst(path, rtl::faAnyFile, entry);
  if (found != 0) return std::make_exception_ptr(rtl::EInOutError(found));
  probe.NoteFileSize(entry.Size);
  const auto size = rtl::RangeChecked<std::uint32_t>(entry.Size);
  if (size == 0) return std::make_exception_ptr(rtl::Exception("File is empty"));
  try {
    RecordWork(path, size, probe, sink);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace tailread
