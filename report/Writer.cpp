/*
 * Turns a session's events into text of one format and passes it to the sink. Each handler returns
 * false once the sink refuses text, and a refused heading keeps the lines under it from being
 * written.
 */
#include "Writer.h"

namespace report {

Writer::Writer(Format format, const Numbers& numbers, bool summaryOnly, RunContext context,
               LineSink& sink)
    : format_(MakeFormat(format, numbers)),
      summaryOnly_(summaryOnly),
      context_(std::move(context)),
      sink_(sink) {}

bool Writer::Begin() { return Write(format_->Header() + format_->Context(context_)); }

bool Writer::Heading(std::optional<std::int64_t> tail) {
  // shownTail_ starts at tailread::kTailSize, so lines of that tail get no heading until another
  // tail has been shown; coming back to it then writes one.
  if (!tail || *tail == shownTail_) return true;
  shownTail_ = *tail;
  return Write(format_->TailHeading(*tail));
}

bool Writer::OnRun(const session::Run& run, int runDigits) {
  // Tested before Heading, so a run left out leaves no heading without lines.
  if (summaryOnly_ && run.action != session::Action::Make) return true;
  if (!Heading(run.tailSize)) return false;
  line_.clear();
  format_->AppendRun(line_, run, runDigits);
  return Write(line_);
}

bool Writer::OnNothingToRead(const session::Run& row, int runDigits) {
  if (!Heading(row.tailSize)) return false;
  line_.clear();
  format_->AppendRun(line_, row, runDigits);
  return Write(line_);
}

bool Writer::OnSummary(const session::TallySummary& summary) {
  return Heading(summary.tailSize) && Write(format_->Summary(summary));
}

bool Writer::OnComparison(const session::TallyComparison& comparison) {
  return Heading(comparison.tailSize) && Write(format_->Comparison(comparison));
}

bool Writer::OnSweep(const session::SweepResult& sweep) { return Write(format_->Sweep(sweep)); }

bool Writer::End(const std::vector<session::TallySummary>& summaries) {
  return Write(format_->Notes(summaries));
}

}  // namespace report
