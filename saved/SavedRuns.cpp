/*
 * Turns the bytes of a saved output into visitor calls, a line at a time, whatever size the pieces
 * come in. Feed and ReadAll both write into the space Room returns and then call Took, which cuts
 * the held bytes at line breaks and gives each line to Line for parsing and dispatch. Bytes after
 * the last break wait at the buffer's front for the next piece. Finish has to come last: it parses
 * an unended final line and judges by the counts whether the input held runs.
 */
#include "SavedRuns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Exceptions.h"
#include "InputFile.h"
#include "SavedLine.h"

namespace saved {
namespace {

// Reads this much at a time; a line never has to fit in one read.
constexpr std::size_t kReadSize = 1 << 20;

std::string IoError(int error) {
  return "I/O error " + std::to_string(error) + " (" + rtl::SystemWords(error) + ")";
}

}  // namespace

class SavedRunsReader::Impl {
 public:
  // line_ is built from the member name_, as the parameter has been moved from by then; name_ must
  // stay declared ahead of line_.
  Impl(std::string name, SavedRunsVisitor& visitor)
      : name_(std::move(name)), line_(name_), visitor_(visitor) {}

  // Where the next bytes go: room for Size after what is held, and the
  // parser's padding after that.
  char* Room(std::size_t size) {
    // A resize can move the bytes, so a pointer from an earlier call may no longer hold.
    if (buffer_.size() < held_ + size + kLinePadding) buffer_.resize(held_ + size + kLinePadding);
    return buffer_.data() + held_;
  }

  // Takes Size bytes written at Room() and parses the lines they end.
  void Took(std::size_t size) {
    const char* const data = buffer_.data();
    // Held bytes were already searched without finding a break, so the search starts at the new
    // ones. With "abc" held and "d\nef" arriving, scan starts at 3, the break is at 4, "abcd" is
    // passed on and start becomes 5, which leaves the 2 bytes "ef" held.
    std::size_t start = 0, scan = held_;
    held_ += size;
    while (const void* end = std::memchr(data + scan, '\n', held_ - scan)) {
      const std::size_t stop = static_cast<const char*>(end) - data;
      Line(std::string_view(data + start, stop - start), false);
      start = scan = stop + 1;
    }
    held_ -= start;
    // The ranges can overlap, hence memmove. It may overwrite the lines just parsed, so a run's
    // texts last only through its visit.
    std::memmove(buffer_.data(), data + start, held_);
    // Input without line breaks stops here instead of growing the buffer; its line is not counted
    // yet, hence the + 1.
    if (held_ > kLongestLine) TooLong(lines_ + 1);
  }

  void ReadAll(rtl::InputFile& file) {
    for (;;) {
      const rtl::InputRead read = file.Read(Room(kReadSize), kReadSize);
      if (read.size > 0) {
        Took(read.size);
      } else if (read.error == 0) {
        return;
      } else {
        throw InputError(InputFault::ReadFailed,
                         name_ + ": " + IoError(read.error) +
                             (lines_ ? " after line " + std::to_string(lines_) : " at its start"),
                         read.error);
      }
    }
  }

  void Finish() {
    if (held_ > 0) {
      Room(0);  // the padding after the last line
      Line(std::string_view(buffer_.data(), held_), true);
      held_ = 0;
    }
    if (lines_ == 0) throw InputError(InputFault::Empty, name_ + ": empty, not a saved output");
    // One run is enough, even among summaries; the counts choose a fault only when there is none.
    if (runs_ > 0) return;
    if (summaries_ > 0)
      throw InputError(InputFault::SummaryOnly,
                       name_ +
                           ": summaries and no runs, an output of --summary-only; compare "
                           "and plot need every run: save them without --summary-only");
    throw InputError(InputFault::NoRuns,
                     name_ + ": no runs in it; not an output of tailbench --format json");
  }

 private:
  [[noreturn]] void TooLong(std::size_t number) const {
    line_.Fail(InputFault::LineTooLong, number,
               "a line longer than " + std::to_string(kLongestLine) +
                   " bytes; tailbench writes none so long");
  }

  void Line(std::string_view text, bool unended) {
    ++lines_;
    // A line whose break came with the latest piece has not met the check in Took: 1,048,576 bytes
    // may be held, and 10 more before the break make 1,048,586.
    if (text.size() > kLongestLine) TooLong(lines_);
    switch (line_.Parse(text, lines_, unended, run_, comparison_, sweep_)) {
      case LineKind::Context:
        visitor_.Context(sweep_.context);
        break;
      case LineKind::Run:
        ++runs_;
        visitor_.Run(run_);
        break;
      case LineKind::Comparison:
        visitor_.Comparison(comparison_);
        break;
      case LineKind::Summary:
        ++summaries_;
        break;
      case LineKind::Model:
        visitor_.Model(sweep_.model);
        break;
      case LineKind::Crossover:
        visitor_.Crossover(sweep_.crossover);
        break;
      case LineKind::Parting:
      case LineKind::Other:
        break;
    }
  }

  std::string name_;
  SavedLine line_;
  SavedRunsVisitor& visitor_;
  std::vector<char> buffer_;
  std::size_t held_ = 0;  // bytes of a line not yet ended, at the buffer's start
  std::size_t lines_ = 0, runs_ = 0, summaries_ = 0;
  SavedRun run_;
  SavedComparison comparison_;
  SavedSweepLine sweep_;
};

SavedRunsReader::SavedRunsReader(std::string name, SavedRunsVisitor& visitor)
    : impl_(std::make_unique<Impl>(std::move(name), visitor)) {}

// Defaulted here, where Impl is complete, because unique_ptr needs the whole type to delete it.
SavedRunsReader::~SavedRunsReader() = default;

void SavedRunsReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), kReadSize);
    std::memcpy(impl_->Room(size), bytes.data(), size);
    impl_->Took(size);
    bytes.remove_prefix(size);
  }
}

void SavedRunsReader::FeedFrom(rtl::InputFile& file) { impl_->ReadAll(file); }

void SavedRunsReader::Finish() { impl_->Finish(); }

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

void ReadSavedRuns(const std::string& path, SavedRunsVisitor& visitor) {
  const std::string name = InputName(path);
  SavedRunsReader reader(name, visitor);
  // Opened for reading only: a FIFO waits here for its writer, as it should.
  rtl::InputFile file(path);
  if (const int error = file.OpenError()) {
    throw InputError(InputFault::CannotOpen, name + ": cannot open it: " + IoError(error), error);
  }
  if (file.Folder()) throw InputError(InputFault::Folder, name + ": a folder, not a saved output");
  reader.FeedFrom(file);
  reader.Finish();
}

}  // namespace saved
