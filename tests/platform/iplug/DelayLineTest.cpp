/*
 * Checks NChanDelayLine: each channel's output equals its input shifted by the set delay, with
 * zeros before the delayed signal arrives, across block sizes that do not divide the delay evenly.
 * The delay is clamped to 0 through kMaxDelaySamples, and processing works when input and output
 * share one buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/iplug/IPlugDelayLine.h"

namespace
{

using iplug::NChanDelayLine;

// Ramp input 1, 2, 3, ... on channel 0 and its negation on channel 1, run in blocks of blockSize.
void ExpectDelayedRamp(int32_t delay, int32_t blockSize)
{
  NChanDelayLine line(2);
  line.SetDelay(delay);
  const int32_t total = 300;
  const size_t n0 = size_t(blockSize);
  std::vector<double> in0(n0), in1(n0), out0(n0), out1(n0);
  int32_t n = 0;
  for (int32_t start = 0; start < total; start += blockSize)
  {
    for (int32_t i = 0; i < blockSize; ++i)
    {
      in0[size_t(i)] = double(start + i + 1);
      in1[size_t(i)] = -double(start + i + 1);
    }
    const double* ins[] = {in0.data(), in1.data()};
    double* outs[] = {out0.data(), out1.data()};
    line.Process(ins, outs, 2, blockSize);
    for (int32_t i = 0; i < blockSize; ++i, ++n)
    {
      // Frame n should carry the input of frame n - delay, which is n - delay + 1 because the ramp
      // starts at 1. With delay 64, frame 64 gives 1.
      const double expected = n < delay ? 0.0 : double(n - delay + 1);
      ASSERT_EQ(out0[size_t(i)], expected) << "delay " << delay << " frame " << n;
      ASSERT_EQ(out1[size_t(i)], -expected) << "delay " << delay << " frame " << n;
    }
  }
}

TEST(NChanDelayLine, DelaysEveryChannelByExactlyTheDelay)
{
  // Blocks of 7 and 100 put block edges inside the delay, so history must carry across calls.
  for (int32_t delay : {0, 1, 64, 127})
    for (int32_t blockSize : {1, 7, 64, 100})
      ExpectDelayedRamp(delay, blockSize);
}

TEST(NChanDelayLine, DelayIsHeldWithinItsStorage)
{
  NChanDelayLine line(1);
  line.SetDelay(-5);
  EXPECT_EQ(line.Delay(), 0);
  line.SetDelay(NChanDelayLine::kMaxDelaySamples + 100);
  EXPECT_EQ(line.Delay(), NChanDelayLine::kMaxDelaySamples);
}

TEST(NChanDelayLine, InPlaceProcessingDelays)
{
  NChanDelayLine line(1);
  line.SetDelay(2);
  double buffer[5] = {1, 2, 3, 4, 5};
  double* channels[] = {buffer};
  // Passing the same pointers as input and output checks that the line reads a frame before
  // overwriting it.
  line.Process(channels, channels, 1, 5);
  const double expected[5] = {0, 0, 1, 2, 3};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(buffer[i], expected[i]);
}

} // namespace
