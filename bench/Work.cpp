#include "Work.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Actions.h"
#include "Probe.h"
#include "TailRead.h"
#include "TextUtil.h"

namespace bench {
namespace {

constexpr int kLines = kDataSizeMB * textutil::kLinesPerMB;
constexpr std::size_t kTailBytes = static_cast<std::size_t>(tailread::kTailSize);
constexpr const char* kFirstRunHelper = "tailbench_firstrun";

enum class Target { Fresh, Existing };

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
  // The writer closes its file inside the time, so the floors do too.
  void Close() {
    if (::close(std::exchange(fd_, -1)) != 0) ThrowErrno("close");
  }

 private:
  int fd_;
};

// The labels are of no interest: the probe's own nanoseconds are the figure.
class NullCaption final : public probe::Caption {
 public:
  void SetText(std::string_view) override {}
  std::string Text() const override { return {}; }
};

// The method's time is the probe's, from its start to its finish: the figure
// the program shows for the run. What a method does before it starts the
// probe (the record method's hold on the file against writers) is outside
// every figure of the program, and so outside this one.
Clock::duration RunMethod(tailread::ReadMethod read, std::string_view name, const Files& files) {
  NullCaption time, heap;
  probe::Probe probe(time, heap, ",");
  const tailread::Outcome outcome = read(files.data, probe, {}, tailread::kTailSize);
  if (outcome)
    throw std::runtime_error(std::string(name) + " method failed: " + outcome->Message());
  if (!probe.Result()) throw std::runtime_error(std::string(name) + " method took no figures");
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(probe.Result()->elapsedNs));
}

void ReadAll(int fd, char* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, buffer + done, count - done);
    if (n == 0) throw std::runtime_error("data file shorter than its size");
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read");
    }
    done += static_cast<std::size_t>(n);
  }
}

bool IsBreak(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The first CR, LF or NUL from p on, or End: each byte looked at once.
using NextBreak = const char* (*)(const char* p, const char* end);

const char* NextBreakBytes(const char* p, const char* end) {
  while (p < end && !IsBreak(*p)) ++p;
  return p;
}

// The floor's text is read to a 64-byte boundary and followed by a block of
// its own, so that a search may look at whole aligned blocks: a load that
// straddles two cache lines costs more, and nearly every line's start would
// make one. The bytes of those blocks outside the text are never taken for
// breaks.
constexpr std::size_t kBlock = 64;

const char* BlockOf(const char* p) {
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlock - 1));
}

// Room for a text of Size at a block boundary, the block after it zeroed.
class BlockText {
 public:
  explicit BlockText(std::size_t size)
      : buffer_(std::make_unique_for_overwrite<char[]>(size + 2 * kBlock)),
        data_(const_cast<char*>(BlockOf(buffer_.get() + kBlock - 1))) {
    std::memset(data_ + size, 0, kBlock);
  }
  char* Data() const { return data_; }

 private:
  std::unique_ptr<char[]> buffer_;
  char* data_;
};

#if defined(__x86_64__)
// A bit for each CR, LF or NUL of the aligned 32 bytes at p.
__attribute__((target("avx2"))) std::uint32_t Breaks32(const char* p) {
  const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i found =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')),
                                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))),
                      _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(found));
}

__attribute__((target("avx2"))) std::uint64_t Breaks64(const char* block) {
  return std::uint64_t{Breaks32(block + 32)} << 32 | Breaks32(block);
}

// The same, a whole aligned block at a time, the bits before p shifted out
// and a break past End taken for End. A loop that calls nothing keeps its
// constants in registers: the lines are made by its caller.
__attribute__((target("avx2"))) const char* NextBreakBlocks(const char* p, const char* end) {
  const char* block = BlockOf(p);
  std::uint64_t found = Breaks64(block) >> (p - block);
  if (found != 0) return std::min(p + __builtin_ctzll(found), end);
  for (block += kBlock; block < end; block += kBlock) {
    found = Breaks64(block);
    if (found != 0) return std::min(block + __builtin_ctzll(found), end);
  }
  return end;
}
#endif

