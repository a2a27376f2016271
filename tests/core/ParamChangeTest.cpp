/*
 * Tests the parameter-change hook that turns each parameter's value into the processor's settings,
 * and the roads that bring values to it. Those roads are direct calls, a test host delivering
 * normalised values by identifier, and the editor's touch, set and release requests. Table rows
 * pin the setting that each step or dB value produces. Further tests cover values outside the
 * tables, truncation, the sign of zero and ignored indices. Others cover the host's master bypass,
 * NaN from the host, queuing of host values for the editor tick, and concurrent delivery from two
 * threads. Settings are read back through Read and SettingsOf.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "core/ParamSettings.h"
#include "core/Params.h"
#include "core/Tulvo.h"
#include "tests/core/TestHost.h"
#include "tests/TestNames.h"
#include "tests/dsp/Settings.h"

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class CountingTulvo : public Tulvo
{
public:
  explicit CountingTulvo(const iplug::CreationInfo& info) : Tulvo(info) {}
  // Records the index and the value the parameter holds when the hook runs, or NaN for an index
  // with no parameter, then runs the real hook.
  void OnParamChange(int32_t paramIdx) override
  {
    mCalls.push_back({paramIdx, ParamAt(paramIdx) ? ParamAt(paramIdx)->ParamValue() : kNaN});
    Tulvo::OnParamChange(paramIdx);
  }
  std::vector<std::pair<int32_t, double>> mCalls;
};

struct HookRow
{
  int32_t index;
  double value;
  std::vector<std::pair<Setting, double>> expected; // exact, or within 1e-4 for kDriveGain rows
};

// Used by the test framework to print a failing row; the expected list is left out.
void PrintTo(const HookRow& c, std::ostream* os)
{
  *os << "index " << c.index << " value " << c.value;
}

class TulvoHookTableTest : public ::testing::TestWithParam<HookRow>
{
};

TEST_P(TulvoHookTableTest, WritesTheSettingsOfTheIndex)
{
  Tulvo plug(iplug::CreationInfo{});
  const HookRow& row = GetParam();
  // Set stores the plain (not normalised) value, which the hook reads back from the parameter.
  plug.ParamAt(row.index)->Set(row.value);
  plug.OnParamChange(row.index);
  for (const auto& [setting, value] : row.expected)
  {
    // A drive gain of 1.0 (0 dB) is exact, so it is compared exactly; the other gains in the table
    // are rounded to four decimals.
    if (setting == Setting::kDriveGain && value != 1.0)
      EXPECT_NEAR(Read(plug.mProcessor, setting), value, 1e-4) << row.index << " " << row.value;
    else
      EXPECT_EQ(Read(plug.mProcessor, setting), value)
          << row.index << " " << row.value << " " << int(setting);
  }
}

using S = Setting;
// Low and high gain step k gives 3k - 15 dB, so step 7 gives 6 dB, and the high-gain row at 0 also
// checks that low gain stays at 0 dB. Presence frequency steps 0 to 4 give 700, 1000, 1400, 2000
// and 3000 Hz, and presence gain step k gives 2k dB with its own Q. Drive is in dB: 6 dB gives
// 10^(6/20), about 1.9953. Oversample on gives factor 2, 64 samples of latency, and leaves the
// processor active.
INSTANTIATE_TEST_SUITE_P(
    Rows, TulvoHookTableTest,
    ::testing::Values(
        HookRow{kLowGain, 0, {{S::kLowGainDb, -15.0}}}, HookRow{kLowGain, 1, {{S::kLowGainDb, -12.0}}},
        HookRow{kLowGain, 2, {{S::kLowGainDb, -9.0}}}, HookRow{kLowGain, 3, {{S::kLowGainDb, -6.0}}},
        HookRow{kLowGain, 4, {{S::kLowGainDb, -3.0}}}, HookRow{kLowGain, 6, {{S::kLowGainDb, 3.0}}},
        HookRow{kLowGain, 7, {{S::kLowGainDb, 6.0}}}, HookRow{kLowGain, 8, {{S::kLowGainDb, 9.0}}},
        HookRow{kLowGain, 9, {{S::kLowGainDb, 12.0}}}, HookRow{kLowGain, 10, {{S::kLowGainDb, 15.0}}},
        HookRow{kHighGain, 0, {{S::kHighGainDb, -15.0}, {S::kLowGainDb, 0.0}}},
        HookRow{kHighGain, 10, {{S::kHighGainDb, 15.0}}}, HookRow{kHighGain, 7, {{S::kHighGainDb, 6.0}}},
        HookRow{kPresenceFreq, 0, {{S::kPresenceFreqHz, 700.0}}},
        HookRow{kPresenceFreq, 1, {{S::kPresenceFreqHz, 1000.0}}},
        HookRow{kPresenceFreq, 2, {{S::kPresenceFreqHz, 1400.0}}},
        HookRow{kPresenceFreq, 3, {{S::kPresenceFreqHz, 2000.0}}},
        HookRow{kPresenceFreq, 4, {{S::kPresenceFreqHz, 3000.0}}},
        HookRow{kPresenceGain, 1, {{S::kPresenceGainDb, 2.0}, {S::kPresenceQ, 0.2}}},
        HookRow{kPresenceGain, 2, {{S::kPresenceGainDb, 4.0}, {S::kPresenceQ, 0.3}}},
        HookRow{kPresenceGain, 3, {{S::kPresenceGainDb, 6.0}, {S::kPresenceQ, 0.5}}},
        HookRow{kPresenceGain, 4, {{S::kPresenceGainDb, 8.0}, {S::kPresenceQ, 0.7}}},
        HookRow{kDrive, 0.0, {{S::kDriveGain, 1.0}}}, HookRow{kDrive, 24.0, {{S::kDriveGain, 15.8489}}},
        HookRow{kDrive, -24.0, {{S::kDriveGain, 0.0631}}}, HookRow{kDrive, 6.0, {{S::kDriveGain, 1.9953}}},
        HookRow{kDrive, 12.0, {{S::kDriveGain, 3.9811}}}, HookRow{kBypass, 1, {{S::kActive, 0}}},
        HookRow{kOversample, 1, {{S::kOversampleFactor, 2}, {S::kOversampleLatency, 64}, {S::kActive, 1}}}),
    [](const auto& info)
    { return test_names::Param(info.param.index) + "At" + test_names::Number(info.param.value); });

TEST(TulvoHook, BothGainsAreThreeDecibelsPerStepFromMinusFifteen)
{
  Tulvo plug(iplug::CreationInfo{});
  // Low rises while high falls, so each step also checks that setting one gain does not disturb
  // the other.
  for (int32_t k = 0; k <= 10; ++k)
  {
    plug.ParamAt(kLowGain)->Set(k);
    plug.OnParamChange(kLowGain);
    plug.ParamAt(kHighGain)->Set(10 - k);
    plug.OnParamChange(kHighGain);
    // The step arithmetic is exact: k = 3 gives -6.0 with no rounding error.
    EXPECT_EQ(plug.mProcessor.mLowGainDb.load(), 3.0 * k - 15.0) << k;
    EXPECT_EQ(plug.mProcessor.mHighGainDb.load(), 3.0 * (10 - k) - 15.0) << k;
  }
}

// Values that the framework's value rule never lets through, handed to the settings directly:
// none of them may select an entry.
TEST(TulvoHook, ValuesOutsideTheTablesChangeNoSetting)
{
  // Out-of-range values, NaN and huge magnitudes must all be dropped. 4294967297 is 2^32 + 1,
  // which would read as 1 if cut to 32 bits.
  const std::pair<int32_t, double> rows[] = {
      {kLowGain, 11.0},     {kLowGain, -1.0},      {kLowGain, kNaN},
      {kLowGain, 3e9},      {kLowGain, -3e9},      {kHighGain, 11.5},
      {kHighGain, -1e300},  {kPresenceFreq, 5.0},  {kPresenceFreq, kNaN},
      {kPresenceGain, 5.0}, {kPresenceGain, -1.5}, {kDrive, kNaN},
      {kBypass, 2.0},       {kBypass, -1.0},       {kBypass, kNaN},
      {kOversample, 2.0},   {kOversample, -7.0},   {kOversample, 4294967297.0}};
  for (const auto& [index, value] : rows)
  {
    // A fresh processor for each row, so one row's change cannot hide another's.
    const auto processor = std::make_unique<ChannelProcessor>();
    // Every setting starts away from its default, so a write of a default value would also show.
    processor->mLowGainDb = 6.0;
    processor->mHighGainDb = -3.0;
    processor->mPresenceFreqHz = 2000.0;
    processor->mPresenceGainDb = 4.0;
    processor->mPresenceQ = 0.3;
    processor->mDriveGain = 2.0;
    processor->mOversampleFactor = 2;
    processor->mOversampleLatency = 64;
    processor->mActive = 0;
    // In Setting order, matching the indices that Read takes from 0 to kActive.
    const double before[] = {6.0, -3.0, 2000.0, 4.0, 0.3, 2.0, 2, 64, 0};
    // Called directly, so the framework's clamping never sees these values.
    ApplyParamToSettings(index, value, *processor);
    for (int32_t s = 0; s <= int32_t(Setting::kActive); ++s)
      EXPECT_EQ(Read(*processor, Setting(s)), before[s]) << index << " " << value << " setting " << s;
  }
}

// k is the value truncated toward zero, not rounded.
TEST(TulvoHook, IntegerValuesAreTruncatedTowardZero)
{
  const auto processor = std::make_unique<ChannelProcessor>();
  ApplyParamToSettings(kLowGain, 4.9, *processor);
  // 4.9 truncates to step 4: 3*4 - 15 = -3 dB, where rounding would give 0 dB.
  EXPECT_EQ(processor->mLowGainDb.load(), -3.0);
  ApplyParamToSettings(kHighGain, -0.5, *processor);
  // -0.5 truncates toward zero to step 0 and gives -15 dB, rather than being taken as step -1 and
  // dropped.
  EXPECT_EQ(processor->mHighGainDb.load(), -15.0);
  ApplyParamToSettings(kPresenceGain, 3.99, *processor);
  // 3.99 is step 3: 6 dB with Q 0.5.
  EXPECT_EQ(processor->mPresenceGainDb.load(), 6.0);
  EXPECT_EQ(processor->mPresenceQ.load(), 0.5);
  ApplyParamToSettings(kBypass, 1.7, *processor);
  EXPECT_EQ(processor->mActive.load(), 0);
  ApplyParamToSettings(kOversample, 1.99, *processor);
  EXPECT_EQ(processor->mOversampleFactor.load(), 2);
  ApplyParamToSettings(kOversample, 0.9, *processor);
  // 0.9 truncates to 0, so oversampling is off.
  EXPECT_EQ(processor->mOversampleFactor.load(), 0);
}

TEST(TulvoHook, DriveGainIsThePowerOfTenOfTheWholeValue)
{
  Tulvo plug(iplug::CreationInfo{});
  for (double db : {24.0, -24.0, 1.234, -0.05})
  {
    plug.ParamAt(kDrive)->Set(db);
    plug.OnParamChange(kDrive);
    // Exact equality holds only if the hook computes pow(10, dB / 20) from the whole value, with
    // no rounding to a step.
    EXPECT_EQ(plug.mProcessor.mDriveGain.load(), std::pow(10.0, db / 20.0)) << db;
  }
}

TEST(TulvoHook, SwitchesGoBackAndGainFiveIsPositiveZero)
{
  Tulvo plug(iplug::CreationInfo{});
  const auto set = [&](int32_t index, double value)
  {
    plug.ParamAt(index)->Set(value);
    plug.OnParamChange(index);
  };
  set(kBypass, 1);
  set(kBypass, 0);
  // Each switch and step is set and then reset, so the test checks the way back to the default as
  // well as the way out.
  EXPECT_EQ(plug.mProcessor.mActive.load(), 1);
  set(kOversample, 1);
  set(kOversample, 0);
  EXPECT_EQ(plug.mProcessor.mOversampleFactor.load(), 0);
  // Turning oversampling off also clears its latency.
  EXPECT_EQ(plug.mProcessor.mOversampleLatency.load(), 0);
  set(kPresenceGain, 4);
  set(kPresenceGain, 0);
  EXPECT_EQ(plug.mProcessor.mPresenceGainDb.load(), 0.0);
  EXPECT_EQ(plug.mProcessor.mPresenceQ.load(), 0.1);
  set(kPresenceFreq, 4);
  set(kPresenceFreq, 0);
  EXPECT_EQ(plug.mProcessor.mPresenceFreqHz.load(), 700.0);
  set(kLowGain, 0);
  set(kLowGain, 5);
  set(kHighGain, 5);
  EXPECT_EQ(plug.mProcessor.mLowGainDb.load(), 0.0);
  // Step 5 after step 0 must give +0.0, as 3*5 - 15 does in floating point, not a negative zero.
  EXPECT_FALSE(std::signbit(plug.mProcessor.mLowGainDb.load()));
  EXPECT_FALSE(std::signbit(plug.mProcessor.mHighGainDb.load()));
}

TEST(TulvoHook, IgnoredIndicesChangeNothing)
{
  Tulvo plug(iplug::CreationInfo{});
  for (int32_t i = 0; i < kParamCount; ++i)
    plug.ParamAt(i)->Set(1.0);
  // 7 equals kParamCount, one past the last parameter; the others lie far outside.
  for (int32_t index : {7, 100, -1, INT32_MIN, INT32_MAX})
    plug.OnParamChange(index);
  // Every parameter holds 1.0, which would move these settings if any of the indices were taken as
  // a parameter; they stay at their start values.
  EXPECT_EQ(plug.mProcessor.mLowGainDb.load(), 0.0);
  EXPECT_EQ(plug.mProcessor.mPresenceFreqHz.load(), 700.0);
  EXPECT_EQ(plug.mProcessor.mActive.load(), 1);
  EXPECT_EQ(plug.mProcessor.mOversampleFactor.load(), 0);
}

TEST(TulvoHostRoad, ValueFromTheHostReachesTheSettingsThroughOneHookCall)
{
  HostedInstance<CountingTulvo> host;
  // Identifiers are the index plus one as text: "1" is low gain, "4" presence gain and "7"
  // oversample. Normalised 0.0 is step 0 and 1.0 the top step.
  EXPECT_EQ(host.SetHostValue("1", 0.0), AAX_SUCCESS);
  EXPECT_EQ(host.SetHostValue("4", 1.0), AAX_SUCCESS);
  EXPECT_EQ(host.SetHostValue("7", 1.0), AAX_SUCCESS);
  const std::vector<std::pair<int32_t, double>> expected = {
      {kLowGain, 0}, {kPresenceGain, 4}, {kOversample, 1}};
  // One hook call per delivered value, in order, each with the plain value already in the
  // parameter.
  EXPECT_EQ(host->mCalls, expected);
  EXPECT_EQ(host->mProcessor.mLowGainDb.load(), -15.0);
  // Normalised 1.0 is presence step 4, whose Q is 0.7.
  EXPECT_EQ(host->mProcessor.mPresenceQ.load(), 0.7);
  EXPECT_EQ(host->mProcessor.mOversampleLatency.load(), 64);
  double normalized = -1;
  EXPECT_EQ(host->GetParameterNormalizedValue("4", &normalized), AAX_SUCCESS);
  EXPECT_EQ(normalized, 1.0);
}

TEST(TulvoHostRoad, MasterBypassAndUnknownIdentifiersDoNotReachTheHook)
{
  HostedInstance<CountingTulvo> host;
  EXPECT_EQ(host.SetHostValue(kAAX_ParamID_MasterBypass, 1.0), AAX_SUCCESS);
  double normalized = 0;
  EXPECT_EQ(host->GetParameterNormalizedValue(kAAX_ParamID_MasterBypass, &normalized), AAX_SUCCESS);
  EXPECT_EQ(normalized, 1.0);
  // "0" and "8" lie outside 1 to 7. "01" and "1x" show that the text must be exactly the number,
  // and "Bypass" shows that a parameter's name is not its identifier.
  for (const char* id : {"0", "8", "01", "1x", "", "Bypass"})
    EXPECT_EQ(host.SetHostValue(id, 1.0), AAX_ERROR_INVALID_PARAMETER_ID) << id;
  // Neither the master bypass nor a rejected identifier reaches the hook or the processor's own
  // active flag.
  EXPECT_TRUE(host->mCalls.empty());
  EXPECT_EQ(host->mProcessor.mActive.load(), 1);
}

// "Master Bypass" is boolean: whatever normalised value the host sends, it holds 0 or 1.
TEST(TulvoHostRoad, MasterBypassHoldsOnlyOffOrOn)
{
  struct Row
  {
    double sent;
    double held;
    const char* shown;
  };
  // Values at or above 0.5 hold 1 and those below hold 0, including 7.0 as 1 and -2.0 as 0; NaN
  // holds 0.
  const Row rows[] = {{0.0625, 0.0, "0"}, {0.49, 0.0, "0"}, {0.5, 1.0, "1"},  {0.9375, 1.0, "1"},
                      {1.0, 1.0, "1"},    {7.0, 1.0, "1"},  {-2.0, 0.0, "0"}, {kNaN, 0.0, "0"}};
  HostedInstance<CountingTulvo> host;
  for (const Row& row : rows)
  {
    SCOPED_TRACE(testing::Message() << "sent " << row.sent);
    EXPECT_EQ(host.SetHostValue(kAAX_ParamID_MasterBypass, row.sent), AAX_SUCCESS);
    double held = -1.0;
    EXPECT_EQ(host->GetParameterNormalizedValue(kAAX_ParamID_MasterBypass, &held), AAX_SUCCESS);
    EXPECT_EQ(held, row.held);
    char shown[8] = {};
    // The displayed text follows the held value, so the host only ever shows 0 or 1.
    EXPECT_EQ(host->GetParameterValueString(kAAX_ParamID_MasterBypass, shown, sizeof shown), AAX_SUCCESS);
    EXPECT_STREQ(shown, row.shown);
  }
  EXPECT_TRUE(host->mCalls.empty());
}

TEST(TulvoHostRoad, NotANumberFromTheHostKeepsTheValueAndTheSetting)
{
  HostedInstance<Tulvo> host;
  host.SetHostValue("5", 0.625); // 6 dB
  const double driveGain = host->mProcessor.mDriveGain.load();
  // NaN for drive and for low gain is dropped before the parameter and the hook. Drive stays at 6
  // dB with a finite gain, and low gain stays at 0 dB.
  host.SetHostValue("5", kNaN);
  host.SetHostValue("1", kNaN);
  EXPECT_EQ(host->ParamAt(kDrive)->ParamValue(), 6.0);
  EXPECT_EQ(host->mProcessor.mDriveGain.load(), driveGain);
  EXPECT_FALSE(std::isnan(host->mProcessor.mDriveGain.load()));
  EXPECT_EQ(host->mProcessor.mLowGainDb.load(), 0.0);
}

TEST(TulvoHostRoad, HostValuesAreQueuedForTheEditorTick)
{
  class EditorSpy : public Tulvo
  {
  public:
    explicit EditorSpy(const iplug::CreationInfo& info) : Tulvo(info) {}
    void SendParameterValueFromDelegate(int32_t paramIdx, double value, bool normalized) override
    {
      EXPECT_TRUE(normalized);
      mSent.push_back({paramIdx, value});
    }
    std::vector<std::pair<int32_t, double>> mSent;
  };
  HostedInstance<EditorSpy> host;
  host.SetHostValue("3", 0.5);
  host.SetHostValue("3", 1.0);
  host->ApplyEditorParamValue(kLowGain, 0.0); // the editor road is not sent back to the editor
  EXPECT_TRUE(host->mSent.empty());
  // Two host values for one parameter before a tick give a single send of the latest normalised
  // value, 1.0.
  host->OnIdleTick();
  const std::vector<std::pair<int32_t, double>> expected = {{kPresenceFreq, 1.0}};
  EXPECT_EQ(host->mSent, expected);
  // The tick empties the queue, so a second tick sends nothing.
  host->OnIdleTick();
  EXPECT_EQ(host->mSent.size(), 1u);
}

TEST(TulvoEditorRoad, HookRunsOnceAtOnceAndOnceMoreOnTheHostsAnswer)
{
  HostedInstance<CountingTulvo> host;
  host->SetParamFromEditor(kPresenceGain, 0.74); // 2.96 snaps to 3
  using Request = TestAutomationDelegate::Request;
  // The editor asks the host to touch, set and release the parameter. The set request carries the
  // snapped normalised value 3/4 = 0.75.
  ASSERT_EQ(host.mAutomation.mRequests.size(), 3u);
  EXPECT_EQ(host.mAutomation.mRequests[0].mKind, Request::kTouch);
  EXPECT_EQ(host.mAutomation.mRequests[1].mKind, Request::kSetValue);
  EXPECT_EQ(host.mAutomation.mRequests[2].mKind, Request::kRelease);
  for (const Request& r : host.mAutomation.mRequests)
    EXPECT_EQ(r.mParameterId, "4");
  EXPECT_EQ(host.mAutomation.mRequests[1].mValue, 0.75);
  // The hook has already run once on the editor's call, before any host answer, so the settings
  // change at once.
  ASSERT_EQ(host->mCalls.size(), 1u);
  EXPECT_EQ(host->mProcessor.mPresenceGainDb.load(), 6.0);

  // The host's answer sets the same value again, giving a second hook call with the same plain
  // value 3; the settings do not change.
  host.mAutomation.AnswerSetValueRequests(*host);
  const std::vector<std::pair<int32_t, double>> expected = {{kPresenceGain, 3}, {kPresenceGain, 3}};
  EXPECT_EQ(host->mCalls, expected);
  EXPECT_EQ(host->mProcessor.mPresenceGainDb.load(), 6.0);
  EXPECT_EQ(host->mProcessor.mPresenceQ.load(), 0.5);
}

TEST(TulvoEditorRoad, WithoutAutomationTheHookStillRuns)
{
  // The second argument turns the host's automation off, so no requests are made and the editor's
  // value still reaches the hook.
  HostedInstance<CountingTulvo> host(44100.0, false);
  host->SetParamFromEditor(kBypass, 1.0);
  EXPECT_EQ(host->mCalls.size(), 1u);
  EXPECT_EQ(host->mProcessor.mActive.load(), 0);
}

// Two threads deliver "Drive" from the host at the same moment, round after round; once both have
// finished, the setting must belong to the value that the parameter holds.
TEST(TulvoHook, ConcurrentCallsNeverLeaveTheSettingBehindTheParameter)
{
  HostedInstance<Tulvo> host;
  // Many rounds give the race between storing the value and writing the setting many chances to
  // show.
  constexpr int kRounds = 20000;
  std::atomic<int> arrived{0};
  std::atomic<int> round{-1};
  // Each writer waits for the main thread to open round r, delivers one value and reports its
  // arrival. The 1e-6 * r term makes each round's values differ from the last round's.
  const auto writer = [&](double normalized)
  {
    for (int r = 0; r < kRounds; ++r)
    {
      while (round.load(std::memory_order_acquire) < r)
        std::this_thread::yield();
      host.SetHostValue("5", normalized + 1e-6 * r);
      arrived.fetch_add(1, std::memory_order_acq_rel);
    }
  };
  std::thread a(writer, 0.1);
  std::thread b(writer, 0.8);
  int behind = 0;
  for (int r = 0; r < kRounds; ++r)
  {
    // Reset before the round opens, so the count holds only this round's arrivals; the release
    // store publishes the reset along with the round.
    arrived.store(0, std::memory_order_relaxed);
    round.store(r, std::memory_order_release);
    while (arrived.load(std::memory_order_acquire) < 2)
      std::this_thread::yield();
    // Once both writers have finished the round, the gain the processor holds must belong to
    // whichever value the parameter kept.
    const double db = host->ParamAt(kDrive)->ParamValue();
    if (host->mProcessor.mDriveGain.load() != std::pow(10.0, db / 20.0)) ++behind;
  }
  a.join();
  b.join();
  // Mismatches are counted over all rounds rather than failing at the first, so a rare race still
  // shows in the final number.
  EXPECT_EQ(behind, 0);
}

} // namespace
