// Every road of the chunk processing, driven by settings that change at chosen readings, against the
// plain reference bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dsp/ChannelProcessorReads.h"
#include "tests/TestNames.h"
#include "tests/dsp/FakeHost.h"
#include "tests/dsp/ReferenceProcessor.h"
#include "tests/dsp/ScheduledSettings.h"

namespace
{
// NaN and infinities are written into the input by the glitch rows, to drive the roads that handle
// non-finite sums.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Blocks of three chunks and one of less than a chunk; the down-samplers' windows slide back on
// frame 191 (and every 192 frames on) while every frame runs two phases.
constexpr int kBlocks[] = {192, 192, 40, 192};
// This is the sum of kBlocks, 616 frames. The input and output vectors are sized by it, so it must
// change together with the table.
constexpr int kFrames = 192 + 192 + 40 + 192;

// These settings engage every stage with oversampling on and a latency of 64, and most rows start
// from them. Off differs from them only in the factor and the latency.
Settings On()
{
  Settings s;
  s.lowGainDb = 6.0;
  s.highGainDb = -3.0;
  s.presenceFreqHz = 2000.0;
  s.presenceGainDb = 4.0;
  s.presenceQ = 0.3;
  s.driveGain = 3.0;
  s.oversampleFactor = kOversampleFactorOn;
  s.oversampleLatency = 64;
  return s;
}

// Switching oversampling off here also zeroes the latency, so the latency the reference reports
// follows the factor in these rows.
Settings Off()
{
  Settings s = On();
  s.oversampleFactor = 0;
  s.oversampleLatency = 0;
  return s;
}

// One value written over the generated input at one frame. Channel 2 writes the same value into
// both channels.
struct Glitch
{
  int frame;
  int channel; // 0 left, 1 right, 2 both
  double value;
};

// The same bits; or both NaN, whose sign and payload follow the operand order that the compiler
// picks for an addition or a multiplication, which it may swap.
bool SameOutput(double a, double b)
{
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// The result of one comparison. same turns false at the first output whose bits differ, or at the
// first wrong latency. firstDifference says where that happened. roads is the schedule the
// processor ran, and its Taken counts are read afterwards.
struct Outcome
{
  bool same = true;
  std::string firstDifference;
  ScheduledSettings roads{Settings{}};
};

// Runs the schedule through the reference (which resolves every change by place into its reading),
// then through the processor's chunk processing; compares every output bit and the latency after
// every block.
Outcome RunBoth(const Settings& start, const std::vector<SettingChange>& changes,
                const std::vector<Glitch>& glitches)
{
  // The fixed seed gives every row and every sweep step the same input. The right channel has half
  // the amplitude, so the two channels never carry equal streams.
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> in[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  for (int i = 0; i < kFrames; ++i)
  {
    in[0][i] = dist(gen);
    in[1][i] = 0.5 * dist(gen);
  }
  // Glitches are written after the whole stream has been drawn, so adding a glitch does not shift
  // the random values of any other frame.
  for (const Glitch& g : glitches)
    for (int c = 0; c < 2; ++c)
      if (g.channel == c || g.channel == 2) in[c][g.frame] = g.value;

  std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  std::vector<int32_t> expectedLatency;
  // byPlace is filled in while the reference runs: each change's place is resolved to a reading. A
  // change whose place is never reached is left with a negative read, which is caught below.
  ScheduledSettings byPlace(start, changes);
  ReferenceProcessor reference;
  reference.Reset(start.lowGainDb, start.highGainDb, start.presenceGainDb);
  int from = 0;
  for (int n : kBlocks)
  {
    // The reference's latency is recorded after each block, so that it can be compared with the
    // host's value after the same block of the processor.
    reference.Block(byPlace, 48000.0, &in[0][from], &in[1][from], &expected[0][from], &expected[1][from], n);
    expectedLatency.push_back(reference.reportedLatency);
    from += n;
  }

  Outcome outcome;
  for (const SettingChange& c : byPlace.Changes())
    if (c.read < 0)
    {
      outcome.same = false;
      outcome.firstDifference = "a change's place is never reached";
      return outcome;
    }
  // The processor gets a new schedule built from the resolved changes. It therefore sees each
  // change at exactly the reading the reference found for it.
  outcome.roads = ScheduledSettings(start, byPlace.Changes());
  ChannelProcessor processor;
  FakeHost host;
  // The start settings are applied before ResetProcessing, so the reset snaps the smoothers to
  // those values, as the reference's Reset does with the three gains.
  Apply(processor, start);
  processor.ResetProcessing();
  std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  from = 0;
  for (size_t b = 0; b < std::size(kBlocks); ++b)
  {
    const double* inputs[2] = {&in[0][from], &in[1][from]};
    double* outputs[2] = {&out[0][from], &out[1][from]};
    processor.ProcessAudioBlockWith(outcome.roads, host, inputs, outputs, kBlocks[b]);
    // The loop stops at the first differing frame, so firstDifference always names the earliest
    // one. Outputs are checked before the latency of the same block.
    for (int i = from; i < from + kBlocks[b] && outcome.same; ++i)
      for (int c = 0; c < 2 && outcome.same; ++c)
        if (!SameOutput(out[c][i], expected[c][i]))
        {
          outcome.same = false;
          outcome.firstDifference = "frame " + std::to_string(i) + (c == 0 ? " left: " : " right: ") +
                                    std::to_string(out[c][i]) + " instead of " +
                                    std::to_string(expected[c][i]);
        }
    // The latency is compared only once the whole block has run, because that is when the host has
    // received every request from the block.
    if (outcome.same && host.mReportedLatency != expectedLatency[b])
    {
      outcome.same = false;
      outcome.firstDifference = "latency after block " + std::to_string(b);
    }
    from += kBlocks[b];
  }
  return outcome;
}

using P = Setting;
namespace R = ReadPoint;

struct RoadRow
{
  const char* name;
  Settings start;
  std::vector<SettingChange> changes;
  std::vector<Glitch> glitches;
  std::vector<ChunkRoad> roads; // taken at least once
};

void PrintTo(const RoadRow& r, std::ostream* os)
{
  *os << r.name;
}

// The table is built once and shared by the parameterised suite and by DrivesEveryRoad. Adding a
// ChunkRoad without a row that lists it therefore fails the coverage test. A change names the
// setting, the frame, the reading within that frame and the new value. The last row also gives a
// count that places its reading between the left and the right design. Most changes are undone a
// frame or a few frames later, which makes a short excursion.
const std::vector<RoadRow>& RoadRows()
{
  using enum ChunkRoad;
  constexpr double kOnF = kOversampleFactorOn;
  // Worked positions: 192-frame blocks hold three chunks of 64 frames. Frame 127 is therefore the
  // last frame of the second chunk, 128 the first of the third, and 191 the frame on which the
  // windows slide back. Block edges fall at 192, 384 and 424.
  static const std::vector<RoadRow> rows = {
      {"AlwaysOn", On(), {}, {}, {kUpsampledAhead, kEverySecondSums, kSumsBeforeSlide, kChainRun}},
      {"AlwaysOff", Off(), {}, {}, {kDirect, kChainRun}},
      {"OffAndOnAgainWithinAChunk",
       On(),
       {{P::kOversampleFactor, 70, R::kFrameStart, 0}, {P::kOversampleFactor, 80, R::kFrameStart, kOnF}},
       {},
       {kLookAheadLeft, kUpsampledPerCall, kDirect, kEverySecondSums}},
      {"OnMidChunk",
       Off(),
       {{P::kOversampleFactor, 90, R::kFrameStart, kOnF}},
       {},
       {kDirect, kUpsampledAhead}},
      {"OffBetweenPhasesThenOnInTheChunk",
       On(),
       {{P::kOversampleFactor, 100, R::kPhase, 0}, {P::kOversampleFactor, 110, R::kFrameStart, kOnF}},
       {},
       {kSwitchedOff, kEachSumFinite, kLookAheadLeft, kUpsampledPerCall}},
      {"OffAfterBothPhases",
       On(),
       {{P::kOversampleFactor, 100, R::kPhase + 1, 0}, {P::kOversampleFactor, 101, R::kFrameStart, kOnF}},
       {},
       {kSwitchedOff, kUpsampledAhead}},
      {"OffAfterBothPhasesAsTheWindowsSlide",
       On(),
       {{P::kOversampleFactor, 191, R::kPhase + 1, 0}, {P::kOversampleFactor, 192, R::kFrameStart, kOnF}},
       {},
       {kSwitchedOffAfterSum, kSumsBeforeSlide}},
      {"OnePhaseInAFrame",
       On(),
       {{P::kOversampleFactor, 100, R::kPhase, 1}, {P::kOversampleFactor, 101, R::kFrameStart, kOnF}},
       {},
       {kEachSumFinite, kUpsampledPerCall, kLookAheadLeft}},
      {"ThreePhasesInAFrame",
       On(),
       {{P::kOversampleFactor, 100, R::kPhase, 3}, {P::kOversampleFactor, 100, R::kPhase + 2, kOnF}},
       {},
       {kEachSumFinite, kUpsampledPerCall}},
      // More pushes in a chunk than a delay line holds: the windows slide back within it.
      {"EightPhasesForAChunk",
       On(),
       {{P::kOversampleFactor, 64, R::kFrameStart, 8}, {P::kOversampleFactor, 128, R::kFrameStart, kOnF}},
       {},
       {kUpsampledPerCall, kSumsBeforeSlide, kEachSumFinite}},
      // An odd count of pushes before a slide: a filter is full before a frame's first phase.
      {"OnePhaseThenOnUntilTheWindowsSlide",
       On(),
       {{P::kOversampleFactor, 30, R::kPhase, 1}, {P::kOversampleFactor, 31, R::kFrameStart, kOnF}},
       {},
       {kSumsBeforeSlide, kEachSumFinite}},
      {"OffOnFirstFrameOfAChunkOnAgainOnTheNext",
       On(),
       {{P::kOversampleFactor, 128, R::kFrameStart, 0}, {P::kOversampleFactor, 192, R::kFrameStart, kOnF}},
       {},
       {kDirect, kUpsampledAhead}},
      {"OnOnLastFrameOfAChunkOffBetweenPhasesOnTheNextLast",
       Off(),
       {{P::kOversampleFactor, 127, R::kFrameStart, kOnF}, {P::kOversampleFactor, 255, R::kPhase, 0}},
       {},
       {kDirect, kUpsampledAhead, kSwitchedOff}},
      {"ChangesInTwoSuccessiveChunks",
       On(),
       {{P::kOversampleFactor, 70, R::kPhase, 0},
        {P::kOversampleFactor, 71, R::kFrameStart, kOnF},
        {P::kOversampleFactor, 135, R::kPhase, 0},
        {P::kOversampleFactor, 137, R::kFrameStart, kOnF}},
       {},
       {kSwitchedOff, kEachSumFinite, kLookAheadLeft}},
      {"NaNOversampled", On(), {}, {{70, 0, kNaN}}, {kEachSumNonFinite, kChainFrameByFrame}},
      {"InfinityOnFirstFrameOfAChunk", On(), {}, {{128, 1, kInf}}, {kEachSumNonFinite, kChainFrameByFrame}},
      {"MinusInfinityOnLastFrameOfAChunk", On(), {}, {{127, 0, -kInf}}, {kEachSumNonFinite}},
      {"NaNOnTheFirstFrame", On(), {}, {{0, 2, kNaN}}, {kEachSumNonFinite}},
      {"NaNOnTheLastFrame", On(), {}, {{kFrames - 1, 0, kNaN}}, {kEachSumNonFinite}},
      {"RunOfNaNsAcrossAChunkEdge",
       On(),
       {},
       {{120, 2, kNaN},
        {121, 2, kNaN},
        {122, 0, kInf},
        {123, 1, -kInf},
        {124, 2, kNaN},
        {128, 2, kNaN},
        {129, 0, kNaN}},
       {kEachSumNonFinite, kChainFrameByFrame}},
      {"NaNWhileSwitchingOffBetweenPhases",
       On(),
       {{P::kOversampleFactor, 100, R::kPhase, 0}, {P::kOversampleFactor, 103, R::kFrameStart, kOnF}},
       {{100, 0, kNaN}, {102, 1, kInf}},
       {kSwitchedOff, kEachSumNonFinite}},
      {"NaNWithoutOversampling", Off(), {}, {{70, 0, kNaN}, {127, 1, kInf}}, {kDirect, kChainFrameByFrame}},
      {"DriveForOnePhase",
       On(),
       {{P::kDriveGain, 100, R::kPhase, 10.0}, {P::kDriveGain, 100, R::kPhase + 1, 3.0}},
       {},
       {kUpsampledAhead}},
      {"DriveForOneFrameOversampled",
       On(),
       {{P::kDriveGain, 150, R::kFrameStart, 0.5}, {P::kDriveGain, 151, R::kFrameStart, 3.0}},
       {},
       {kUpsampledAhead}},
      {"DriveForOneFrame",
       Off(),
       {{P::kDriveGain, 100, R::kFrameEnd, 10.0}, {P::kDriveGain, 101, R::kFrameEnd, 3.0}},
       {},
       {kDirect}},
      {"DriveAsTheFactorSwitchesOff",
       On(),
       {{P::kOversampleFactor, 100, R::kPhase, 0},
        {P::kDriveGain, 100, R::kFrameEnd, 8.0},
        {P::kDriveGain, 101, R::kFrameStart, 3.0}},
       {},
       {kSwitchedOff}},
      {"LevelsForOneFrameOversampled",
       On(),
       {{P::kLowGainDb, 100, R::kFrameEnd, 15.0},
        {P::kLowGainDb, 101, R::kFrameEnd, 6.0},
        {P::kHighGainDb, 127, R::kFrameEnd, -15.0},
        {P::kHighGainDb, 128, R::kFrameEnd, -3.0},
        {P::kPresenceGainDb, 128, R::kFrameEnd, 8.0},
        {P::kPresenceGainDb, 129, R::kFrameEnd, 4.0}},
       {},
       {kUpsampledAhead}},
      {"LevelsForOneFrame",
       Off(),
       {{P::kLowGainDb, 0, R::kFrameEnd, -15.0},
        {P::kLowGainDb, 1, R::kFrameEnd, 6.0},
        {P::kHighGainDb, 63, R::kFrameEnd, 15.0},
        {P::kHighGainDb, 64, R::kFrameEnd, -3.0},
        {P::kPresenceGainDb, 200, R::kFrameEnd, 0.0},
        {P::kPresenceGainDb, 201, R::kFrameEnd, 4.0}},
       {},
       {kDirect}},
      {"BypassForOneFrameOversampled",
       On(),
       {{P::kActive, 100, R::kFrameEnd, 0}, {P::kActive, 101, R::kFrameEnd, 1}},
       {},
       {kFrameBypassed}},
      {"BypassForOneFrame",
       Off(),
       {{P::kActive, 64, R::kFrameEnd, 0}, {P::kActive, 65, R::kFrameEnd, 1}},
       {},
       {kFrameBypassed}},
      // Bypass on for the block's last frame and its latency request, off again for the next block.
      {"BypassFromTheLastFrameOfABlock",
       On(),
       {{P::kActive, 191, R::kFrameEnd, 0}, {P::kActive, 192, R::kSetUp, 1}},
       {},
       {kFrameBypassed}},
      {"BypassedBlock",
       On(),
       {{P::kActive, 192, R::kSetUp, 0},
        {P::kOversampleFactor, 200, R::kFrameStart, 0},
        {P::kActive, 384, R::kSetUp, 1},
        {P::kOversampleFactor, 390, R::kFrameStart, kOnF}},
       {},
       {kBlockBypassed, kDirect}},
      // A set-up reading between the left and the right design, given by its count.
      {"SetUpSettingsBetweenTheChannels",
       On(),
       {{P::kPresenceFreqHz, 0, 0, 3000.0, 3},
        {P::kPresenceQ, 0, 0, 0.7, 5},
        {P::kLowGainDb, 0, 0, -15.0, 2},
        {P::kHighGainDb, 0, 0, 15.0, 1},
        {P::kOversampleLatency, 191, R::kBlockEnd, 0}},
       {},
       {kUpsampledAhead}},
  };
  return rows;
}

// Each row drives one schedule and glitch set through both processors and lists the roads it must
// take.
class ChunkRoads : public testing::TestWithParam<RoadRow>
{
};

TEST_P(ChunkRoads, MatchReferenceBitForBit)
{
  // The row is passed by reference into the parameter. RunBoth rebuilds all inputs from the fixed
  // seed, so the rows are independent of each other.
  const RoadRow& r = GetParam();
  const Outcome outcome = RunBoth(r.start, r.changes, r.glitches);
  // ASSERT stops the test at the first mismatch, so a road list is checked only for a run whose
  // bits and latency all agree.
  ASSERT_TRUE(outcome.same) << outcome.firstDifference;
  for (ChunkRoad road : r.roads)
    EXPECT_GT(outcome.roads.Taken(road), 0) << "road " << static_cast<int>(road) << " not taken";
}

// RowName turns each row's name field into the test name.
INSTANTIATE_TEST_SUITE_P(Cases, ChunkRoads, testing::ValuesIn(RoadRows()), test_names::RowName<RoadRow>);

TEST(ChunkRoadTable, DrivesEveryRoad)
{
  // There is one flag per road, up to kCount. A road that appears in no row's list leaves its flag
  // false, and the failure message gives its index.
  std::vector<bool> driven(static_cast<size_t>(ChunkRoad::kCount));
  for (const RoadRow& r : RoadRows())
    for (ChunkRoad road : r.roads)
      driven[static_cast<size_t>(road)] = true;
  for (size_t road = 0; road < driven.size(); ++road)
    EXPECT_TRUE(driven[road]) << "no row drives road " << road;
}

// "Oversample" switched off at every reading of three chunks (and on again two frames later), and
// switched on at every frame start: every alignment with the chunks, the prepared calls and the
// windows' slides.
TEST(ChunkRoadSweep, FactorSwitchedAtEveryReading)
{
  constexpr double kOnF = kOversampleFactorOn;
  // Frames 0 to 191 span the first block. Each switch is undone on frame + 2, so the excursion
  // always ends inside kFrames, and the next excursion starts from the same base settings.
  for (int frame = 0; frame < 192; ++frame)
  {
    // Off is tried at the frame start and at the first and second phase readings. It is turned on
    // again at the start of frame + 2.
    for (int point : {ReadPoint::kFrameStart, ReadPoint::kPhase, ReadPoint::kPhase + 1})
    {
      const Outcome off = RunBoth(On(),
                                  {{Setting::kOversampleFactor, frame, point, 0},
                                   {Setting::kOversampleFactor, frame + 2, ReadPoint::kFrameStart, kOnF}},
                                  {});
      // ASSERT stops at the first failing alignment, so the message names the exact frame and
      // reading.
      ASSERT_TRUE(off.same) << "off at frame " << frame << ", place " << point << ": " << off.firstDifference;
    }
    // On is tried only at frame starts, because with the factor off there is no phase reading in
    // the frame. It is switched off again at the first phase of frame + 2.
    const Outcome on = RunBoth(Off(),
                               {{Setting::kOversampleFactor, frame, ReadPoint::kFrameStart, kOnF},
                                {Setting::kOversampleFactor, frame + 2, ReadPoint::kPhase, 0}},
                               {});
    ASSERT_TRUE(on.same) << "on at frame " << frame << ": " << on.firstDifference;
  }
}
} // namespace
