/*
 * Measures a run as the difference between samples taken in Start and in Finish, through a
 * replaceable Meters. The tick count and heap growth go to the labels, while the finer nanoseconds
 * are only kept in the result. Start must come before each Finish, as it sets the baselines.
 */
#include "Probe.h"

#include <chrono>
#include <utility>

#include "Checked.h"
#include "Figures.h"
#include "Heap.h"
#include "SysUtils.h"

namespace probe {
namespace {

class SystemMetersImpl final : public Meters {
 public:
  std::uint32_t Ticks() const override { return rtl::GetTickCount(); }
  std::int32_t HeapInUse() const override { return rtl::HeapInUse(); }
};

}  // namespace

std::int64_t Meters::Nanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const Meters& SystemMeters() {
  static const SystemMetersImpl meters;
  return meters;
}

// The labels and meters are held by reference and must outlive the probe.
Probe::Probe(Caption& timeLabel, Caption& heapLabel, std::string separator, const Meters& meters)
    : timeLabel_(timeLabel),
      heapLabel_(heapLabel),
      separator_(std::move(separator)),
      meters_(meters) {}

void Probe::Start() {
  result_.reset();
  notes_ = {};
  // Set before the heap is sampled, so that this text belongs to the baseline.
  timeLabel_.SetText("---");
  startTick_ = meters_.Ticks();
  startNs_ = meters_.Nanos();
  startHeap_ = meters_.HeapInUse();
}

void Probe::Finish() {
  const std::uint32_t elapsed = rtl::CheckedSub(meters_.Ticks(), startTick_);
  const std::int64_t elapsedNs = meters_.Nanos() - startNs_;
  timeLabel_.SetText(words::Milliseconds(elapsed, separator_));
  const std::int32_t growth = rtl::CheckedSub(meters_.HeapInUse(), startHeap_);
  heapLabel_.SetText(words::Kibibytes(growth, separator_));
  // Stored last, so a subtraction that raises leaves the result empty.
  result_ = Figures{elapsed, elapsedNs, growth};
}

}  // namespace probe
