/*
 * Tests the stereo channel processor: its starting state, bit-for-bit agreement with the reference
 * processor over block sequences and sample rates, the level compensation factors, the saturator,
 * bypass, latency requests, empty blocks, reset, recovery from non-finite input, settings stored
 * from another thread, and bounds under extreme settings. Each test stores settings into the
 * processor's atomics, directly or through Apply, and then calls ProcessAudioBlock with a
 * FakeHost, two input and two output pointers and a frame count. The host gives the sample rate
 * and the connected channel count. It records the reported latency and how many reports were made,
 * which several tests read after each block.
 */
#include "dsp/ChannelProcessor.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "dsp/LevelCompensation.h"
#include "dsp/Saturator.h"
#include "tests/TestNames.h"
#include "tests/dsp/FakeHost.h"
#include "tests/dsp/ReferenceProcessor.h"
#include "tests/dsp/ScheduledSettings.h"

namespace
{
// Choice lists for the presence controls. Index 4 is the top entry of each list, and the extreme
// tests use it.
constexpr double kPresenceFreqsHz[] = {700.0, 1000.0, 1400.0, 2000.0, 3000.0};
constexpr double kPresenceGainsDb[] = {0.0, 2.0, 4.0, 6.0, 8.0};
constexpr double kPresenceQs[] = {0.1, 0.2, 0.3, 0.5, 0.7};
constexpr double kMinDrive = 0.06309573444801933;
constexpr double kMaxDrive = 15.848931924611133;

// Two reference streams never coincide by accident, so bit equality is a strong check.
std::vector<double> Noise(size_t n, uint32_t seed, double amplitude = 1.0)
{
  // The same seed always gives the same stream. The clean and glitched recovery runs, and the
  // processor and the reference, therefore see identical input.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> v(n);
  for (double& x : v)
    x = dist(gen);
  return v;
}

bool SameBits(double a, double b)
{
  // Comparing bit patterns instead of using == tells -0 from +0, and makes two NaNs equal only
  // when their sign and payload match.
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class Processor : public testing::Test
{
protected:
  // Runs one block of the given inputs; returns the outputs.
  void Run(const std::vector<double>& inL, const std::vector<double>& inR, int n)
  {
    // The outputs are filled with the sentinel so that unwritten samples stay recognisable. The
    // extra slot keeps index 0 available for blocks of zero or negative length, where nothing may
    // be written.
    outL.assign(static_cast<size_t>(std::max(n, 0)) + 1, kSentinel);
    outR.assign(static_cast<size_t>(std::max(n, 0)) + 1, kSentinel);
    const double* inputs[2] = {inL.data(), inR.data()};
    double* outputs[2] = {outL.data(), outR.data()};
    processor.ProcessAudioBlock(host, inputs, outputs, n);
  }

  static constexpr double kSentinel = 12345.0;
  ChannelProcessor processor;
  FakeHost host;
  std::vector<double> outL, outR;
};

TEST_F(Processor, StartsWithTheStartValues)
{
  EXPECT_EQ(processor.mLowGainDb.load(), 0.0);
  EXPECT_EQ(processor.mHighGainDb.load(), 0.0);
  EXPECT_EQ(processor.mPresenceFreqHz.load(), 700.0);
  EXPECT_EQ(processor.mPresenceGainDb.load(), 0.0);
  EXPECT_EQ(processor.mPresenceQ.load(), 0.1);
  EXPECT_EQ(processor.mDriveGain.load(), 1.0);
  EXPECT_EQ(processor.mOversampleFactor.load(), 0);
  EXPECT_EQ(processor.mOversampleLatency.load(), 0);
  EXPECT_EQ(processor.mActive.load(), 1);
  // The processor's denormal offset starts at 1e-15. The silence test below depends on this
  // residue: silent input never gives exact zeros.
  EXPECT_EQ(processor.mDenormalOffset, 1e-15);
  EXPECT_EQ(processor.mLowGainSmoother.a, 0.9741597847140443);
  EXPECT_EQ(processor.mPresenceGainSmoother.b, 0.025840215285955703);
  EXPECT_EQ(processor.mHighGainSmoother.z, 0.0);
  // All four half-band filters start with empty delay lines and carry the same 1e-15 offset as the
  // processor.
  for (const HalfbandFir* f : {&processor.mUpsampleFirL, &processor.mUpsampleFirR, &processor.mDownsampleFirL,
                               &processor.mDownsampleFirR})
  {
    EXPECT_EQ(f->offset, 1e-15);
    for (double v : f->delayLine)
      EXPECT_EQ(v, 0.0);
  }
  // The three gain smoothers share one pair of coefficients, and each starts from zero.
  for (const ParamSmoother* s :
       {&processor.mLowGainSmoother, &processor.mHighGainSmoother, &processor.mPresenceGainSmoother})
  {
    EXPECT_EQ(s->a, 0.9741597847140443);
    EXPECT_EQ(s->b, 0.025840215285955703);
    EXPECT_EQ(s->z, 0.0);
  }
  // Every biquad begins equal to a default Biquad, which passes its input, with zero state. All
  // designed coefficients therefore come from later blocks.
  const Biquad fresh;
  for (const Biquad* b :
       {&processor.mHighPassL, &processor.mHighPassR, &processor.mLowBellL, &processor.mLowBellR,
        &processor.mLowDipL, &processor.mLowDipR, &processor.mHighShelfL, &processor.mHighShelfR,
        &processor.mPresenceL, &processor.mPresenceR})
  {
    EXPECT_EQ(b->type, fresh.type);
    EXPECT_EQ(b->a0, fresh.a0);
    EXPECT_EQ(b->a1, fresh.a1);
    EXPECT_EQ(b->a2, fresh.a2);
    EXPECT_EQ(b->b1, fresh.b1);
    EXPECT_EQ(b->b2, fresh.b2);
    EXPECT_EQ(b->frequency, fresh.frequency);
    EXPECT_EQ(b->q, fresh.q);
    EXPECT_EQ(b->gainDb, fresh.gainDb);
    EXPECT_EQ(b->z1, 0.0);
    EXPECT_EQ(b->z2, 0.0);
  }
}

// A sequence of blocks with changing settings, glides, bypass and oversampling switches.
struct Step
{
  Settings settings;
  int frames;
};

class ProcessorMatchesReference : public testing::TestWithParam<double>
{
};

TEST_P(ProcessorMatchesReference, BitForBit)
{
  const double fs = GetParam();
  Settings loud;
  loud.lowGainDb = 15.0;
  loud.highGainDb = -9.0;
  loud.presenceFreqHz = kPresenceFreqsHz[4];
  loud.presenceGainDb = kPresenceGainsDb[4];
  loud.presenceQ = kPresenceQs[4];
  loud.driveGain = kMaxDrive;
  Settings oversampled = loud;
  oversampled.oversampleFactor = 2;
  oversampled.oversampleLatency = 64;
  oversampled.lowGainDb = -15.0;
  oversampled.highGainDb = 12.0;
  oversampled.presenceFreqHz = kPresenceFreqsHz[1];
  oversampled.presenceGainDb = kPresenceGainsDb[2];
  oversampled.presenceQ = kPresenceQs[2];
  oversampled.driveGain = kMinDrive;
  Settings bypassed = oversampled;
  bypassed.active = 0;
  Settings gentle;
  gentle.driveGain = 2.0;
  gentle.highGainDb = 3.0;
  // The steps cover a long default block, a single frame, an odd length, oversampling with
  // latency, a bypassed block, a zero-frame block and a return to defaults. Glides, switches and
  // latency changes therefore cross block edges in many places.
  const Step steps[] = {{Settings{}, 512}, {loud, 1},   {loud, 333},   {oversampled, 512}, {bypassed, 100},
                        {oversampled, 7},  {gentle, 0}, {gentle, 512}, {oversampled, 64},  {Settings{}, 511}};

  ChannelProcessor processor;
  ReferenceProcessor reference;
  FakeHost host;
  host.mSampleRateHz = fs;
  // The reset happens once. Afterwards both processors carry their state from step to step, so any
  // difference in state persists into later outputs.
  processor.ResetProcessing();
  uint32_t seed = 1;
  for (const Step& step : steps)
  {
    // The seed goes up by one for each channel in each step, so no stream is repeated anywhere in
    // the sequence.
    const std::vector<double> inL = Noise(step.frames, seed++);
    const std::vector<double> inR = Noise(step.frames, seed++, 0.5);
    std::vector<double> outL(step.frames), outR(step.frames), refL(step.frames), refR(step.frames);
    Apply(processor, step.settings);
    const double* inputs[2] = {inL.data(), inR.data()};
    double* outputs[2] = {outL.data(), outR.data()};
    processor.ProcessAudioBlock(host, inputs, outputs, step.frames);
    // The reference gets a schedule with no changes, so the settings are fixed for the whole
    // block, as Apply makes them for the processor.
    ScheduledSettings fixed(step.settings);
    reference.Block(fixed, fs, inL.data(), inR.data(), refL.data(), refR.data(), step.frames);
    for (int i = 0; i < step.frames; ++i)
    {
      ASSERT_TRUE(SameBits(outL[i], refL[i])) << "frame " << i << ": " << outL[i] << " vs " << refL[i];
      ASSERT_TRUE(SameBits(outR[i], refR[i])) << "frame " << i;
    }
    // The latency is compared after every step. Through the bypass step it must fall and then rise
    // again, exactly as the reference does.
    EXPECT_EQ(host.mReportedLatency, reference.reportedLatency);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ProcessorMatchesReference,
                         testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                         [](const testing::TestParamInfo<double>& info)
                         { return test_names::Number(info.param) + "Hz"; });

TEST_F(Processor, LowGainStepGlidesWhileLevelCompensationJumps)
{
  // The same processing without the factors gives the chain output of every frame.
  ReferenceProcessor uncompensated;
  // With compensation off, the reference gives the chain output alone, before the level factors
  // are applied.
  uncompensated.compensateLevel = false;
  processor.ResetProcessing();
  const std::vector<double> in = Noise(64, 7, 0.25);
  std::vector<double> chainL(64), chainR(64);
  Settings settings;
  // At default settings every factor is 1.0, so the first block must equal the uncompensated chain
  // bit for bit.
  Run(in, in, 64);
  ScheduledSettings before(settings);
  uncompensated.Block(before, 48000.0, in.data(), in.data(), chainL.data(), chainR.data(), 64);
  for (int i = 0; i < 64; ++i)
    ASSERT_TRUE(SameBits(outL[i], chainL[i])) << i;

  // After the low gain jumps to 15 dB, 64 frames are not enough for the glide to reach it. The
  // left and right bells stand at different points along it, and each dip sits at minus one tenth
  // of its own smoothed value. The exact bits pin the path the smoothers take.
  processor.mLowGainDb.store(15.0);
  settings.lowGainDb = 15.0;
  Run(in, in, 64);
  ScheduledSettings after(settings);
  uncompensated.Block(after, 48000.0, in.data(), in.data(), chainL.data(), chainR.data(), 64);
  EXPECT_NEAR(processor.mLowBellL.gainDb, 1.84, 0.005);
  EXPECT_NEAR(processor.mLowBellR.gainDb, 3.46, 0.005);
  EXPECT_NEAR(processor.mLowDipL.gainDb, -0.487, 0.0005);
  EXPECT_NEAR(processor.mLowDipR.gainDb, -0.611, 0.0005);
  EXPECT_EQ(processor.mLowBellL.gainDb, 1.8404134635248148);
  EXPECT_EQ(processor.mLowBellR.gainDb, 3.455018812601403);
  EXPECT_EQ(processor.mLowDipL.gainDb, 4.871521400163342 * -0.1);
  EXPECT_EQ(processor.mLowDipR.gainDb, 6.114227292174165 * -0.1);
  // From the first frame after the change the output is the chain output times 0.5873.
  for (int i = 0; i < 64; ++i)
  {
    // o alternates in sign from frame to frame, at the size of the denormal offset. The tolerance
    // is relative, with a 1e-14 floor, so frames near zero still pass the ratio check.
    const double o = i % 2 == 0 ? -1e-15 : 1e-15;
    const double chain = chainL[i] + o;
    // 0.5873 is the compensation factor the table below gives for 15 dB. It applies in full from
    // the first frame, while the bells are still gliding.
    EXPECT_NEAR(outL[i] + o, 0.5873 * chain, 5e-5 * std::fabs(chain) + 1e-14) << i;
  }
}

struct FactorRow
{
  double gainDb;
  double factor;
};

void PrintTo(const FactorRow& r, std::ostream* os)
{
  *os << r.gainDb << " dB, factor " << r.factor;
}

class LevelFactor : public testing::TestWithParam<FactorRow>
{
};

TEST_P(LevelFactor, OfBandGain)
{
  // The factor is checked to 5e-5 against the table. The cache must then hold exactly the
  // function's value for the low band, and exactly 1.0 for high and presence, which get 0 and -0
  // dB.
  EXPECT_NEAR(LevelCompensationFactor(GetParam().gainDb), GetParam().factor, 5e-5);
  LevelCompensation cache;
  cache.Update(GetParam().gainDb, 0.0, -0.0);
  EXPECT_EQ(cache.low, LevelCompensationFactor(GetParam().gainDb));
  EXPECT_EQ(cache.high, 1.0);
  EXPECT_EQ(cache.presence, 1.0);
}

// Boosts lower the factor and cuts raise it, but not symmetrically: +6 dB gives 0.8917 and -6 dB
// gives 1.0591.
INSTANTIATE_TEST_SUITE_P(Gains, LevelFactor,
                         testing::Values(FactorRow{15, 0.5873}, FactorRow{12, 0.7095}, FactorRow{9, 0.8111},
                                         FactorRow{6, 0.8917}, FactorRow{3, 0.9536}, FactorRow{0, 1.0},
                                         FactorRow{-3, 1.0342}, FactorRow{-6, 1.0591}, FactorRow{-9, 1.0771},
                                         FactorRow{-12, 1.0900}, FactorRow{-15, 1.0993}, FactorRow{2, 0.9706},
                                         FactorRow{4, 0.9349}, FactorRow{8, 0.8402}),
                         [](const testing::TestParamInfo<FactorRow>& info)
                         { return test_names::Number(info.param.gainDb) + "dB"; });

TEST(LevelCompensationCache, FollowsEveryChangeOfBits)
{
  LevelCompensation cache;
  // Each band's factor in the cache must equal a direct call for the same gain.
  cache.Update(6.0, -6.0, 8.0);
  EXPECT_EQ(cache.low, LevelCompensationFactor(6.0));
  EXPECT_EQ(cache.high, LevelCompensationFactor(-6.0));
  EXPECT_EQ(cache.presence, LevelCompensationFactor(8.0));
  // A NaN gain gives a NaN factor. Going from -6 to NaN and back to -6 checks that the high factor
  // is recomputed each time its bits change. Presence going 8, 8, 2 checks a change that follows
  // an unchanged update.
  cache.Update(0.0, std::numeric_limits<double>::quiet_NaN(), 8.0);
  EXPECT_EQ(cache.low, 1.0);
  EXPECT_TRUE(std::isnan(cache.high));
  cache.Update(0.0, -6.0, 2.0);
  EXPECT_EQ(cache.high, LevelCompensationFactor(-6.0));
  EXPECT_EQ(cache.presence, LevelCompensationFactor(2.0));
}

struct SaturatorRow
{
  double x;
  double drive;
  double expected;
};

void PrintTo(const SaturatorRow& r, std::ostream* os)
{
  *os << "S(" << r.x << ") at drive " << r.drive << ", expected " << r.expected;
}

class SaturatorValue : public testing::TestWithParam<SaturatorRow>
{
};

TEST_P(SaturatorValue, MatchesReference)
{
  EXPECT_NEAR(Saturate(GetParam().x, GetParam().drive), GetParam().expected, 1e-10);
}

// S(0.5) and S(-0.5) differ in size (0.46236 against 0.46187), so the curve is not odd-symmetric.
// At the top drive, an input of 1.0 gives only 0.063.
INSTANTIATE_TEST_SUITE_P(
    Values, SaturatorValue,
    testing::Values(SaturatorRow{0.5, 1.0, 0.4623645613}, SaturatorRow{-0.5, 1.0, -0.4618697534},
                    SaturatorRow{1.0, 1.0, 0.7624356278}, SaturatorRow{1.0, kMaxDrive, 0.0630870067}),
    [](const testing::TestParamInfo<SaturatorRow>& info)
    { return test_names::Number(info.param.x, "X") + test_names::Number(info.param.drive, "Drive"); });

TEST_F(Processor, BypassedBlockCopiesConnectedChannelsAndDropsLatency)
{
  processor.mOversampleFactor.store(2);
  processor.mOversampleLatency.store(64);
  // The reset with oversampling already on makes the first block report a latency of 64, in a
  // single report.
  processor.ResetProcessing();
  const std::vector<double> inL = Noise(100, 3), inR = Noise(100, 4);
  Run(inL, inR, 100);
  EXPECT_EQ(host.mReportedLatency, 64);
  EXPECT_EQ(host.mReportCount, 1);

  const ChannelProcessor& p = processor;
  const double offset = p.mDenormalOffset;
  const double firState = p.mUpsampleFirL.delayLine[5];
  const double biquadState = p.mPresenceL.z1;
  // With bypass and one connected channel, the left output is the input bit for bit. The right
  // output stays at the sentinel, untouched. The latency drops to 0 in one new report.
  processor.mActive.store(0);
  host.mConnectedChannels = 1;
  Run(inL, inR, 100);
  for (int i = 0; i < 100; ++i)
  {
    EXPECT_TRUE(SameBits(outL[i], inL[i]));
    EXPECT_EQ(outR[i], kSentinel);
  }
  EXPECT_EQ(host.mReportedLatency, 0);
  EXPECT_EQ(host.mReportCount, 2);
  // A second bypassed block adds no report, because the host is told only when the latency
  // changes.
  Run(inL, inR, 100);
  EXPECT_EQ(host.mReportCount, 2);
  // The offset, a half-band state and a biquad state are unchanged after two bypassed blocks, so
  // bypass skips processing entirely rather than processing and discarding.
  EXPECT_EQ(p.mDenormalOffset, offset);
  EXPECT_EQ(p.mUpsampleFirL.delayLine[5], firState);
  EXPECT_EQ(p.mPresenceL.z1, biquadState);

  host.mConnectedChannels = 2;
  // Once two channels are connected, the bypass also copies the right input.
  Run(inL, inR, 100);
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(SameBits(outR[i], inR[i]));
}

struct LatencyRow
{
  int32_t factor;
  int32_t latency;
  int32_t active;
  int32_t expected;
};

void PrintTo(const LatencyRow& r, std::ostream* os)
{
  *os << "factor " << r.factor << ", latency " << r.latency << ", active " << r.active << ", expected "
      << r.expected;
}

class LatencyRequest : public testing::TestWithParam<LatencyRow>
{
};

TEST_P(LatencyRequest, FollowsOversampleLatencyTimesActive)
{
  ChannelProcessor processor;
  FakeHost host;
  processor.ResetProcessing();
  const LatencyRow& r = GetParam();
  processor.mOversampleFactor.store(r.factor);
  processor.mOversampleLatency.store(r.latency);
  processor.mActive.store(r.active);
  std::vector<double> buffer(16, 0.0);
  const double* inputs[2] = {buffer.data(), buffer.data()};
  std::vector<double> out(16);
  double* outputs[2] = {out.data(), out.data()};
  // Three blocks, the middle one empty, must give a single report of oversampleLatency times
  // active. A zero result gives no report, since the host's value stays 0.
  for (int block = 0; block < 3; ++block)
    processor.ProcessAudioBlock(host, inputs, outputs, block == 1 ? 0 : 16);
  EXPECT_EQ(host.mReportedLatency, r.expected);
  EXPECT_EQ(host.mReportCount, r.expected != 0 ? 1 : 0);
  // Switching oversampling off drops the request after the next block.
  processor.mOversampleFactor.store(0);
  processor.mOversampleLatency.store(0);
  // A single block with factor and latency at zero is enough to bring the reported latency back to
  // 0.
  processor.ProcessAudioBlock(host, inputs, outputs, 16);
  EXPECT_EQ(host.mReportedLatency, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LatencyRequest,
                         testing::Values(LatencyRow{2, 64, 1, 64}, LatencyRow{2, 64, 0, 0},
                                         LatencyRow{0, 0, 1, 0},
                                         LatencyRow{0, 64, 1, 64}, // written apart from the factor
                                         LatencyRow{0, 0, 0, 0}),
                         [](const testing::TestParamInfo<LatencyRow>& info)
                         {
                           const LatencyRow& r = info.param;
                           return "Factor" + std::to_string(r.factor) + "Latency" +
                                  std::to_string(r.latency) + "Active" + std::to_string(r.active);
                         });

TEST_F(Processor, EmptyBlockStillSetsUpAndReviewsLatency)
{
  processor.ResetProcessing();
  processor.mLowGainDb.store(15.0);
  processor.mHighGainDb.store(15.0);
  processor.mOversampleLatency.store(64);
  const std::vector<double> in(1, 0.5);
  // Both zero and negative frame counts must write nothing, must still report the stored latency,
  // and must still advance the low smoother towards 15.
  for (int n : {0, -3})
  {
    host.mReportedLatency = 0;
    const double z = processor.mLowGainSmoother.z;
    Run(in, in, n);
    EXPECT_EQ(outL[0], kSentinel);
    EXPECT_EQ(outR[0], kSentinel);
    EXPECT_EQ(host.mReportedLatency, 64);
    EXPECT_GT(processor.mLowGainSmoother.z, z);
  }
  // After the two empty calls, the low smoother equals eight Steps towards 15 from zero, and the
  // high smoother equals four, at the 48 kHz this host gives.
  ParamSmoother expected;
  expected.SetSampleRate(48000.0);
  for (int i = 0; i < 4; ++i)
    expected.Step(15.0);
  ParamSmoother low = expected;
  for (int i = 0; i < 4; ++i)
    low.Step(15.0);
  EXPECT_EQ(processor.mLowGainSmoother.z, low.z);
  ParamSmoother high;
  high.SetSampleRate(48000.0);
  for (int i = 0; i < 4; ++i)
    high.Step(15.0);
  EXPECT_EQ(processor.mHighGainSmoother.z, high.z);
}

TEST_F(Processor, SilenceGivesOffsetResidueNotZeros)
{
  processor.ResetProcessing();
  const std::vector<double> silence(512, 0.0);
  // The processor was reset but is fed pure zeros. Every output is nonzero yet below 1e-14: the
  // residue of the denormal offset passing through the chain.
  Run(silence, silence, 512);
  for (int i = 0; i < 512; ++i)
  {
    EXPECT_NE(outL[i], 0.0) << i;
    EXPECT_LT(std::fabs(outL[i]), 1e-14) << i;
  }
}

TEST_F(Processor, MonoFirstChannelEqualsStereo)
{
  ChannelProcessor stereo;
  FakeHost stereoHost;
  processor.ResetProcessing();
  stereo.ResetProcessing();
  // With one connected channel, the processor still runs the second channel as scratch from the
  // right input, which is silence here. The left output must still match a stereo run bit for bit
  // over two blocks.
  host.mConnectedChannels = 1;
  for (ChannelProcessor* p : {&processor, &stereo})
  {
    p->mLowGainDb.store(6.0);
    p->mOversampleFactor.store(2);
    p->mOversampleLatency.store(64);
  }
  const std::vector<double> inL = Noise(512, 11), inR = Noise(512, 12), silence(512, 0.0);
  std::vector<double> stereoL(512), stereoR(512);
  const double* inputs[2] = {inL.data(), inR.data()};
  double* outputs[2] = {stereoL.data(), stereoR.data()};
  for (int block = 0; block < 2; ++block)
  {
    Run(inL, silence, 512);
    stereo.ProcessAudioBlock(stereoHost, inputs, outputs, 512);
    for (int i = 0; i < 512; ++i)
      ASSERT_TRUE(SameBits(outL[i], stereoL[i])) << i;
    EXPECT_NE(outR[0], kSentinel); // the scratch channel is processed and written
  }
}

TEST_F(Processor, ResetClearsLowpassAndHalfbandsAndSnapsSmoothers)
{
  processor.mOversampleFactor.store(2);
  processor.mLowGainDb.store(9.0);
  processor.mHighGainDb.store(-6.0);
  processor.mPresenceGainDb.store(4.0);
  processor.ResetProcessing();
  const std::vector<double> in = Noise(300, 5);
  Run(in, in, 300);
  // -12 is stored after the block but before the resets. Each reset then snaps the low smoother
  // straight to it, while high and presence snap to their earlier targets.
  processor.mLowGainDb.store(-12.0);
  const ChannelProcessor& p = processor;
  const double offset = p.mDenormalOffset;
  const double firOffset = p.mUpsampleFirR.offset;
  const double z1 = p.mLowBellL.z1;
  const double a0 = p.mLowBellL.a0;
  const float b0 = p.mLowpassR.b0;
  // Two resets in a row must leave the same state. They clear the matched lowpass and the
  // half-band delay lines, and keep the lowpass coefficients, the FIR and denormal offsets, and
  // the bells' state and coefficients.
  for (int times = 0; times < 2; ++times)
  {
    processor.ResetProcessing();
    EXPECT_EQ(p.mLowGainSmoother.z, -12.0);
    EXPECT_EQ(p.mHighGainSmoother.z, -6.0);
    EXPECT_EQ(p.mPresenceGainSmoother.z, 4.0);
    for (const MatchedLowpass* m : {&p.mLowpassL, &p.mLowpassR})
    {
      EXPECT_EQ(m->x1, 0.0f);
      EXPECT_EQ(m->x2, 0.0f);
      EXPECT_EQ(m->y1, 0.0f);
      EXPECT_EQ(m->y2, 0.0f);
    }
    EXPECT_EQ(p.mLowpassR.b0, b0);
    for (const HalfbandFir* f : {&p.mUpsampleFirL, &p.mUpsampleFirR, &p.mDownsampleFirL, &p.mDownsampleFirR})
      for (double v : f->delayLine)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(p.mUpsampleFirR.offset, firOffset);
    EXPECT_EQ(p.mDenormalOffset, offset);
    EXPECT_EQ(p.mLowBellL.z1, z1);
    EXPECT_EQ(p.mLowBellL.a0, a0);
  }
  // From the next block on the bells stand at the target.
  Run(in, in, 1);
  EXPECT_EQ(p.mLowBellL.gainDb, -12.0);
  EXPECT_EQ(p.mLowDipR.gainDb, -12.0 * -0.1);
}

// Within the block: the equaliser state is cleared at the first non-finite sample, so the output
// is finite again from the first frame whose chain input is finite: the next frame without
// oversampling; oversampled, the frame after the value has left both half-band delay lines
// (129 calls each at twice the rate: 129 frames after it entered). Two blocks of 1024 frames; the
// other channel shares nothing.
struct RecoveryRow
{
  const char* name;
  double value;
  int32_t oversample;
  int frame;
  int firstFinite;
};

void PrintTo(const RecoveryRow& r, std::ostream* os)
{
  *os << r.name << ": " << r.value << " at frame " << r.frame << ", finite again from " << r.firstFinite;
}

class ProcessorRecovery : public testing::TestWithParam<RecoveryRow>
{
};

TEST_P(ProcessorRecovery, OutputIsFiniteFromTheFirstCleanFrame)
{
  constexpr int kBlock = 1024;
  const RecoveryRow& r = GetParam();
  ChannelProcessor processor;
  ChannelProcessor clean; // the same input without the glitch
  FakeHost host, cleanHost;
  for (ChannelProcessor* p : {&processor, &clean})
  {
    p->mOversampleFactor.store(r.oversample);
    p->mLowGainDb.store(12.0);
    p->mDriveGain.store(2.0);
    p->ResetProcessing();
  }
  std::vector<double> inL = Noise(2 * kBlock, 51), inR = Noise(2 * kBlock, 52);
  std::vector<double> outL(2 * kBlock), outR(2 * kBlock), cleanL(2 * kBlock), cleanR(2 * kBlock);
  for (int start : {0, kBlock})
  {
    const double* inputs[2] = {&inL[start], &inR[start]};
    double* outputs[2] = {&cleanL[start], &cleanR[start]};
    clean.ProcessAudioBlock(cleanHost, inputs, outputs, kBlock);
  }
  // The glitch is written after the clean run, so both processors see the same input everywhere
  // except at this one frame.
  inL[r.frame] = r.value;
  for (int start : {0, kBlock})
  {
    const double* inputs[2] = {&inL[start], &inR[start]};
    double* outputs[2] = {&outL[start], &outR[start]};
    processor.ProcessAudioBlock(host, inputs, outputs, kBlock);
  }
  for (int i = 0; i < 2 * kBlock; ++i)
  {
    const bool finite = std::isfinite(outL[i]);
    // Worked case: NaN at frame 10 with oversampling gives non-finite output on frames 10 to 138
    // and finite output from 10 + 129 = 139. Without oversampling, only the glitched frame itself
    // is non-finite.
    ASSERT_EQ(finite, i < r.frame || i >= r.firstFinite) << "frame " << i;
    // The right channel must stay bit-identical to the clean run throughout, so the left channel's
    // glitch and reset never reach it.
    ASSERT_TRUE(SameBits(outR[i], cleanR[i])) << "the channels share nothing; frame " << i;
    if (i < r.frame)
    {
      ASSERT_TRUE(SameBits(outL[i], cleanL[i])) << i;
    }
    if (finite)
    {
      // Finite output must also stay below 10, so the recovery cannot leave a blown-up filter
      // state behind.
      ASSERT_LT(std::fabs(outL[i]), 10.0) << i;
    }
  }
}

// Frame 1000 + 129 = 1129 lies past the 1024-frame block edge, so the delay lines carry the value
// into the second block.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorRecovery,
    testing::Values(
        RecoveryRow{"NanDirect", std::numeric_limits<double>::quiet_NaN(), 0, 100, 101},
        RecoveryRow{"InfDirectAtChunkEnd", std::numeric_limits<double>::infinity(), 0, 63, 64},
        RecoveryRow{"InfDirectAtBlockEnd", std::numeric_limits<double>::infinity(), 0, 1023, 1024},
        RecoveryRow{"NanOversampled", std::numeric_limits<double>::quiet_NaN(), 2, 10, 139},
        RecoveryRow{"InfOversampledAcrossChunks", -std::numeric_limits<double>::infinity(), 2, 500, 629},
        RecoveryRow{"InfOversampledAcrossBlocks", -std::numeric_limits<double>::infinity(), 2, 1000, 1129}),
    test_names::RowName<RecoveryRow>);

// Oversample, Bypass and Drive stored from another thread while blocks run, at whatever readings
// the stores land: a smoke test for races (under ThreadSanitizer too). The roads themselves are
// checked bit for bit, reading by reading, in ChannelProcessorRoadTest.cpp.
TEST(ProcessorSettingsFromAnotherThread, KeepOutputFiniteAndLatencyWhole)
{
  constexpr int kFrames = 4096;
  const std::vector<double> inL = Noise(kFrames, 61), inR = Noise(kFrames, 62);
  std::vector<double> outL(kFrames), outR(kFrames);
  ChannelProcessor processor;
  FakeHost host;
  // The latency is fixed at 64 while the factor and bypass change underneath it. The only values
  // the host can receive are therefore 0 and 64.
  processor.mOversampleLatency.store(64);
  processor.ResetProcessing();
  std::atomic<bool> done{false};
  std::atomic<int> stores{0};
  std::thread switcher(
      [&]
      {
        for (int n = 0; !done.load(); ++n)
        {
          // Relaxed stores in a tight loop let the switches land at any reading inside the blocks,
          // not only between them.
          processor.mOversampleFactor.store(n % 3 == 0 ? 0 : kOversampleFactorOn, std::memory_order_relaxed);
          processor.mActive.store(n % 7 == 0 ? 0 : 1, std::memory_order_relaxed);
          processor.mDriveGain.store(n % 2 == 0 ? 1.0 : 8.0, std::memory_order_relaxed);
          stores.fetch_add(1);
        }
      });
  // The test waits for at least one store, so the blocks always run while the settings are
  // changing.
  while (stores.load() == 0)
    std::this_thread::yield();
  const double* inputs[2] = {inL.data(), inR.data()};
  double* outputs[2] = {outL.data(), outR.data()};
  for (int block = 0; block < 8; ++block)
  {
    processor.ProcessAudioBlock(host, inputs, outputs, kFrames);
    for (int i = 0; i < kFrames; ++i)
      ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i]) && std::fabs(outL[i]) < 10.0 &&
                  std::fabs(outR[i]) < 10.0)
          << "block " << block << ", frame " << i;
    EXPECT_TRUE(host.mReportedLatency == 0 || host.mReportedLatency == 64) << host.mReportedLatency;
  }
  // done is set only after the eight blocks, so the switcher keeps storing for the whole run and
  // is then joined before the test ends.
  done.store(true);
  switcher.join();
}

