#include "Work.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Heap.h"
#include "Probe.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TailRead.h"
#include "TextUtil.h"

namespace bench {
namespace {

constexpr std::size_t kMiB = 1u << 20;
constexpr std::size_t kTailBytes = static_cast<std::size_t>(tailread::kTailSize);
constexpr std::string_view kSeparator = ",";
constexpr std::string_view kHeapPicture = "#,##0 kbyte";

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// An open descriptor that closes itself, so a failed run leaks nothing.
class Fd {
 public:
  Fd(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {
    if (fd_ < 0) ThrowErrno(path);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closing is part of what the writer floor pays for, so it is done in view.
  void Close() {
    if (::close(std::exchange(fd_, -1)) != 0) ThrowErrno("close");
  }

 private:
  int fd_;
};

// The time label is of no interest: the clock outside the probe is finer.
class NullCaption final : public probe::Caption {
 public:
  void SetText(std::string_view) override {}
};

// Finish writes the heap label last, so the moment it is written closes the
// probe's window. The clock is read before anything else is done here.
class HeapCaption final : public probe::Caption {
 public:
  void SetText(std::string_view text) override {
    finishedAt_ = Clock::now();
    text_.assign(text);
  }
  std::optional<Clock::time_point> FinishedAt() const { return finishedAt_; }
  const std::string& Text() const { return text_; }

 private:
  std::optional<Clock::time_point> finishedAt_;
  std::string text_;
};

tailread::ReadMethod MethodOf(Reader reader) {
  return reader == Reader::Stream ? tailread::StreamTailRead : tailread::RecordTailRead;
}

Sample RunMethod(Reader reader, const std::string& path, const tailread::ListSink& sink) {
  NullCaption time;
  HeapCaption heap;
  probe::Probe probe(time, heap, std::string(kSeparator));
  // The method starts its probe first thing, so this is where the window opens.
  const Clock::time_point start = Clock::now();
  MethodOf(reader)(path, probe, sink);
  const auto finished = heap.FinishedAt();
  if (!finished) throw std::runtime_error(std::string(NameOf(reader)) + " method failed");
  return {*finished - start, heap.Text()};
}

void PreadAll(int fd, char* buffer, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, buffer + done, count - done, offset + static_cast<off_t>(done));
    if (n == 0) throw std::runtime_error("data file shorter than its size");
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("pread");
    }
    done += static_cast<std::size_t>(n);
  }
}

// Lines end at LF; a CR before it is not part of the line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* const lf = hit ? static_cast<const char*>(hit) : end;
    const char* const stop = (lf > p && lf[-1] == '\r') ? lf - 1 : lf;
    lines.emplace_back(p, stop);
    if (lf == end) break;
    p = lf + 1;
  }
  return lines;
}

std::vector<std::string> ReadTailLines(int fd, off_t offset) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kTailBytes);
  PreadAll(fd, buffer.get(), kTailBytes, offset);
  return SplitLines(std::string_view(buffer.get(), kTailBytes));
}

off_t TailOffset(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowErrno("fstat");
  if (static_cast<std::size_t>(st.st_size) < kTailBytes) {
    throw std::runtime_error("data file shorter than its tail");
  }
  return st.st_size - static_cast<off_t>(kTailBytes);
}

std::string KbyteText(std::int64_t bytes) {
  return rtl::FormatFloat(kHeapPicture, static_cast<double>(bytes) / 1024.0, kSeparator);
}

// The lines stay alive until after the heap is read, as the methods' lists do.
Sample RunFloor(const std::string& path, std::size_t* lineBytes = nullptr) {
  const Fd file(path, O_RDONLY);
  const off_t offset = TailOffset(file.Get());
  const std::int32_t heapBefore = rtl::HeapInUse();
  const Clock::time_point start = Clock::now();
  const std::vector<std::string> lines = ReadTailLines(file.Get(), offset);
  const Clock::time_point finish = Clock::now();
  const std::int32_t heapAfter = rtl::HeapInUse();
  benchmark::DoNotOptimize(lines.data());
  if (lineBytes) {
    for (const std::string& line : lines) *lineBytes += line.size();
  }
  return {finish - start, KbyteText(static_cast<std::int64_t>(heapAfter) - heapBefore)};
}

std::unique_ptr<char[]> OneMiBOfLines() {
  auto block = std::make_unique_for_overwrite<char[]>(kMiB);
  for (std::size_t line = 0; line < kMiB; line += textutil::kLineSize) {
    char* const p = block.get() + line;
    std::memset(p, '*', textutil::kLineBodySize - 1);
    p[textutil::kLineBodySize - 1] = '#';
    p[textutil::kLineBodySize] = '\r';
    p[textutil::kLineBodySize + 1] = '\n';
  }
  return block;
}

void WriteAll(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write");
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
}

// Truncating a 50-MiB file frees its pages and blocks, which costs the
// writer and the floor the same; a new file leaves only the writing.
void Prepare(const std::string& path, Target target) {
  if (target == Target::NewFile && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
    ThrowErrno(path);
  }
}

// SizeMB mebibytes of data-file lines, Piece bytes a write() call.
Clock::duration TimeWriteInPieces(const std::string& path, std::int32_t sizeMB, Target target,
                                  std::size_t piece) {
  const std::unique_ptr<char[]> block = OneMiBOfLines();
  Prepare(path, target);
  const Clock::time_point start = Clock::now();
  Fd file(path, O_WRONLY | O_CREAT | O_TRUNC);
  for (std::int32_t mb = 0; mb < sizeMB; ++mb) {
    for (std::size_t at = 0; at < kMiB; at += piece) WriteAll(file.Get(), block.get() + at, piece);
  }
  file.Close();
  return Clock::now() - start;
}

}  // namespace

std::string_view NameOf(Reader reader) {
  switch (reader) {
    case Reader::Stream:
      return "stream";
    case Reader::Record:
      return "record";
    case Reader::Floor:
      return "floor";
  }
  return "?";
}

std::optional<Reader> ReaderNamed(std::string_view name) {
  for (Reader reader : kReaders) {
    if (NameOf(reader) == name) return reader;
  }
  return std::nullopt;
}

Sample ReadTail(Reader reader, const std::string& path) {
  if (reader == Reader::Floor) return RunFloor(path);
  return RunMethod(reader, path, {});
}

std::size_t LineBytes(Reader reader, const std::string& path) {
  std::size_t bytes = 0;
  if (reader == Reader::Floor) {
    RunFloor(path, &bytes);
    return bytes;
  }
  RunMethod(reader, path, [&bytes](const rtl::TStringList& list) {
    for (const std::string& line : list) bytes += line.size();
  });
  return bytes;
}

Clock::duration TimeMakeTextFile(const std::string& path, std::int32_t sizeMB, Target target) {
  Prepare(path, target);
  const Clock::time_point start = Clock::now();
  textutil::MakeTextFile(path, sizeMB);
  return Clock::now() - start;
}

Clock::duration TimeWriteFloor(const std::string& path, std::int32_t sizeMB, Target target) {
  return TimeWriteInPieces(path, sizeMB, target, kMiB);
}

Clock::duration TimeWritePerLine(const std::string& path, std::int32_t sizeMB, Target target) {
  return TimeWriteInPieces(path, sizeMB, target, textutil::kLineSize);
}

}  // namespace bench
