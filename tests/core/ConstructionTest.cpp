/*
 * Tests what a newly constructed plug-in object holds and how it is torn down. The cases cover the
 * processor's filters, smoothers and settings at their start values, the configuration the
 * framework base takes, and the parameter defaults. They also cover the idle timer's thread and
 * period, deletion through each base, and failure part-way through parameter set-up. Deletion and
 * failure tests compare the run loop's timer count and the process's live heap blocks before and
 * after. Any timer left registered or block left allocated then shows as a difference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>

#include "core/Params.h"
#include "core/PluginConfig.h"
#include "core/Tulvo.h"
#include "platform/iplug/IPlugTimer.h"
#include "tests/RealTimeGuard.h"
#include "tests/TestNames.h"
#include "tests/dsp/Settings.h"

namespace
{

bool SameBiquad(const Biquad& a, const Biquad& b)
{
  // Compares the coefficients, the design values and both state variables. A filter that has been
  // designed or has run therefore differs from a default one.
  return a.type == b.type && a.a0 == b.a0 && a.a1 == b.a1 && a.a2 == b.a2 && a.b1 == b.b1 && a.b2 == b.b2 &&
         a.frequency == b.frequency && a.q == b.q && a.gainDb == b.gainDb && a.z1 == b.z1 && a.z2 == b.z2;
}

TEST(TulvoConstruction, ProcessingMembersHoldTheirStartValues)
{
  Tulvo plug(iplug::CreationInfo{});
  const ChannelProcessor& p = plug.mProcessor;
  // The three gain smoothers share the same coefficients and start with an empty state.
  for (const ParamSmoother* s : {&p.mLowGainSmoother, &p.mHighGainSmoother, &p.mPresenceGainSmoother})
  {
    EXPECT_EQ(s->a, 0.9741597847140443);
    EXPECT_EQ(s->b, 0.025840215285955703);
    EXPECT_EQ(s->z, 0.0);
  }
  EXPECT_EQ(p.mDenormalOffset, 1e-15);
  for (const HalfbandFir* f : {&p.mUpsampleFirL, &p.mUpsampleFirR, &p.mDownsampleFirL, &p.mDownsampleFirR})
  {
    // Each half-band filter carries the processor's tiny offset and starts with a silent delay
    // line.
    EXPECT_EQ(f->offset, 1e-15);
    for (double tap : f->delayLine)
      ASSERT_EQ(tap, 0.0);
  }
  const Biquad fresh;
  for (const Biquad* b : {&p.mHighPassL, &p.mHighPassR, &p.mLowBellL, &p.mLowBellR, &p.mLowDipL, &p.mLowDipR,
                          &p.mHighShelfL, &p.mHighShelfR, &p.mPresenceL, &p.mPresenceR})
    EXPECT_TRUE(SameBiquad(*b, fresh));
  // The start settings: 0 dB gains, 700 Hz and 0 dB presence with Q 0.1, unity drive, no
  // oversampling or latency, and an active processor.
  const Settings start{0.0, 0.0, 700.0, 0.0, 0.1, 1.0, 0, 0, 1};
  EXPECT_EQ(SettingsOf(p), start);
  // Zero gain must be +0.0, not -0.0; EXPECT_EQ alone would accept either.
  EXPECT_FALSE(std::signbit(p.mLowGainDb.load()));
}

TEST(TulvoConstruction, FrameworkBaseTakesTheConfiguration)
{
  Tulvo plug(iplug::CreationInfo{});
  EXPECT_EQ(plug.SampleRate(), 48000.0);
  EXPECT_EQ(plug.ReportedLatency(), 0);
  EXPECT_EQ(plug.BlockSize(), 512);
  EXPECT_EQ(plug.NParams(), kParamCount);
  ASSERT_EQ(plug.NPresets(), 1);
  EXPECT_STREQ(plug.GetPresetName(0), "empty");
  EXPECT_STREQ(plug.GetPluginName(), "R271m");
  EXPECT_STREQ(plug.GetProductName(), "R271m");
  EXPECT_STREQ(plug.GetMakerName(), "TarnHollow");
  EXPECT_STREQ(plug.GetBundleId(), "");
  EXPECT_EQ(plug.GetPluginVersion(), 0x00020000);
  EXPECT_EQ(uint32_t(plug.GetUniqueId()), 0x52323731u); // 'R271'
  EXPECT_EQ(uint32_t(plug.GetMakerId()), 0x5165736Bu);  // 'Qesk'
  EXPECT_EQ(plug.GetPluginType(), 0);
  EXPECT_TRUE(plug.DoesStateChunks());
  EXPECT_FALSE(plug.DoesMidiIn());
  EXPECT_FALSE(plug.DoesMidiOut());
  EXPECT_FALSE(plug.DoesMpe());
  EXPECT_TRUE(plug.HasEditor());
  EXPECT_FALSE(plug.GetHostResize());
  EXPECT_EQ(plug.GetEditorWidth(), 136);
  EXPECT_EQ(plug.GetEditorHeight(), 640);
  EXPECT_EQ(plug.GetEditorMinWidth(), 68);
  EXPECT_EQ(plug.GetEditorMaxWidth(), 272);
  EXPECT_EQ(plug.GetEditorMinHeight(), 320);
  EXPECT_EQ(plug.GetEditorMaxHeight(), 1280);
  const iplug::ChannelIOList& io = plug.GetChannelIO();
  // The channel text "1-1 2-2" becomes a mono and a stereo configuration.
  ASSERT_EQ(io.mConfigs.size(), 2u);
  EXPECT_EQ(io.mConfigs[0].TotalInputChannels(), 1);
  EXPECT_EQ(io.mConfigs[0].TotalOutputChannels(), 1);
  EXPECT_EQ(io.mConfigs[1].TotalInputChannels(), 2);
  EXPECT_EQ(io.mConfigs[1].TotalOutputChannels(), 2);
  EXPECT_EQ(plug.MaxNChannels(iplug::kInput), 2);
  EXPECT_EQ(plug.MaxNChannels(iplug::kOutput), 2);
  EXPECT_EQ(plug.KeptEditorSize().width, 0);
  EXPECT_EQ(plug.KeptEditorSize().height, 0);
  EXPECT_EQ(plug.KeptEditorSize().scale, 0.0f);
}

// The fields that the base parses or turns into objects rather than keeping as they are.
TEST(TulvoConstruction, ConfigurationRecordHoldsTheTextsAndCountsThatTheBaseParses)
{
  const PluginConfig config = MakePluginConfig();
  EXPECT_EQ(config.paramCount, 7);
  EXPECT_EQ(config.presetCount, 1);
  EXPECT_STREQ(config.channelIO, "1-1 2-2");
  EXPECT_EQ(config.latency, 0);
}

TEST(TulvoConstruction, ParametersStartAtDefaultsAndTheHookChangesNothing)
{
  Tulvo plug(iplug::CreationInfo{});
  // In ParamIndex order. The gains start at step 5 of 0 to 10, which the hook maps to 3*5 - 15 = 0
  // dB.
  const double defaults[kParamCount] = {5, 5, 0, 0, 0.0, 0, 0};
  for (int32_t i = 0; i < kParamCount; ++i)
    EXPECT_EQ(plug.ParamAt(i)->ParamValue(), defaults[i]) << i;
  const Settings before = SettingsOf(plug.mProcessor);
  // Running the hook over every default must reproduce the start settings, so the processor's own
  // initial values and the parameters' defaults agree.
  for (int32_t i = 0; i < kParamCount; ++i)
    plug.OnParamChange(i);
  EXPECT_EQ(SettingsOf(plug.mProcessor), before);
  EXPECT_FALSE(std::signbit(plug.mProcessor.mLowGainDb.load()));
}

TEST(TulvoConstruction, IdleTimerRunsOnTheConstructingThreadAndStopsWithTheObject)
{
  using iplug::RunLoop;
  using std::chrono::milliseconds;
  // Other tests may leave timers, so counts are compared relative to this one.
  const int32_t before = RunLoop::CountTimers();
  {
    const RunLoop::Clock::time_point constructing = RunLoop::Clock::now();
    Tulvo plug(iplug::CreationInfo{});
    const RunLoop::Clock::time_point constructed = RunLoop::Clock::now();
    EXPECT_EQ(RunLoop::CountTimers(), before + 1);
    int32_t otherThreadRan = -1;
    // RunDue on another thread runs only that thread's timers. An hour ahead would fire any timer
    // it had, so 0 shows the new timer is not there.
    std::thread([&] { otherThreadRan = RunLoop::RunDue(constructed + std::chrono::hours(1)); }).join();
    EXPECT_EQ(otherThreadRan, 0) << "the timer belongs to the constructing thread";
    // 19 ms after construction began is earlier than a 20 ms deadline set during construction, so
    // nothing fires.
    EXPECT_EQ(RunLoop::RunDue(constructing + milliseconds(19)), 0) << "a period of 20 ms";
    // By 20 ms after construction finished the deadline has passed, so the timer fires once.
    EXPECT_EQ(RunLoop::RunDue(constructed + milliseconds(20)), 1);
    // One second later gives one run, not one per missed 20 ms period.
    EXPECT_EQ(RunLoop::RunDue(iplug::RunLoop::Clock::now() + std::chrono::seconds(1)), 1);
  }
  // Destroying the object removes its timer.
  EXPECT_EQ(RunLoop::CountTimers(), before);
}

// Counts the destructions of the whole object.
int gDestroyed = 0;
class CountedTulvo : public Tulvo
{
public:
  CountedTulvo() : Tulvo(iplug::CreationInfo{}) {}
  // Counts in the most derived destructor, so a count of one shows the whole chain ran exactly
  // once.
  ~CountedTulvo() override { ++gDestroyed; }
};

class TulvoDeletion : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The first object on a thread can create lasting state, which would otherwise show as a
    // leaked block or timer in the test.
    delete new CountedTulvo(); // warms the thread's run loop and the allocator bookkeeping
    gDestroyed = 0;
    mTimersBefore = iplug::RunLoop::CountTimers();
    mBlocksBefore = LiveHeapBlocks();
  }
  void ExpectDestroyedOnceAndFreed()
  {
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(iplug::RunLoop::CountTimers(), mTimersBefore);
    EXPECT_EQ(LiveHeapBlocks(), mBlocksBefore);
  }
  int32_t mTimersBefore = 0;
  int64_t mBlocksBefore = 0;
};

TEST_F(TulvoDeletion, ThroughThePrimaryPart)
{
  // Deleting through a base reaches the derived destructor only if that base's destructor is
  // virtual; the next two tests check the other bases.
  iplug::IEditorDelegate* primary = new CountedTulvo();
  delete primary;
  ExpectDestroyedOnceAndFreed();
}

TEST_F(TulvoDeletion, ThroughTheProcessorPart)
{
  iplug::IPlugProcessor* processor = new CountedTulvo();
  delete processor;
  ExpectDestroyedOnceAndFreed();
}

TEST_F(TulvoDeletion, ThroughTheReferenceCountingPart)
{
  CACFUnknown* counted = new CountedTulvo();
  delete counted;
  ExpectDestroyedOnceAndFreed();
}

TEST_F(TulvoDeletion, WhenTheHostReleasesItsLastReference)
{
  AAX_IEffectParameters* aax = new CountedTulvo();
  // The object starts with one reference, so AddRef returns 2. Only the Release that reaches 0
  // deletes it.
  EXPECT_EQ(aax->AddRef(), 2u);
  EXPECT_EQ(aax->Release(), 1u);
  EXPECT_EQ(gDestroyed, 0);
  EXPECT_EQ(aax->Release(), 0u);
  ExpectDestroyedOnceAndFreed();
}

class TulvoFailedConstruction : public ::testing::TestWithParam<int32_t>
{
};

// The parameter set-up makes 41 initialisation calls (7 initialisers, 34 display texts); the
// failure is injected into the first, an early, a middle and the last one.
TEST_P(TulvoFailedConstruction, LeavesNoObjectNoTimerAndNoParameters)
{
  // Warms up the run loop and allocator as TulvoDeletion::SetUp does, before the counts are taken.
  delete new Tulvo(iplug::CreationInfo{});
  const int32_t timersBefore = iplug::RunLoop::CountTimers();
  const int64_t blocksBefore = LiveHeapBlocks();
  // The parameter initialisation call with this zero-based number throws bad_alloc; -1 below
  // switches the injection off.
  iplug::testing::FailParamInitAfter(GetParam());
  bool threw = false;
  try
  {
    delete new Tulvo(iplug::CreationInfo{});
  }
  catch (const std::bad_alloc&)
  {
    threw = true;
  }
  // Switched off before the checks, so later constructions in this process are unaffected.
  iplug::testing::FailParamInitAfter(-1);
  EXPECT_TRUE(threw);
  EXPECT_EQ(iplug::RunLoop::CountTimers(), timersBefore);
  EXPECT_EQ(LiveHeapBlocks(), blocksBefore);
}

// 0 fails the first call and 40 the last of 41. Cases are named such as After20Calls.
INSTANTIATE_TEST_SUITE_P(FailingCall, TulvoFailedConstruction, ::testing::Values(0, 1, 20, 40),
                         [](const auto& info) { return "After" + test_names::Number(info.param) + "Calls"; });

TEST(TulvoConstruction, SetUpMakesExactlyFortyOneInitialisationCalls)
{
  // Allowing 41 calls lets construction succeed, so set-up makes no 42nd call. Together with the
  // case at 40, this pins the count to exactly 41.
  iplug::testing::FailParamInitAfter(41);
  EXPECT_NO_THROW(delete new Tulvo(iplug::CreationInfo{}));
  iplug::testing::FailParamInitAfter(-1);
}

} // namespace