// Full-scale noise under the extreme settings at every sample rate stays finite and bounded.
class ProcessorAtRate : public testing::TestWithParam<double>
{
};

TEST_P(ProcessorAtRate, NoiseStaysBoundedUnderEverySetting)
{
  const double fs = GetParam();
  const std::vector<double> inL = Noise(1024, 41), inR = Noise(1024, 42);
  std::vector<double> outL(1024), outR(1024);
  const double* inputs[2] = {inL.data(), inR.data()};
  double* outputs[2] = {outL.data(), outR.data()};
  // The six nested choices give 64 extreme combinations at each rate. Each combination starts from
  // a new processor and host.
  for (double lowDb : {-15.0, 15.0})
    for (double highDb : {-15.0, 15.0})
      for (int presenceFreq : {0, 4})
        for (int presenceGain : {0, 4})
          for (double drive : {kMinDrive, kMaxDrive})
            for (int32_t oversample : {0, 2})
            {
              ChannelProcessor processor;
              FakeHost host;
              host.mSampleRateHz = fs;
              processor.mLowGainDb.store(lowDb);
              processor.mHighGainDb.store(highDb);
              processor.mPresenceFreqHz.store(kPresenceFreqsHz[presenceFreq]);
              processor.mPresenceGainDb.store(kPresenceGainsDb[presenceGain]);
              processor.mPresenceQ.store(kPresenceQs[presenceGain]);
              processor.mDriveGain.store(drive);
              processor.mOversampleFactor.store(oversample);
              processor.ResetProcessing();
              double peak = 0.0;
              // Four blocks of the same 1024 frames let the smoothers and filter states settle
              // before the peak bound applies.
              for (int block = 0; block < 4; ++block)
              {
                processor.ProcessAudioBlock(host, inputs, outputs, 1024);
                for (int i = 0; i < 1024; ++i)
                {
                  ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i]))
                      << fs << " Hz, low " << lowDb << ", high " << highDb << ", presence " << presenceFreq
                      << "/" << presenceGain << ", drive " << drive << ", oversample " << oversample;
                  peak = std::max({peak, std::fabs(outL[i]), std::fabs(outR[i])});
                }
              }
              ASSERT_LT(peak, 100.0) << fs << " Hz, low " << lowDb << ", high " << highDb << ", presence "
                                     << presenceFreq << "/" << presenceGain << ", drive " << drive
                                     << ", oversample " << oversample;
            }
}

