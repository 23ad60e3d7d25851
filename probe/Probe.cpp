#include "Probe.h"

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
  timeLabel_.SetText("---");
  startTick_ = meters_.Ticks();
  startHeap_ = meters_.HeapInUse();
}

void Probe::Finish() {
  const std::uint32_t elapsed = rtl::CheckedSub(meters_.Ticks(), startTick_);
  timeLabel_.SetText(rtl::FormatFloat("#,##0 msec", elapsed, separator_));
  const std::int32_t growth = rtl::CheckedSub(meters_.HeapInUse(), startHeap_);
  heapLabel_.SetText(rtl::FormatFloat("#,##0 kbyte", growth / 1024.0, separator_));
}

}  // namespace probe
