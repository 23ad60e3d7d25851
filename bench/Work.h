#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The units of work the benchmark times: the program's writer and read
// methods, and the least the same work can cost written plainly.
namespace bench {

using Clock = std::chrono::steady_clock;

// The size of the data file the readers read and the writers make.
inline constexpr std::int32_t kDataSizeMB = 50;

// The files a run works on.
struct Files {
  std::string data;     // the data file the readers read, made once
  std::string written;  // the file the writers make anew on every run
};

// One timed run. Each raises std::runtime_error, or the writer's own error,
// when the work fails.
using Work = std::function<Clock::duration(const Files& files)>;

// The last mebibyte of the data file into lines by the program's read
// method of that name ("stream", "record"), timed by the probe itself, from
// its start to its finish: the run's figure in the program's outputs.
Clock::duration MethodRead(std::string_view name, const Files& files);
// The same work with nothing of the program's: an open, an fstat, an lseek
// and a read of the last mebibyte, split on CR, LF and NUL in one pass over
// aligned 64-byte blocks, timed over the same span as the probe's window.
Clock::duration FloorRead(const Files& files);
// Raises std::runtime_error unless the floor splits as the read methods do,
// on a few texts of the edges and on the data file's tail.
void CheckFloorRead(const Files& files);
// The reader of that name (a read method's, or "floor"), or null.
Work ReaderNamed(std::string_view name);

// The program's writer making the 50-MiB data file where no file is, and
// re-making it over a whole one, as every click after the first does.
Clock::duration MakeTextFileFresh(const Files& files);
Clock::duration MakeTextFileRemake(const Files& files);
// The same bytes, one write() of a 1,024-byte line a call, to a new file and
// over a whole one: the least a writer that hands the system one line at a
// time can cost.
Clock::duration WritePerLineFresh(const Files& files);
Clock::duration WritePerLineRemake(const Files& files);

// A reader's first run in a fresh process: the helper program beside this one
// runs it and reports the time.
Clock::duration FirstRead(std::string_view reader, const Files& files);

}  // namespace bench
