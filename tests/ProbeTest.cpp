/*
 * Checks how probe::Probe turns two pairs of readings into captions and a result, mostly with
 * scripted meters in place of the real ones. Meters and captions append to one shared log, so a
 * test can compare the order of readings and caption changes as a single list. Measure wraps one
 * Start and Finish on fresh captions and records whether a subtraction overflowed. A single test
 * uses the real meters and can check just the form of the figures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdint>
#include <deque>
#include <string>

#include "Exceptions.h"
#include "Probe.h"
#include "Support.h"

using namespace testing_support;

namespace {

// Hands out the ticks and heap figures it was given, in order, and logs
// every reading beside the captions' changes.
class ScriptedMeters final : public probe::Meters {
 public:
  ScriptedMeters(std::deque<std::uint32_t> ticks, std::deque<std::int32_t> heaps,
                 std::vector<std::string>& log)
      : ticks_(std::move(ticks)), heaps_(std::move(heaps)), log_(log) {}
  std::uint32_t Ticks() const override { return Next(ticks_, "tick"); }
  std::int32_t HeapInUse() const override { return Next(heaps_, "heap"); }

 private:
  // Logs first, then takes the value from the front. A script must hold as many values as the
  // probe reads, since front() on an empty deque is undefined.
  template <class T>
  T Next(std::deque<T>& values, const char* what) const {
    log_.push_back(what);
    const T value = values.front();
    values.pop_front();
    return value;
  }
  // Mutable, because the readings are const and yet use up the script.
  mutable std::deque<std::uint32_t> ticks_;
  mutable std::deque<std::int32_t> heaps_;
  std::vector<std::string>& log_;
};

class LoggingCaption final : public probe::Caption {
 public:
  // The caption starts out showing its own name, so a later "heap" means that nothing was set.
  // text is declared before name_ and so copies name before it is moved from.
  LoggingCaption(std::string name, std::vector<std::string>& log)
      : text(name), name_(std::move(name)), log_(log) {}
  void SetText(std::string_view t) override {
    text = t;
    log_.push_back(name_ + "=" + text);
  }
  std::string Text() const override { return text; }
  std::string text;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// log comes first because both captions are built with a reference to it.
struct Labels {
  std::vector<std::string> log;
  LoggingCaption time{"time", log};
  LoggingCaption heap{"heap", log};
};

struct Measured {
  std::string time;
  std::string heap;
  bool overflowed = false;
};

// One run of the probe from start to finish on the given readings.
Measured Measure(std::deque<std::uint32_t> ticks, std::deque<std::int32_t> heaps,
                 const std::string& separator = ",") {
  Labels run;
  ScriptedMeters meters(std::move(ticks), std::move(heaps), run.log);
  probe::Probe probe(run.time, run.heap, separator, meters);
  probe.Start();
  Measured m;
  try {
    probe.Finish();
  } catch (const rtl::EIntOverflow&) {
    m.overflowed = true;
  }
  m.time = run.time.text;
  m.heap = run.heap.text;
  return m;
}

}  // namespace

TEST(Probe, StartShowsDashesThenSamplesTickThenHeapAndFinishMeasuresInThatOrder) {
  Labels run;
  ScriptedMeters meters({1000, 1250}, {4096, 4096 + 3 * 1024}, run.log);
  probe::Probe probe(run.time, run.heap, ",", meters);
  probe.Start();
  EXPECT_EQ(run.log, (std::vector<std::string>{"time=---", "tick", "heap"}));
  // 1250 - 1000 gives 250 msec and 3 * 1024 bytes give 3 kbyte; the time is shown before the heap
  // is read.
  probe.Finish();
  EXPECT_EQ(run.log, (std::vector<std::string>{"time=---", "tick", "heap", "tick", "time=250 msec",
                                               "heap", "heap=3 kbyte"}));
}

TEST(Probe, ElapsedTimeFigures) {
  const std::tuple<std::uint32_t, std::uint32_t, const char*> cases[] = {
      {500, 500, "0 msec"},
      {0, 999, "999 msec"},
      {4'294'967'000u, 4'294'967'295u, "295 msec"},
      {0, 1'234'567, "1,234,567 msec"},
  };
  for (const auto& [start, finish, text] : cases) {
    EXPECT_EQ(Measure({start, finish}, {0, 0}).time, text);
  }
}

TEST(Probe, ATickCounterThatWrappedIsAFailureAndTouchesNoHeapLabel) {
  // 5 - 4'294'967'290 falls below zero and raises, so the time keeps the dashes of Start and the
  // heap caption its initial name.
  const Measured m = Measure({4'294'967'290u, 5}, {0, 0});
  EXPECT_TRUE(m.overflowed);
  EXPECT_EQ(m.time, "---");
  EXPECT_EQ(m.heap, "heap");
}

TEST(Probe, HeapGrowthInKibibytes) {
  // Bytes are divided by 1024 and rounded: 511 give 0.499 and so 0, 1536 give 1.5 and so 2.
  const std::tuple<std::int32_t, std::int32_t, const char*> cases[] = {
      {1000, 1000, "0 kbyte"},           {1000, 1511, "0 kbyte"},
      {10000, 10000 - 2048, "-2 kbyte"}, {0, 1'048'576, "1,024 kbyte"},
      {-1'048'576, 0, "1,024 kbyte"},    {0, 1536, "2 kbyte"},
  };
  for (const auto& [start, finish, text] : cases) {
    EXPECT_EQ(Measure({7, 7}, {start, finish}).heap, text) << start << " -> " << finish;
  }
}

TEST(Probe, AGrowthBeyond32BitsOverflows) {
  // The growth of 4'000'000'000 bytes is above the signed limit 2'147'483'647. By then the time, 7
  // - 7, is already shown.
  const Measured m = Measure({7, 7}, {-2'000'000'000, 2'000'000'000});
  EXPECT_TRUE(m.overflowed);
  EXPECT_EQ(m.time, "0 msec");
  EXPECT_EQ(m.heap, "heap");
}

TEST(Probe, GroupsWithTheSeparatorItIsGiven) {
  const std::string german = QLocale(QLocale::German).groupSeparator().toStdString();
  const std::string french = QLocale(QLocale::French).groupSeparator().toStdString();
  for (const std::string& separator : {std::string(","), std::string("."), german, french}) {
    const Measured m = Measure({0, 1500}, {0, 1'048'576}, separator);
    EXPECT_EQ(m.heap, "1" + separator + "024 kbyte");
    EXPECT_EQ(m.time, "1" + separator + "500 msec");
  }
}

TEST(Probe, RealMetersGiveFigures) {
  RecordingCaption time, heap;
  probe::Probe probe(time, heap, ",");
  probe.Start();
  probe.Finish();
  EXPECT_EQ(time.history.front(), "---");
  // Neither pattern allows a separator, so the run must stay under 1000 msec.
  EXPECT_THAT(time.text, ::testing::MatchesRegex("[0-9]+ msec"));
  EXPECT_THAT(heap.text, ::testing::MatchesRegex("-?[0-9]+ kbyte"));
}

TEST(Probe, ResultHoldsTheFiguresOfTheLastCompletedRunOnly) {
  Labels run;
  // The third heap figure is for the second Start. No fourth is needed, as 1999 - 2000 raises
  // before the heap is read.
  ScriptedMeters meters({1000, 1250, 2000, 1999}, {4096, 4096 + 3 * 1024, 0}, run.log);
  probe::Probe probe(run.time, run.heap, ",", meters);
  probe.Start();
  EXPECT_FALSE(probe.Result());
  probe.Finish();
  ASSERT_TRUE(probe.Result());
  EXPECT_EQ(probe.Result()->elapsedMs, 250u);
  EXPECT_EQ(probe.Result()->heapGrowth, 3 * 1024);
  EXPECT_GE(probe.Result()->elapsedNs, 0);

  probe.Start();  // a run whose tick counter wraps never completes
  EXPECT_FALSE(probe.Result());
  EXPECT_THROW(probe.Finish(), rtl::EIntOverflow);
  EXPECT_FALSE(probe.Result());
}