NextBreak FastestNextBreak() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return NextBreakBlocks;
#endif
  return NextBreakBytes;
}

// Lines end at CR, LF, CR LF or NUL, and the text at NUL, as the read
// methods split them; one pass, each line made as its end is found. The
// text is a BlockText's.
std::vector<std::string> SplitLines(std::string_view text, NextBreak next) {
  std::vector<std::string> lines;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* const stop = next(p, end);
    if (stop < end && *stop == '\0') {
      if (stop > p) lines.emplace_back(p, stop);
      break;
    }
    lines.emplace_back(p, stop);
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p < end && *p == '\n') ++p;
  }
  return lines;
}

off_t TailOffset(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowErrno("fstat");
  if (static_cast<std::size_t>(st.st_size) < kTailBytes) {
    throw std::runtime_error("data file shorter than its tail");
  }
  return st.st_size - static_cast<off_t>(kTailBytes);
}

// The floor's read; Lines gets the lines it made, to outlive the time.
Clock::duration FloorReadInto(const Files& files, std::vector<std::string>& lines) {
  const Clock::time_point start = Clock::now();
  const Fd file(files.data, O_RDONLY);
  if (::lseek(file.Get(), TailOffset(file.Get()), SEEK_SET) < 0) ThrowErrno("lseek");
  const BlockText buffer(kTailBytes);
  ReadAll(file.Get(), buffer.Data(), kTailBytes);
  lines = SplitLines(std::string_view(buffer.Data(), kTailBytes), FastestNextBreak());
  const Clock::time_point finish = Clock::now();
  benchmark::DoNotOptimize(lines.data());
  return finish - start;
}

std::array<char, textutil::kLineSize> Line() {
  std::array<char, textutil::kLineSize> line;
  line.fill('*');
  line[textutil::kLineBodySize - 1] = '#';
  line[textutil::kLineBodySize] = '\r';
  line[textutil::kLineBodySize + 1] = '\n';
  return line;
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

// A fresh file: whatever the last run left is removed first, outside the time.
void RemoveWritten(const Files& files) {
  if (::unlink(files.written.c_str()) != 0 && errno != ENOENT) ThrowErrno(files.written);
}

// The whole data file, written a line a call.
template <class WriteLine>
void WriteLines(const std::string& path, WriteLine writeLine) {
  Fd file(path, O_WRONLY | O_CREAT | O_TRUNC);
  for (int i = 0; i < kLines; ++i) writeLine(file.Get());
  file.Close();
}

void WriteLine(int fd) {
  static const auto line = Line();
  WriteAll(fd, line.data(), line.size());
}

// A file to re-make: a whole data file is there before the time starts, as
// on every click after the first; its truncation falls inside the time. Its
// pages are written back first, outside the time, as they are by the time a
// user clicks again: the last run's write-back would otherwise still be going
// on, by chance more or less of it, during the next.
void KeepWritten(const Files& files) {
  struct stat st;
  if (::stat(files.written.c_str(), &st) != 0 ||
      st.st_size != static_cast<off_t>(kLines) * textutil::kLineSize)
    WriteLines(files.written, WriteLine);
  Fd file(files.written, O_WRONLY);
  if (::fdatasync(file.Get()) != 0) ThrowErrno("fdatasync");
  file.Close();
}

void Prepare(const Files& files, Target target) {
  if (target == Target::Fresh) {
    RemoveWritten(files);
  } else {
    KeepWritten(files);
  }
}

template <class Writer>
Clock::duration TimeWriter(const Files& files, Target target, Writer writer) {
  Prepare(files, target);
  const Clock::time_point start = Clock::now();
  writer();
  return Clock::now() - start;
}

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Clock::duration FirstRun(const char* reader, const Files& files) {
  const std::filesystem::path helper =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / kFirstRunHelper;
  const std::string command = Quoted(helper.string()) + ' ' + reader + ' ' + Quoted(files.data);
  std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "re"), ::pclose);
  if (!out) ThrowErrno("popen");
  long long ns = -1;
  const bool read = std::fscanf(out.get(), "%lld", &ns) == 1;
  const int status = ::pclose(out.release());
  if (status != 0 || !read || ns < 0) {
    throw std::runtime_error(std::string("first run of ") + reader + " failed, " + helper.string() +
                             " exit status " + std::to_string(WEXITSTATUS(status)));
  }
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

}  // namespace

