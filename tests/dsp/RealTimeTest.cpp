// Real-time safety of the processing: no allocation, no lock and no exception in any block, counted
// by the tests' real-time guard.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <random>
#include <type_traits>
#include <vector>

#include "dsp/ChannelProcessor.h"
#include "tests/RealTimeGuard.h"
#include "tests/dsp/FakeHost.h"

namespace
{
// The processing entry points must be declared noexcept, so these fail to compile if either of
// them loses it.
static_assert(noexcept(std::declval<ChannelProcessor&>().ProcessAudioBlock(std::declval<ProcessingHost&>(),
                                                                           nullptr, nullptr, 0)));
static_assert(noexcept(std::declval<ChannelProcessor&>().ResetProcessing()));

TEST(RealTime, GuardSeesAllocationsAndLocks)
{
  // Volatile, so that the compiler cannot elide the pairs.
  static std::vector<int>* volatile vector;
  static void* volatile raw;
  std::mutex m;
  RealTimeGuard guard;
  vector = new std::vector<int>(100);
  delete vector;
  raw = std::malloc(16);
  std::free(raw);
  // Three allocations: the vector object, its buffer of 100 ints, and the malloc.
  EXPECT_EQ(guard.Allocations(), 3);
  m.lock();
  m.unlock();
  EXPECT_EQ(guard.Locks(), 1);
}

// One configuration: the host sample rate, the oversampling factor stored into mOversampleFactor,
// and the Active flag.
struct Case
{
  double sampleRateHz;
  int32_t oversample;
  int32_t active;
};

TEST(RealTime, BlocksOfEverySizeAllocateNothing)
{
  constexpr int kMaxFrames = 4096;
  std::vector<double> inL(kMaxFrames), inR(kMaxFrames), outL(kMaxFrames), outR(kMaxFrames);
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int i = 0; i < kMaxFrames; ++i)
  {
    inL[i] = dist(gen);
    inR[i] = dist(gen);
  }
  inL[700] = std::numeric_limits<double>::quiet_NaN(); // the mend runs too
  const double* inputs[2] = {inL.data(), inR.data()};
  double* outputs[2] = {outL.data(), outR.data()};
  // Covers oversampling off and at factor 2, an inactive case, and rates from 48 kHz down to 8
  // kHz.
  const Case cases[] = {{48000.0, 0, 1}, {48000.0, 2, 1}, {44100.0, 2, 0}, {32000.0, 2, 1}, {8000.0, 0, 1}};
  // Block sizes include empty, single-frame, odd, the full buffer and a negative count, and none
  // of them may allocate.
  const int32_t sizes[] = {0, 1, 3, 17, 511, 513, kMaxFrames, -1};

  // The processor is created before any guard exists, so its own allocation is not counted.
  auto* processor = new ChannelProcessor;
  FakeHost host;
  for (const Case& c : cases)
  {
    host.mSampleRateHz = c.sampleRateHz; // a new rate recomputes the low-pass corner on the audio thread
    processor->mOversampleFactor.store(c.oversample);
    processor->mOversampleLatency.store(c.oversample == 2 ? 64 : 0);
    processor->mActive.store(c.active);
    processor->mLowGainDb.store(c.active ? 15.0 : -3.0);
    // The guard starts after the settings are stored, so ResetProcessing and every block of this
    // case are counted.
    RealTimeGuard guard;
    processor->ResetProcessing();
    for (int32_t n : sizes)
      processor->ProcessAudioBlock(host, inputs, outputs, n);
    EXPECT_EQ(guard.Allocations(), 0) << c.sampleRateHz << " Hz, oversample " << c.oversample;
    EXPECT_EQ(guard.Locks(), 0) << c.sampleRateHz << " Hz, oversample " << c.oversample;
  }
  delete processor;
}
} // namespace
