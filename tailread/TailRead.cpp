#include "TailRead.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Checked.h"
#include "Failure.h"
#include "FileStream.h"
#include "ReadLock.h"
#include "RecordFile.h"
#include "StringList.h"
#include "SysUtils.h"

namespace tailread {
namespace {

// Locals are released in reverse order, so the stream goes before the list,
// and only what was created is released.
void StreamWork(const std::string& path, std::int64_t tailSize, probe::Probe& probe,
                const ListSink& sink) {
  probe::ReadNotes& notes = probe.Notes();
  rtl::TStringList list;
  rtl::TFileStream stream(path);
  const std::int64_t size = stream.Size();
  notes.fileSize = size;
  const std::int64_t offset = std::max<std::int64_t>(size - tailSize, 0);
  notes.expected = size - offset;
  stream.Seek(rtl::RangeChecked<std::int32_t>(offset));
  list.LoadFromStream(stream);
  probe.Finish();
  notes.bytesRead = stream.Position() - offset;
  notes.lines = static_cast<std::int64_t>(list.Count());
  // Asked once the figures are taken, outside the timed work. The check that
  // the file did not change needs it: when it cannot be had, the run fails.
  notes.endSize = stream.SizeNow();
  if (sink) sink(list);
}

// The file is closed before the list is freed; a failed close raises like any
// other failure, though by then the figures are shown. The buffer holds Count
// bytes and the NUL that ends every text; what a short read left of it is
// zeroed, so the text ends where the data does.
void RecordWork(const std::string& path, std::uint32_t size, std::int64_t tailSize,
                probe::Probe& probe, const ListSink& sink) {
  probe::ReadNotes& notes = probe.Notes();
  rtl::TStringList list;
  rtl::RecordFile file(path);
  file.Reset(1);
  const std::int64_t offset = size >= tailSize ? size - tailSize : 0;
  const auto count = static_cast<std::size_t>(size - offset);
  notes.expected = static_cast<std::int64_t>(count);
  const auto buffer = std::make_unique_for_overwrite<char[]>(count + 1);
  file.Seek(offset);
  const std::size_t got = file.BlockRead(buffer.get(), count);
  std::memset(buffer.get() + got, 0, count + 1 - got);
  list.SetText(buffer.get());
  probe.Finish();
  notes.bytesRead = static_cast<std::int64_t>(got);
  notes.lines = static_cast<std::int64_t>(list.Count());
  notes.endSize = file.FileSize();
  if (sink) sink(list);
  file.Close();
}

// The protected block of both methods: whatever the work raises is
// swallowed, and comes back as the run's failure.
template <class Work>
Outcome Swallowed(const Work& work) {
  try {
    work();
  } catch (...) {
    return rtl::CaughtFailure();
  }
  return std::nullopt;
}

// The record method's steps before its protected block, from the hold on
// the file to its size; a failure here is no swallowed one.
Outcome RecordRead(const std::string& path, std::int64_t tailSize, probe::Probe& probe,
                   const ListSink& sink) {
  // Held from before the size is looked at until the action ends; opened
  // before the timed work, which it does not lengthen.
  const rtl::ReadLock hold(path);
  probe.Start();
  if (hold.WriterHolds()) return rtl::FailureOf(rtl::Reason::FileInUse);
  if (hold.Error() != 0) return rtl::IoFailure(hold.Error());
  rtl::TSearchRec entry;
  const int found = rtl::FindFirst(path, rtl::faAnyFile, entry);
  if (found != 0) return rtl::IoFailure(found);
  probe.Notes().fileSize = entry.Size;
  const auto size = rtl::RangeChecked<std::uint32_t>(entry.Size);
  if (size == 0) return rtl::FailureOf(rtl::Reason::FileEmpty);
  return Swallowed([&] { RecordWork(path, size, tailSize, probe, sink); });
}

}  // namespace

Outcome StreamTailRead(const std::string& path, probe::Probe& probe, const ListSink& sink,
                       std::int64_t tailSize) {
  try {
    probe.Start();
  } catch (...) {
    return rtl::CaughtReported();
  }
  return Swallowed([&] { StreamWork(path, tailSize, probe, sink); });
}

Outcome RecordTailRead(const std::string& path, probe::Probe& probe, const ListSink& sink,
                       std::int64_t tailSize) {
  try {
    return RecordRead(path, tailSize, probe, sink);
  } catch (...) {
    return rtl::CaughtReported();
  }
}

}  // namespace tailread
