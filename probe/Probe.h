#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace probe {

// A caption the probe writes: one of the window's result labels.
class Caption {
 public:
  virtual void SetText(std::string_view text) = 0;
  // The text it shows, as UTF-8.
  virtual std::string Text() const = 0;

 protected:
  ~Caption() = default;
};

// Where the probe reads the time and the heap; tests hand in their own.
class Meters {
 public:
  virtual std::uint32_t Ticks() const = 0;     // milliseconds, wrapping
  virtual std::int32_t HeapInUse() const = 0;  // bytes
  // A monotonic clock in nanoseconds, read beside the tick count for a
  // figure finer than the window shows.
  virtual std::int64_t Nanos() const;

 protected:
  ~Meters() = default;
};

// The program's own tick count and heap-in-use counter.
const Meters& SystemMeters();

// What one measured run came to.
struct Figures {
  std::uint32_t elapsedMs;
  std::int64_t elapsedNs;
  std::int32_t heapGrowth;  // bytes
};

// What a read method found of the file it read, noted as it went: the size
// it worked from, what it read, and the size once it was done, so that a
// caller can tell a read whose file changed under it.
struct ReadNotes {
  std::optional<std::int64_t> fileSize;  // when the read began
  std::optional<std::int64_t> expected;  // the bytes the read asked for
  std::optional<std::int64_t> bytesRead;
  std::optional<std::int64_t> lines;    // in the list the read filled
  std::optional<std::int64_t> endSize;  // once the figures were taken
};

// Measures one run of a read method: the elapsed milliseconds and the heap
// growth in kibibytes, written to the method's time and heap labels.
class Probe {
 public:
  // separator: the thousands separator of the user's locale.
  Probe(Caption& timeLabel, Caption& heapLabel, std::string separator,
        const Meters& meters = SystemMeters());

  // Shows "---" in the time label, then samples the tick and the heap.
  void Start();
  // Shows the elapsed time, then samples the heap again and shows the growth,
  // which therefore includes the new time text. Raises EIntOverflow when the tick
  // counter wrapped since Start or the growth does not fit 32 bits.
  void Finish();
  // The figures of the run since the last Start, once Finish has completed.
  const std::optional<Figures>& Result() const noexcept { return result_; }
  // What the run found of its file, as it found it: a size read after the
  // run may be one the run never saw. Cleared by Start.
  ReadNotes& Notes() noexcept { return notes_; }
  const ReadNotes& Notes() const noexcept { return notes_; }

 private:
  Caption& timeLabel_;
  Caption& heapLabel_;
  std::string separator_;
  const Meters& meters_;
  std::uint32_t startTick_ = 0;
  std::int32_t startHeap_ = 0;
  std::int64_t startNs_ = 0;
  std::optional<Figures> result_;
  ReadNotes notes_;
};

}  // namespace probe