INSTANTIATE_TEST_SUITE_P(Rates, ProcessorAtRate,
                         testing::Values(8000.0, 22050.0, 32000.0, 38200.0, 43000.0, 44100.0, 48000.0,
                                         96000.0, 192000.0),
                         [](const testing::TestParamInfo<double>& info)
                         { return std::to_string(static_cast<int>(info.param)) + "Hz"; });

TEST(ProcessorLowRate, ShelfAndLowpassCornersMoveOnlyWhereUnsound)
{
  struct Row
  {
    double fs;
    float lowpassCornerHz; // 0: moved down
    double shelfFraction;
  };
  // The 10 kHz shelf corner is kept as its fraction of the rate wherever that fraction stays below
  // 0.49. At 8 kHz, 10000/8000 would exceed it, so the corner is held at 0.49. The 19.1 kHz
  // lowpass corner is kept at 44.1 and 96 kHz. At the lower rates it is moved down to
  // HighestSoundCornerHz for q 0.7.
  const Row rows[] = {{8000.0, 0.0f, 0.49},
                      {22050.0, 0.0f, 10000.0 / 22050.0},
                      {43000.0, 0.0f, 10000.0 / 43000},
                      {44100.0, 19100.0f, 10000.0 / 44100.0},
                      {96000.0, 19100.0f, 10000.0 / 96000.0}};
  for (const Row& r : rows)
  {
    ChannelProcessor processor;
    FakeHost host;
    host.mSampleRateHz = r.fs;
    processor.ResetProcessing();
    const std::vector<double> in(4, 0.0);
    std::vector<double> out(4);
    const double* inputs[2] = {in.data(), in.data()};
    double* outputs[2] = {out.data(), out.data()};
    // A four-frame block is enough for the processor to design its filters for the host's rate.
    processor.ProcessAudioBlock(host, inputs, outputs, 4);
    EXPECT_EQ(processor.mHighShelfL.frequency, r.shelfFraction) << r.fs;
    MatchedLowpass expected{};
    const float corner = r.lowpassCornerHz > 0.0f
                             ? r.lowpassCornerHz
                             : HighestSoundCornerHz(19100.0f, 0.7f, static_cast<float>(r.fs));
    // Whichever corner is chosen, it must lie below Nyquist for that rate.
    EXPECT_LT(corner, static_cast<float>(r.fs) / 2) << r.fs;
    expected.Design(corner, 0.7f, static_cast<float>(r.fs));
    EXPECT_EQ(processor.mLowpassL.b0, expected.b0) << r.fs;
    EXPECT_EQ(processor.mLowpassR.a2, expected.a2) << r.fs;
  }
}
} // namespace