Clock::duration MethodRead(std::string_view name, const Files& files) {
  const auto action = session::ActionNamed(name);
  const tailread::ReadMethod read = action ? session::InfoOf(*action).read : nullptr;
  if (!read) throw std::runtime_error("no read method " + std::string(name));
  return RunMethod(read, name, files);
}

// What any reader of the tail must do inside the probe's window: open the
// file, learn its size, seek to the last mebibyte, read it and split it on
// CR, LF and NUL into lines in one pass. The lines stay alive past the
// finish, and the file is closed after it, as the methods do.
Clock::duration FloorRead(const Files& files) {
  std::vector<std::string> lines;
  return FloorReadInto(files, lines);
}

void CheckFloorRead(const Files& files) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string across = std::string(31, 'x') + "\r\ny";  // CR LF over a 32-byte step
  const std::string block = std::string(64, 'x');             // a line of a whole block
  const Case cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\nb\r", {"a", "", "b"}},
      {std::string("a\0b", 3), {"a"}},
      {std::string("\0a", 2), {}},
      {across, {std::string(31, 'x'), "y"}},
      {block + "\n" + block, {block, block}},
  };
  // Each text at every place in a block, breaks before it and a break or
  // another byte just past its end, none of which is part of it.
  for (const Case& c : cases) {
    for (std::size_t at = 0; at < kBlock; ++at) {
      for (const char after : {'\r', 'x'}) {
        const BlockText room(at + c.text.size() + 1);
        std::memset(room.Data(), '\n', at);
        std::memcpy(room.Data() + at, c.text.data(), c.text.size());
        room.Data()[at + c.text.size()] = after;
        const std::string_view text(room.Data() + at, c.text.size());
        if (SplitLines(text, FastestNextBreak()) != c.lines ||
            SplitLines(text, NextBreakBytes) != c.lines)
          throw std::runtime_error("the read floor splits \"" + c.text + "\" wrongly " +
                                   std::to_string(at) + " bytes into a block");
      }
    }
  }
  std::vector<std::string> lines;
  FloorReadInto(files, lines);
  const std::string line = std::string(textutil::kLineBodySize - 1, '*') + '#';
  if (lines.size() != kTailBytes / textutil::kLineSize ||
      std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l != line; }))
    throw std::runtime_error("the read floor's lines are not the data file's");
}

Work ReaderNamed(std::string_view name) {
  if (name == "floor") return FloorRead;
  const auto action = session::ActionNamed(name);
  if (!action || !session::InfoOf(*action).read) return nullptr;
  return [reader = std::string(name)](const Files& files) { return MethodRead(reader, files); };
}

Clock::duration MakeTextFileFresh(const Files& files) {
  return TimeWriter(files, Target::Fresh,
                    [&files] { textutil::MakeTextFile(files.written, kDataSizeMB); });
}

Clock::duration MakeTextFileRemake(const Files& files) {
  return TimeWriter(files, Target::Existing,
                    [&files] { textutil::MakeTextFile(files.written, kDataSizeMB); });
}

Clock::duration WritePerLineFresh(const Files& files) {
  return TimeWriter(files, Target::Fresh, [&files] { WriteLines(files.written, WriteLine); });
}

Clock::duration WritePerLineRemake(const Files& files) {
  return TimeWriter(files, Target::Existing, [&files] { WriteLines(files.written, WriteLine); });
}

Clock::duration FirstRead(std::string_view reader, const Files& files) {
  return FirstRun(std::string(reader).c_str(), files);
}

}  // namespace bench
