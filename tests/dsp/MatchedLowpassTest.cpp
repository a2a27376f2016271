/*
 * Checks the matched lowpass biquad against worked values. Design turns a corner, Q and sample
 * rate into b0, b1, b2, a1 and a2; Process runs one float sample through them, keeping two past
 * inputs and outputs; Reset clears only that history. Magnitude reads the response at a frequency
 * in cycles per sample, so DC is 0 and half the rate is 0.5. HighestSoundCornerHz is held to
 * IsSoundMatchedLowpass: it keeps a corner that test accepts, else returns the largest float
 * corner it still accepts.
 */
#include "dsp/MatchedLowpass.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "tests/TestNames.h"
#include "tests/dsp/Response.h"

namespace
{
// 19100 Hz is exactly half of the 38200 Hz rate in the corner rows, and above half of the lower
// rates.
constexpr float kCornerHz = 19100.0f;
constexpr float kQ = 0.7f;

// The design's prewarped frequency, recovered from the denominator: with A0 = Ws^2 + tp + 1,
// (1 + a1 + a2) A0 = 4 Ws^2 and (1 - a1 + a2) A0 = 4.
double OmegaS(const MatchedLowpass& lp)
{
  // For the 48000 Hz row, (1 + 0.21940 - 0.00081) / (1 - 0.21940 - 0.00081) = 1.21859 / 0.77979 =
  // 1.56273, whose root is 1.25009.
  return std::sqrt((1.0 + lp.a1 + lp.a2) / (1.0 - lp.a1 + lp.a2));
}

// g1 is the expected gain at half the sample rate and omegaS the value OmegaS must recover from a1
// and a2.
struct DesignRow
{
  float sampleRateHz;
  double g1;
  double omegaS;
  double b0, b1, b2, a1, a2;
};

void PrintTo(const DesignRow& r, std::ostream* os)
{
  *os << r.sampleRateHz << " Hz: g1 " << r.g1 << ", omegaS " << r.omegaS << ", b0 " << r.b0 << ", b1 " << r.b1
      << ", b2 " << r.b2 << ", a1 " << r.a1 << ", a2 " << r.a2;
}

class MatchedLowpassDesign : public testing::TestWithParam<DesignRow>
{
};

TEST_P(MatchedLowpassDesign, CoefficientsAndGainsAtDcAndNyquist)
{
  const DesignRow& r = GetParam();
  MatchedLowpass lp{};
  lp.Design(kCornerHz, kQ, r.sampleRateHz);
  EXPECT_NEAR(lp.b0, r.b0, 1e-5);
  EXPECT_NEAR(lp.b1, r.b1, 1e-5);
  EXPECT_NEAR(lp.b2, r.b2, 1e-6);
  EXPECT_NEAR(lp.a1, r.a1, 1e-5);
  EXPECT_NEAR(lp.a2, r.a2, 1e-5);
  EXPECT_NEAR(Magnitude(lp, 0.0), 1.0, 1e-6);
  EXPECT_NEAR(Magnitude(lp, 0.5), r.g1, 1e-5);
  EXPECT_NEAR(OmegaS(lp), r.omegaS, 1e-5); // the plain branch's wc / 2
}

INSTANTIATE_TEST_SUITE_P(
    Rates, MatchedLowpassDesign,
    testing::Values(DesignRow{48000.0f, 0.53019, 1.25009, 0.83434, 0.40258, -0.018324, 0.21940, -0.00081},
                    DesignRow{96000.0f, 0.15590, 0.62505, 0.47387, 0.19351, -0.023383, -0.50219, 0.14619}),
    [](const testing::TestParamInfo<DesignRow>& info)
    { return test_names::Number(info.param.sampleRateHz) + "Hz"; });

TEST(MatchedLowpass, SettlesToDcAndToNyquistGain)
{
  MatchedLowpass lp{};
  lp.Design(kCornerHz, kQ, 48000.0f);
  lp.Reset();
  float y = 0.0f;
  // Two hundred samples settle both inputs: the constant comes out unchanged and the alternating
  // one at the 48000 Hz row's Nyquist gain.
  for (int i = 0; i < 200; ++i)
    y = lp.Process(0.25f);
  EXPECT_NEAR(y, 0.25f, 1e-6);
  lp.Reset();
  for (int i = 0; i < 200; ++i)
    y = lp.Process(i % 2 ? -1.0f : 1.0f);
  EXPECT_NEAR(std::fabs(y), 0.53019, 1e-4);
}

struct FlushRow
{
  float input;
  float expected;
};

void PrintTo(const FlushRow& r, std::ostream* os)
{
  *os << "input " << r.input << ", expected " << r.expected;
}

class MatchedLowpassFlush : public testing::TestWithParam<FlushRow>
{
};

TEST_P(MatchedLowpassFlush, TinyResultsBecomePositiveZero)
{
  // Value-initialization zeroes every coefficient and all history, so with b0 set the only term
  // left is b0 times the input.
  MatchedLowpass lp{};
  lp.b0 = 1.0f; // pass-through: the result is the input
  const float y = lp.Process(GetParam().input);
  EXPECT_EQ(y, GetParam().expected);
  EXPECT_EQ(std::signbit(y), std::signbit(GetParam().expected));
  // The stored output is the flushed value, while x1 keeps the input as given.
  EXPECT_EQ(lp.y1, y);
  EXPECT_EQ(lp.x1, GetParam().input);
}

// Magnitudes up to 2^-126, the smallest normal float, become +0 whatever their sign; 1.2e-38, just
// above it, keeps its value and sign, and infinity is not flushed.
INSTANTIATE_TEST_SUITE_P(Cases, MatchedLowpassFlush,
                         testing::Values(FlushRow{1e-39f, 0.0f}, FlushRow{-1e-39f, 0.0f},
                                         FlushRow{0x1p-126f, 0.0f}, FlushRow{-0x1p-126f, 0.0f},
                                         FlushRow{1.2e-38f, 1.2e-38f}, FlushRow{-1.2e-38f, -1.2e-38f},
                                         FlushRow{INFINITY, INFINITY}),
                         [](const testing::TestParamInfo<FlushRow>& info)
                         { return test_names::Number(info.param.input); });

TEST(MatchedLowpass, ResetAndRedesignTouchOnlyWhatTheyOwn)
{
  MatchedLowpass lp{};
  lp.Design(kCornerHz, kQ, 96000.0f);
  lp.Process(0.5f);
  lp.Process(-0.25f);
  // The copy shows that redesigning at another rate leaves all four history values untouched.
  const MatchedLowpass before = lp;
  lp.Design(kCornerHz, kQ, 48000.0f);
  EXPECT_EQ(lp.x1, before.x1);
  EXPECT_EQ(lp.x2, before.x2);
  EXPECT_EQ(lp.y1, before.y1);
  EXPECT_EQ(lp.y2, before.y2);
  const float b0 = lp.b0;
  lp.Reset();
  EXPECT_EQ(lp.x1, 0.0f);
  EXPECT_EQ(lp.y2, 0.0f);
  // With the history cleared, the first output for a unit input is b0 alone.
  EXPECT_EQ(lp.Process(1.0f), b0);
}

TEST(MatchedLowpass, ResonantBranchIsAStableLowpass)
{
  MatchedLowpass lp{};
  lp.Design(5000.0f, 2.0f, 48000.0f);
  EXPECT_NEAR(Magnitude(lp, 0.0), 1.0, 1e-5);
  EXPECT_GT(Magnitude(lp, 5000.0 / 48000), 1.5); // resonant peak near the corner
  // A biquad's poles need |a2| below 1; this checks that condition at Q = 2.
  EXPECT_LT(std::fabs(lp.a2), 1.0f);
  // The prototype's gain at half the sample rate, 1 / sqrt((1 - (pi/wc)^2)^2 + (pi/(Q wc))^2).
  EXPECT_NEAR(Magnitude(lp, 0.5), 0.045105, 1e-5);
  // tan(wc sqrt(1 - 1/(2Q)^2) / 2), unscaled: 1 - 1/(2Q^2) under the root would give 0.316048, the
  // plain branch's wc / 2 0.327249.
  EXPECT_NEAR(OmegaS(lp), 0.327906, 1e-5);
}

// The corner that the processing uses at a sample rate: unchanged where the design is sound, else
// the highest sound one.
struct CornerRow
{
  float sampleRateHz;
  bool plainDesignSound;
};

void PrintTo(const CornerRow& r, std::ostream* os)
{
  *os << r.sampleRateHz << " Hz, plain design " << (r.plainDesignSound ? "sound" : "unsound");
}

class MatchedLowpassCorner : public testing::TestWithParam<CornerRow>
{
};

TEST_P(MatchedLowpassCorner, HighestSoundCorner)
{
  const float fs = GetParam().sampleRateHz;
  EXPECT_EQ(IsSoundMatchedLowpass(kCornerHz, kQ, fs), GetParam().plainDesignSound);
  const float corner = HighestSoundCornerHz(kCornerHz, kQ, fs);
  if (GetParam().plainDesignSound)
  {
    EXPECT_EQ(corner, kCornerHz);
    return;
  }
  // A replaced corner must lie between a sixteenth and half of the rate, pass the soundness test
  // and fail it one float step higher.
  ASSERT_GT(corner, fs / 16);
  EXPECT_LT(corner, 0.5f * fs);
  EXPECT_TRUE(IsSoundMatchedLowpass(corner, kQ, fs));
  EXPECT_FALSE(IsSoundMatchedLowpass(std::nextafter(corner, INFINITY), kQ, fs));
  MatchedLowpass lp{};
  lp.Design(corner, kQ, fs);
  EXPECT_NEAR(Magnitude(lp, 0.0), 1.0, 1e-5);
  EXPECT_LT(Magnitude(lp, 0.5), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, MatchedLowpassCorner,
                         testing::Values(CornerRow{8000.0f, false}, CornerRow{22050.0f, false},
                                         CornerRow{32000.0f, false}, CornerRow{38200.0f, false},
                                         CornerRow{43000.0f, false}, CornerRow{44100.0f, true},
                                         CornerRow{48000.0f, true}, CornerRow{96000.0f, true},
                                         CornerRow{192000.0f, true}),
                         [](const testing::TestParamInfo<CornerRow>& info)
                         { return test_names::Number(info.param.sampleRateHz) + "Hz"; });

TEST(MatchedLowpass, NoSoundCornerWhenTheRateIsMeaningless)
{
  // A NaN, zero or negative rate has no sound corner and gives 0.
  EXPECT_EQ(HighestSoundCornerHz(kCornerHz, kQ, NAN), 0.0f);
  EXPECT_EQ(HighestSoundCornerHz(kCornerHz, kQ, 0.0f), 0.0f);
  EXPECT_EQ(HighestSoundCornerHz(kCornerHz, kQ, -48000.0f), 0.0f);
}
} // namespace
