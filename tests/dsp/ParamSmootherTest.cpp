/*
 * Checks the one-pole smoother's coefficients, its glide and its handling of signed zero,
 * subnormals and infinity against exact expected values. SetSampleRate sets the pole a and b = 1 −
 * a while keeping the state z, Step moves z toward its target, and SnapTo sets z directly.
 */
#include "dsp/ParamSmoother.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/TestNames.h"
#include <cmath>

namespace
{
TEST(ParamSmoother, StartValues)
{
  const ParamSmoother s;
  EXPECT_EQ(s.a, 0.9741597847140443);
  EXPECT_EQ(s.b, 0.025840215285955703);
  EXPECT_EQ(s.z, 0.0);
}

struct RateRow
{
  double sampleRateHz;
  double a;
};

void PrintTo(const RateRow& r, std::ostream* os)
{
  *os << r.sampleRateHz << " Hz, a " << r.a;
}

class ParamSmootherRate : public testing::TestWithParam<RateRow>
{
};

TEST_P(ParamSmootherRate, Pole)
{
  ParamSmoother s;
  // A state other than zero shows that SetSampleRate leaves z alone.
  s.z = 2.5;
  s.SetSampleRate(GetParam().sampleRateHz);
  EXPECT_EQ(s.a, GetParam().a);
  EXPECT_EQ(s.b, 1.0 - GetParam().a);
  EXPECT_EQ(s.z, 2.5);
}

INSTANTIATE_TEST_SUITE_P(Rates, ParamSmootherRate,
                         testing::Values(RateRow{44100.0, 0.8672084907890448},
                                         RateRow{48000.0, 0.8773057690983457},
                                         RateRow{96000.0, 0.9366460212365959}),
                         [](const testing::TestParamInfo<RateRow>& info)
                         { return test_names::Number(info.param.sampleRateHz) + "Hz"; });

TEST(ParamSmoother, GlideAt48kHz)
{
  ParamSmoother s;
  s.SetSampleRate(48000.0);
  // From z = 0 each step gives a·z + b·15: 15 × 0.12269 ≈ 1.8404, then 0.87731 × 1.8404 + 1.8404 ≈
  // 3.4550.
  EXPECT_EQ(s.Step(15.0), 1.8404134635248148);
  EXPECT_EQ(s.Step(15.0), 3.455018812601403);
  EXPECT_EQ(s.Step(15.0), 4.871521400163342);
  EXPECT_EQ(s.Step(15.0), 6.114227292174165);
}

TEST(ParamSmoother, FourStepsShrinkTheDistanceLessAtHigherRates)
{
  for (auto [rate, remaining] : {std::pair{48000.0, 0.592}, std::pair{96000.0, 0.770}})
  {
    ParamSmoother s;
    s.SetSampleRate(rate);
    for (int i = 0; i < 4; ++i)
      s.Step(1.0);
    // After four steps toward 1 the remaining gap is a⁴: 0.87731⁴ ≈ 0.592 at 48 kHz, and 0.93665⁴
    // ≈ 0.770 at 96 kHz.
    EXPECT_NEAR(1.0 - s.z, remaining, 1e-3) << rate;
  }
}

TEST(ParamSmoother, DecayEndsAtPositiveZeroWithoutSubnormals)
{
  ParamSmoother s;
  s.SetSampleRate(48000.0);
  s.SnapTo(-3.0);
  int steps = 0;
  // The cap on steps keeps a decay that never reaches zero from looping forever.
  while (s.z != 0.0 && steps < 100000)
  {
    s.Step(0.0);
    ++steps;
    EXPECT_NE(std::fpclassify(s.z), FP_SUBNORMAL);
  }
  EXPECT_EQ(s.z, 0.0);
  EXPECT_FALSE(std::signbit(s.z));
  EXPECT_LT(steps, 100000);
}

TEST(ParamSmoother, NegativeZeroBecomesPositiveAndSnapDoesNotFlush)
{
  ParamSmoother s;
  s.SnapTo(-0.0);
  EXPECT_TRUE(std::signbit(s.z));
  const double y = s.Step(-0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_FALSE(std::signbit(y));

  const double subnormal = 1e-310;
  s.SnapTo(subnormal);
  EXPECT_EQ(s.z, subnormal);
  // SnapTo kept the subnormal, yet one step from it already gives exactly zero.
  EXPECT_EQ(s.Step(0.0), 0.0);
  s.SnapTo(INFINITY);
  EXPECT_EQ(s.Step(0.0), INFINITY);
}
} // namespace
