/*
 * Drives Tulvo through HostedInstance's AAX render road and holds its output, latency reports and
 * resets against a ChannelProcessor run directly on a FakeHost with the same settings. Signal
 * depends only on frame count, channel and start frame, so the reference and a repeated render see
 * identical samples. StereoRender makes fresh input on every Run and keeps the output for
 * checking, and ResetCountingTulvo records resets and blocks so a test can tell their order. The
 * last tests wrap single render calls in a RealTimeGuard to count allocations and locks on the
 * audio thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Params.h"
#include "core/Tulvo.h"
#include "tests/RealTimeGuard.h"
#include "tests/core/TestHost.h"
#include "tests/dsp/FakeHost.h"

namespace
{

constexpr double kRateHz = 44100.0;

// The platform side of a ChannelProcessor driven directly, as the reference for the render road.
FakeHost DirectHost()
{
  FakeHost host;
  host.mSampleRateHz = kRateHz;
  return host;
}

// A deterministic test signal: two sines and a little pseudo-random noise, per channel.
std::vector<float> Signal(int32_t nFrames, int32_t channel, int32_t startFrame = 0)
{
  std::vector<float> samples(static_cast<size_t>(nFrames));
  // The seed differs per channel and start frame, so blocks are reproducible but their noise does
  // not continue from one block to the next.
  uint32_t noise = 12345u + uint32_t(channel) * 777u + uint32_t(startFrame) * 31u;
  for (int32_t i = 0; i < nFrames; ++i)
  {
    const double t = double(startFrame + i) / kRateHz;
    // Linear congruential step, wrapping modulo 2^32.
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits scaled to [0, 1), centred, then scaled to noise in [-0.01, 0.01).
    const double n = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.02;
    // Channel 0 carries 220 Hz and channel 1 carries 330 Hz, each over a 5000 Hz tone.
    samples[size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * (220.0 + 110.0 * channel) * t) +
                               0.2 * std::sin(2.0 * M_PI * 5000.0 * t) + n);
  }
  return samples;
}

// Counts the resets and records them in order with the processed blocks.
class ResetCountingTulvo : public Tulvo
{
public:
  explicit ResetCountingTulvo(const iplug::CreationInfo& info) : Tulvo(info) {}
  void ResetProcessing() noexcept override
  {
    ++mResets;
    // -1 marks a reset as the latest event; ProcessAudioBlock overwrites it with its frame count.
    mLastEvent = -1;
    Tulvo::ResetProcessing();
  }
  void ProcessAudioBlock(const double* const* inputs, double* const* outputs,
                         int32_t nFrames) noexcept override
  {
    ++mBlocks;
    mLastEvent = nFrames;
    Tulvo::ProcessAudioBlock(inputs, outputs, nFrames);
  }
  int32_t mResets = 0;
  int32_t mBlocks = 0;
  int32_t mLastEvent = 0;
};

class StereoRender
{
public:
  // Inputs are filled on each Run; outputs are sized once here, which fixes the block length.
  explicit StereoRender(int32_t nFrames) : mIn(2), mOut(2, std::vector<float>(size_t(nFrames))) {}
  template <typename Plugin>
  void Run(HostedInstance<Plugin>& host, int32_t startFrame, bool masterBypass = false)
  {
    const int32_t nFrames = int32_t(mOut[0].size());
    for (int32_t c = 0; c < 2; ++c)
      mIn[size_t(c)] = Signal(nFrames, c, startFrame);
    host.Render({mIn[0].data(), mIn[1].data()}, {mOut[0].data(), mOut[1].data()}, nFrames, masterBypass);
  }
  std::vector<std::vector<float>> mIn;
  std::vector<std::vector<float>> mOut;
};

// Renders six blocks of 512 frames through the instance's render road and the same input through
// the reference directly; the outputs must be identical.
void ExpectSameOutputAsDirect(HostedInstance<Tulvo>& host, ChannelProcessor& reference, FakeHost& direct)
{
  const int32_t nFrames = 512;
  StereoRender render(nFrames);
  // The reference works on doubles, so the float input is widened and its output narrowed before
  // the exact comparison.
  std::vector<double> inL(nFrames), inR(nFrames), outL(nFrames), outR(nFrames);
  for (int32_t block = 0; block < 6; ++block)
  {
    render.Run(host, block * nFrames);
    for (int32_t i = 0; i < nFrames; ++i)
    {
      inL[size_t(i)] = render.mIn[0][size_t(i)];
      inR[size_t(i)] = render.mIn[1][size_t(i)];
    }
    const double* ins[] = {inL.data(), inR.data()};
    double* outs[] = {outL.data(), outR.data()};
    // The reference keeps its state across the six blocks, as the instance does.
    reference.ProcessAudioBlock(direct, ins, outs, nFrames);
    for (int32_t i = 0; i < nFrames; ++i)
    {
      ASSERT_EQ(render.mOut[0][size_t(i)], float(outL[size_t(i)])) << "block " << block << " frame " << i;
      ASSERT_EQ(render.mOut[1][size_t(i)], float(outR[size_t(i)])) << "block " << block << " frame " << i;
    }
  }
}

TEST(TulvoRender, OutputEqualsTheProcessingDrivenDirectly)
{
  HostedInstance<Tulvo> host(kRateHz);
  host.SetHostValue("1", 0.8);   // 9 dB
  host.SetHostValue("2", 0.3);   // -6 dB
  host.SetHostValue("3", 0.5);   // 1400 Hz
  host.SetHostValue("4", 0.75);  // 6 dB, Q 0.5
  host.SetHostValue("5", 0.625); // 6 dB
  host.SetHostValue("7", 1.0);   // oversampling

  // As the instance: reset at initialisation, before the values arrive.
  FakeHost direct = DirectHost();
  auto reference = std::make_unique<ChannelProcessor>();
  reference->ResetProcessing();
  reference->mLowGainDb = 9.0;
  reference->mHighGainDb = -6.0;
  reference->mPresenceFreqHz = 1400.0;
  reference->mPresenceGainDb = 6.0;
  reference->mPresenceQ = 0.5;
  // 6 dB as a linear gain, 10^(6/20) ≈ 1.995.
  reference->mDriveGain = std::pow(10.0, 6.0 / 20.0);
  reference->mOversampleFactor = 2;
  // Oversampling by 2 brings 64 frames of latency.
  reference->mOversampleLatency = 64;

  ExpectSameOutputAsDirect(host, *reference, direct);
  EXPECT_EQ(direct.mReportedLatency, 64);
  EXPECT_EQ(host->ReportedLatency(), 64);
}

TEST(TulvoRender, BeforeAnyParameterChangeTheStartSettingsApply)
{
  HostedInstance<Tulvo> host(kRateHz);
  FakeHost direct = DirectHost();
  auto reference = std::make_unique<ChannelProcessor>();
  reference->ResetProcessing();
  reference->mLowGainDb = 0.0;
  reference->mHighGainDb = 0.0;
  reference->mPresenceFreqHz = 700.0;
  reference->mPresenceGainDb = 0.0;
  // Start settings: presence at 700 Hz with Q 0.1, unit drive gain, no oversampling, processing
  // active.
  reference->mPresenceQ = 0.1;
  reference->mDriveGain = 1.0;
  reference->mOversampleFactor = 0;
  reference->mOversampleLatency = 0;
  reference->mActive = 1;
  ExpectSameOutputAsDirect(host, *reference, direct);
  EXPECT_EQ(host->ReportedLatency(), 0);
}

TEST(TulvoRender, LatencyFollowsOversampleAndBypass)
{
  HostedInstance<Tulvo> host(kRateHz);
  StereoRender render(256);
  render.Run(host, 0);
  // Latency stays 0, so nothing is reported to the controller.
  EXPECT_EQ(host->ReportedLatency(), 0);
  EXPECT_EQ(host.mController.mLatencyReports.load(), 0);

  host.SetHostValue("7", 1.0);
  render.Run(host, 256);
  EXPECT_EQ(host->ReportedLatency(), 64);
  EXPECT_EQ(host.mController.mLatency.load(), 64);
  // Each change of latency makes one report, at the end of the block that causes it.
  EXPECT_EQ(host.mController.mLatencyReports.load(), 1);

  host.SetHostValue("6", 1.0);
  render.Run(host, 512);
  EXPECT_EQ(host->ReportedLatency(), 0);
  EXPECT_EQ(host.mController.mLatency.load(), 0);
  // While bypassed, each connected output is an exact copy of its input.
  EXPECT_EQ(render.mOut, render.mIn);

  host.SetHostValue("6", 0.0);
  render.Run(host, 768);
  EXPECT_EQ(host->ReportedLatency(), 64);
  // The third report: 0 to 64, 64 to 0, then back to 64.
  EXPECT_EQ(host.mController.mLatencyReports.load(), 3);
}

TEST(TulvoRender, MasterBypassDelaysTheInputByTheReportedLatency)
{
  // With latency 0 master bypass passes the input straight through; with 64 it delays it by 64
  // frames, and in this sequence, where latency first became 64 in the preceding block, the first
  // 64 bypassed frames are zero.
  for (const bool oversample : {false, true})
  {
    HostedInstance<ResetCountingTulvo> host(kRateHz);
    host.SetHostValue("7", oversample ? 1.0 : 0.0);
    StereoRender render(100);
    render.Run(host, 0);
    const int32_t latency = host->ReportedLatency();
    EXPECT_EQ(latency, oversample ? 64 : 0);
    const int32_t blocksBefore = host->mBlocks;

    std::vector<std::vector<float>> allIn(2), allOut(2);
    for (int32_t block = 0; block < 4; ++block)
    {
      render.Run(host, 100 + block * 100, true);
      for (int32_t c = 0; c < 2; ++c)
      {
        allIn[size_t(c)].insert(allIn[size_t(c)].end(), render.mIn[size_t(c)].begin(),
                                render.mIn[size_t(c)].end());
        allOut[size_t(c)].insert(allOut[size_t(c)].end(), render.mOut[size_t(c)].begin(),
                                 render.mOut[size_t(c)].end());
      }
    }
    EXPECT_EQ(host->mBlocks, blocksBefore) << "the processing is not called under master bypass";
    for (int32_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < allOut[0].size(); ++i)
      {
        // Frame i of the joined output holds input frame i - latency; before that comes silence.
        const float expected = int32_t(i) < latency ? 0.0f : allIn[size_t(c)][i - size_t(latency)];
        ASSERT_EQ(allOut[size_t(c)][i], expected)
            << "latency " << latency << " channel " << c << " frame " << i;
      }
  }
}

// Each master bypass that starts after processed blocks begins with the input of the last
// reported latency ago, from the processed blocks, not with that of an earlier bypass.
TEST(TulvoRender, MasterBypassAfterProcessingPassesTheInputOfTheLatencyAgo)
{
  HostedInstance<Tulvo> host(kRateHz);
  host.SetHostValue("7", 1.0);
  StereoRender render(100);
  render.Run(host, 0); // reports 64 at its end
  ASSERT_EQ(host->ReportedLatency(), 64);
  int32_t start = 100;
  for (int32_t round = 0; round < 2; ++round)
  {
    render.Run(host, start);
    const std::vector<std::vector<float>> processedIn = render.mIn;
    render.Run(host, start + 100, true);
    for (int32_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < 100; ++i)
      {
        // The first 64 outputs are the last 64 frames of the processed block (frames 36 to 99 of
        // 100), then the current input 64 frames late.
        const float expected = i < 64 ? processedIn[size_t(c)][36 + i] : render.mIn[size_t(c)][i - 64];
        ASSERT_EQ(render.mOut[size_t(c)][i], expected)
            << "round " << round << " channel " << c << " frame " << i;
      }
    start += 200;
  }
}

TEST(TulvoRender, ALongerBlockResetsOnceInTheSameRenderCall)
{
  HostedInstance<ResetCountingTulvo> host(kRateHz);
  // Initialisation has already reset once.
  EXPECT_EQ(host->mResets, 1) << "initialisation resets";
  StereoRender block512(512), block1024(1024), block600(600);
  block512.Run(host, 0);
  block512.Run(host, 512);
  EXPECT_EQ(host->mResets, 1);
  // The first block longer than any before raises the block size and resets once; equal or shorter
  // blocks after it do not.
  block1024.Run(host, 1024);
  EXPECT_EQ(host->mResets, 2);
  EXPECT_EQ(host->mLastEvent, 1024) << "the reset comes before the block it was made for";
  EXPECT_EQ(host->BlockSize(), 1024);
  block1024.Run(host, 2048);
  block600.Run(host, 3072);
  block512.Run(host, 3672);
  EXPECT_EQ(host->mResets, 2);
}

TEST(TulvoRender, BlocksLongerThanTheBuffersAreRenderedInPieces)
{
  HostedInstance<ResetCountingTulvo> host(kRateHz);
  host.SetHostValue("6", 1.0); // bypassed: outputs copy inputs exactly
  // Twice the buffer length plus 100 frames is rendered as three processed blocks with one reset
  // beyond initialisation's; bypass makes the joined output an exact copy.
  const int32_t nFrames = iplug::IPlugAAX::kMaxBlockFrames * 2 + 100;
  StereoRender render(nFrames);
  render.Run(host, 0);
  EXPECT_EQ(host->mResets, 2);
  EXPECT_EQ(host->mBlocks, 3);
  EXPECT_EQ(render.mOut, render.mIn);
}

TEST(TulvoRender, MonoOutputEqualsTheFirstChannelOfStereoWithSilentSecondInput)
{
  HostedInstance<Tulvo> mono(kRateHz);
  HostedInstance<Tulvo> stereo(kRateHz);
  for (auto* host : {&mono, &stereo})
  {
    // Low gain 15 dB, drive -24 + 0.75 × 48 = 12 dB, oversampling on.
    host->SetHostValue("1", 1.0);
    host->SetHostValue("5", 0.75);
    host->SetHostValue("7", 1.0);
  }
  const int32_t nFrames = 512;
  const std::vector<float> silence(nFrames, 0.0f);
  std::vector<float> monoOut(nFrames), stereoL(nFrames), stereoR(nFrames);
  for (int32_t block = 0; block < 3; ++block)
  {
    const std::vector<float> in = Signal(nFrames, 0, block * nFrames);
    mono.Render({in.data()}, {monoOut.data()}, nFrames);
    stereo.Render({in.data(), silence.data()}, {stereoL.data(), stereoR.data()}, nFrames);
    ASSERT_EQ(monoOut, stereoL) << "block " << block;
  }
  EXPECT_EQ(mono->CountConnectedChannels(iplug::kOutput), 1);
  EXPECT_EQ(stereo->CountConnectedChannels(iplug::kOutput), 2);
  EXPECT_EQ(mono->ReportedLatency(), 64);
}

TEST(TulvoRender, MonoBypassWritesOnlyTheConnectedOutput)
{
  HostedInstance<Tulvo> host(kRateHz);
  host.SetHostValue("6", 1.0);
  const std::vector<float> in = Signal(64, 0);
  // Prefilled with 9 so an unwritten sample would show.
  std::vector<float> out(64, 9.0f);
  host.Render({in.data()}, {out.data()}, 64);
  EXPECT_EQ(out, in);
}

TEST(TulvoRender, AllInstancesOfOneCallAreRendered)
{
  HostedInstance<ResetCountingTulvo> first(kRateHz), second(kRateHz);
  const std::vector<float> in = Signal(32, 0);
  std::vector<float> outA(32), outB(32);
  // Each render info carries its own instance through its private data.
  iplug::AAX_SIPlugPrivateData dataA{&*first}, dataB{&*second};
  const float* ins[] = {in.data()};
  float* outsA[] = {outA.data()};
  float* outsB[] = {outB.data()};
  iplug::AAX_SIPlugRenderInfo a{ins, outsA, 1, 1, 32, &dataA, 0};
  iplug::AAX_SIPlugRenderInfo b{ins, outsB, 1, 1, 32, &dataB, 0};
  iplug::AAX_SIPlugRenderInfo* const instances[] = {&a, &b};
  // Both are rendered by one call; fresh instances given the same input must give identical
  // outputs.
  iplug::RenderAllInstances(instances, instances + 2);
  EXPECT_EQ(first->mBlocks, 1);
  EXPECT_EQ(second->mBlocks, 1);
  EXPECT_EQ(outA, outB);
}

TEST(RealTimeGuard, CountsAllocationsAndLocksOfItsThread)
{
  std::mutex mutex;
  int64_t allocations = 0, locks = 0;
  {
    RealTimeGuard guard;
    // A direct call of the allocation function, which the compiler may not elide.
    void* block = ::operator new(16);
    ::operator delete(block);
    {
      std::lock_guard<std::mutex> lock(mutex);
    }
    allocations = guard.Allocations();
    locks = guard.Locks();
  }
  // Freeing and unlocking add nothing to the counts.
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(locks, 1);
}

TEST(TulvoRender, TheAudioThreadNeitherAllocatesNorLocks)
{
  HostedInstance<Tulvo> host(kRateHz);
  StereoRender r256(256), r1024(1024), rLong(iplug::IPlugAAX::kMaxBlockFrames + 10);
  r256.Run(host, 0); // warm up outside the guard
  // The signal is prepared outside the guard; it measures the render alone.
  const auto renderOnly = [&](StereoRender& r, bool masterBypass)
  {
    const int32_t n = int32_t(r.mOut[0].size());
    r.mIn[0] = Signal(n, 0);
    r.mIn[1] = Signal(n, 1);
    // The guard starts after the signal is made and lives until the counts are read.
    RealTimeGuard guard;
    host.Render({r.mIn[0].data(), r.mIn[1].data()}, {r.mOut[0].data(), r.mOut[1].data()}, n, masterBypass);
    return std::make_pair(guard.Allocations(), guard.Locks());
  };
  const std::pair<int64_t, int64_t> none{0, 0};
  EXPECT_EQ(renderOnly(r256, false), none);
  host.SetHostValue("7", 1.0);
  EXPECT_EQ(renderOnly(r256, false), none) << "latency report";
  EXPECT_EQ(renderOnly(r256, true), none) << "master bypass with latency 64";
  EXPECT_EQ(renderOnly(r1024, false), none) << "block growth and reset";
  host.SetHostValue("6", 1.0);
  EXPECT_EQ(renderOnly(r1024, false), none) << "bypass and latency 0";
  EXPECT_EQ(renderOnly(rLong, false), none) << "a block longer than the buffers";
  // Bypass leaves no latency.
  EXPECT_EQ(host->ReportedLatency(), 0);
}

} // namespace
