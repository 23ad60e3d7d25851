#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Formats.h"
#include "Session.h"

namespace report {

// Where the lines go: an output that takes text, and the user's other
// channel for a line beside it.
class LineSink {
 public:
  // False when the output can take no more.
  virtual bool Write(std::string_view text) = 0;
  virtual void Say(std::string_view message) = 0;

 protected:
  ~LineSink() = default;
};

// Writes the runs of a session in one format as they come.
class Writer final : public session::Listener {
 public:
  // SummaryOnly: no line a run; an action that found nothing to read still
  // gets its line, for a reader that counts on one an action.
  // Context: what the output begins with.
  Writer(Format format, const Numbers& numbers, bool summaryOnly, RunContext context,
         LineSink& sink);

  bool Begin() override;
  bool OnRun(const session::Run& run, int runDigits) override;
  bool OnNothingToRead(const session::Run& row, int runDigits) override;
  bool OnSummary(const session::TallySummary& summary) override;
  bool OnComparison(const session::TallyComparison& comparison) override;
  bool OnSweep(const session::SweepResult& sweep) override;
  bool End(const std::vector<session::TallySummary>& summaries) override;
  void Say(std::string_view message) override { sink_.Say(message); }

 private:
  bool Write(const std::string& text) { return text.empty() || sink_.Write(text); }
  // The heading of Tail's lines, when they are the first of it.
  bool Heading(std::optional<std::int64_t> tail);

  std::unique_ptr<LineFormat> format_;
  bool summaryOnly_;
  RunContext context_;
  LineSink& sink_;
  std::string line_;  // kept, so that a run's line costs no allocation
  std::int64_t shownTail_ = tailread::kTailSize;
};

}  // namespace report
