#include "Probe.h"

#include <ctime>
#include <utility>

#include "Checked.h"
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

std::int64_t Meters::Micros() const {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1'000;
}

const Meters& SystemMeters() {
  static const SystemMetersImpl meters;
  return meters;
}

Probe::Probe(Caption& timeLabel, Caption& heapLabel, std::string separator, const Meters& meters)
    : timeLabel_(timeLabel),
      heapLabel_(heapLabel),
      separator_(std::move(separator)),
      meters_(meters) {}

void Probe::Start() {
  result_.reset();
  fileSize_.reset();
  timeLabel_.SetText("---");
  startTick_ = meters_.Ticks();
  startUs_ = meters_.Micros();
  startHeap_ = meters_.HeapInUse();
}

void Probe::Finish() {
  const std::uint32_t elapsed = rtl::CheckedSub(meters_.Ticks(), startTick_);
  const std::int64_t elapsedUs = meters_.Micros() - startUs_;
  timeLabel_.SetText(rtl::FormatFloat("#,##0 msec", elapsed, separator_));
  const std::int32_t growth = rtl::CheckedSub(meters_.HeapInUse(), startHeap_);
  heapLabel_.SetText(rtl::FormatFloat("#,##0 kbyte", growth / 1024.0, separator_));
  result_ = Figures{elapsed, elapsedUs, growth};
}

}  // namespace probe
