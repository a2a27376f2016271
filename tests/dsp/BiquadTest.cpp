/*
 * Checks the biquad section against fixed values. The default record passes its input unchanged,
 * and each design type reaches its expected magnitude at named fractions of the sample rate, where
 * 0.0 is DC and 0.5 is Nyquist. Zero gain is flat and a cut is the exact inverse of a boost. An
 * unknown type stores its settings but keeps the old coefficients. A redesign keeps the running
 * state. The last two tests pin the update order: the output is a0 times the input plus z1, the
 * state is kept in double, and the value is rounded to float on the way in and out.
 */
#include "dsp/Biquad.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "tests/TestNames.h"
#include "tests/dsp/Response.h"

namespace
{
TEST(Biquad, DefaultRecordPassesItsInput)
{
  Biquad b;
  for (float x : {0.0f, 1.0f, -3.5f, 1e-40f, -1e30f, std::numeric_limits<float>::max()})
    EXPECT_EQ(b.Process(x), x);
  EXPECT_EQ(b.Process(-0.0f), 0.0f); // -0 * 1 + 0 is +0
  // The default quality factor is exactly the double 0.707, so designs made from a default record
  // start from that value.
  EXPECT_EQ(b.q, 0.707);
}

struct ResponseRow
{
  const char* name;
  int32_t type;
  double frequency;
  double q;
  double gainDb;
  double atFrequency; // fraction of the sample rate
  double expectedDb;  // -300 stands for a zero of the response
  double toleranceDb;
};

void PrintTo(const ResponseRow& r, std::ostream* os)
{
  *os << r.name << ": type " << r.type << ", frequency " << r.frequency << ", q " << r.q << ", gain "
      << r.gainDb << " dB, at " << r.atFrequency << ", expected " << r.expectedDb << " dB +- "
      << r.toleranceDb;
}

class BiquadResponse : public testing::TestWithParam<ResponseRow>
{
};

TEST_P(BiquadResponse, MatchesAtNamedFrequency)
{
  const ResponseRow& r = GetParam();
  const Biquad b(r.type, r.frequency, r.q, r.gainDb);
  const double magnitude = Magnitude(b, r.atFrequency);
  // A row marked -300 dB lies on a zero of the response, where the decibel value would head
  // towards minus infinity. Such a row checks the raw magnitude against 1e-7 instead, and its
  // tolerance field is not used.
  if (r.expectedDb <= -300.0)
    EXPECT_LT(magnitude, 1e-7);
  else
    EXPECT_NEAR(ToDb(magnitude), r.expectedDb, r.toleranceDb);
}

// Most rows design at 0.1 of the sample rate and read the response at DC, at that frequency or at
// Nyquist. A 1e-9 tolerance marks values the design fixes exactly. The looser rows (a shelf corner
// at 6.5 +- 0.1 dB, the -3.01 dB corners) read points between those exact ones.
INSTANTIATE_TEST_SUITE_P(
    Designs, BiquadResponse,
    testing::Values(ResponseRow{"PeakCentre", kPeak, 0.1, 0.707, 6.0, 0.1, 6.0, 1e-9},
                    ResponseRow{"PeakDc", kPeak, 0.1, 0.707, 6.0, 0.0, 0.0, 1e-9},
                    ResponseRow{"PeakNyquist", kPeak, 0.1, 0.707, 6.0, 0.5, 0.0, 1e-9},
                    ResponseRow{"PeakCutCentre", kPeak, 0.1, 0.707, -6.0, 0.1, -6.0, 1e-9},
                    ResponseRow{"LowShelfDc", kLowShelf, 0.1, 0.707, 6.0, 0.0, 6.0, 1e-9},
                    ResponseRow{"LowShelfCorner", kLowShelf, 0.1, 0.707, 6.0, 0.1, 6.5, 0.1},
                    ResponseRow{"LowShelfNyquist", kLowShelf, 0.1, 0.707, 6.0, 0.5, 0.0, 1e-9},
                    ResponseRow{"LowShelfCutDc", kLowShelf, 0.1, 0.707, -6.0, 0.0, -6.0, 1e-9},
                    ResponseRow{"HighShelfDc", kHighShelf, 0.1, 0.707, 6.0, 0.0, 0.0, 1e-9},
                    ResponseRow{"HighShelfNyquist", kHighShelf, 0.1, 0.707, 6.0, 0.5, 6.0, 1e-9},
                    ResponseRow{"HighShelfCutNyquist", kHighShelf, 0.1, 0.707, -6.0, 0.5, -6.0, 1e-9},
                    ResponseRow{"LowpassDc", kLowpass, 0.1, 0.707, 0.0, 0.0, 0.0, 1e-9},
                    ResponseRow{"LowpassCorner", kLowpass, 0.1, 0.707, 0.0, 0.1, -3.01, 0.01},
                    ResponseRow{"LowpassNyquist", kLowpass, 0.1, 0.707, 0.0, 0.5, -300.0, 0.0},
                    ResponseRow{"HighpassNyquist", kHighpass, 0.1, 0.707, 0.0, 0.5, 0.0, 1e-9},
                    ResponseRow{"HighpassCorner", kHighpass, 0.1, 0.707, 0.0, 0.1, -3.01, 0.01},
                    ResponseRow{"HighpassDc", kHighpass, 0.1, 0.707, 0.0, 0.0, -300.0, 0.0},
                    ResponseRow{"BandpassCentre", kBandpass, 0.1, 0.707, 0.0, 0.1, 0.0, 1e-9},
                    ResponseRow{"BandpassDc", kBandpass, 0.1, 0.707, 0.0, 0.0, -300.0, 0.0},
                    ResponseRow{"NotchCentre", kNotch, 0.1, 0.707, 0.0, 0.1, -300.0, 0.0},
                    ResponseRow{"NotchDc", kNotch, 0.1, 0.707, 0.0, 0.0, 0.0, 1e-9},
                    // The plug-in's own stages at 48 kHz.
                    ResponseRow{"HighPass1HzAt20Hz", kHighpass, 1.0 / 48000, 0.3, -0.5, 20.0 / 48000, -0.0978,
                                1e-3},
                    ResponseRow{"PresenceCentre", kPeak, 3000.0 / 48000, 0.7, 8.0, 3000.0 / 48000, 8.0, 1e-9},
                    ResponseRow{"ShelfNyquist", kHighShelf, 10000.0 / 48000, 0.3, 15.0, 0.5, 15.0, 1e-9}),
    [](const testing::TestParamInfo<ResponseRow>& info) { return std::string(info.param.name); });

TEST(Biquad, ZeroGainIsFlatAndCutMirrorsBoost)
{
  for (int32_t type : {kPeak, kLowShelf, kHighShelf})
  {
    const Biquad plus(type, 0.1, 0.707, 0.0);
    // A gain of -0.0 dB must design the same flat response as +0.0, to 1e-12 at every probed
    // frequency.
    const Biquad minus(type, 0.1, 0.707, -0.0);
    const Biquad boost(type, 0.05, 0.5, 9.0);
    const Biquad cut(type, 0.05, 0.5, -9.0);
    for (double f : {0.0, 0.01, 0.05, 0.1, 0.3, 0.5})
    {
      EXPECT_NEAR(Magnitude(plus, f), 1.0, 1e-12) << type << " " << f;
      EXPECT_NEAR(Magnitude(minus, f), 1.0, 1e-12) << type << " " << f;
      // At every probed frequency a 9 dB boost times a 9 dB cut gives 1 to within 1e-12, so each
      // cut design inverts the matching boost.
      EXPECT_NEAR(Magnitude(boost, f) * Magnitude(cut, f), 1.0, 1e-12) << type << " " << f;
    }
  }
}

TEST(Biquad, UnknownTypeKeepsCoefficientsButStoresSettings)
{
  for (int32_t type : {7, -1})
  {
    Biquad b(kPeak, 0.1, 0.707, 6.0);
    const Biquad before = b;
    // Types 7 and -1 are outside the known designs. SetAll still writes type, frequency, q and
    // gain, but all five coefficients keep the values of the earlier kPeak design.
    b.SetAll(type, 0.2, 0.5, 3.0);
    EXPECT_EQ(b.type, type);
    EXPECT_EQ(b.frequency, 0.2);
    EXPECT_EQ(b.q, 0.5);
    EXPECT_EQ(b.gainDb, 3.0);
    EXPECT_EQ(b.a0, before.a0);
    EXPECT_EQ(b.a1, before.a1);
    EXPECT_EQ(b.a2, before.a2);
    EXPECT_EQ(b.b1, before.b1);
    EXPECT_EQ(b.b2, before.b2);
  }
}

TEST(Biquad, ImpulseLeavesStateAndRedesignKeepsIt)
{
  Biquad b(kPeak, 0.05, 0.6, 4.0);
  // From zero state the first output is a0 times the impulse, rounded to float. The two state
  // checks pin the update: z1 becomes a1*x + z2 - b1*y, and z2 becomes a2*x - b2*y.
  EXPECT_EQ(b.Process(1.0f), static_cast<float>(b.a0));
  EXPECT_EQ(b.z1, b.a1 - b.a0 * b.b1);
  EXPECT_EQ(b.z2, b.a2 - b.a0 * b.b2);

  const double z1 = b.z1;
  const double z2 = b.z2;
  // A redesign, through SetAll or through the single setters below, recomputes the coefficients
  // but leaves z1 and z2 as they were. A live filter therefore keeps its history across a change
  // of settings.
  b.SetAll(kHighShelf, 0.2, 0.3, -6.0);
  EXPECT_EQ(b.z1, z1);
  EXPECT_EQ(b.z2, z2);
  b.SetGain(3.0);
  b.SetQ(0.4);
  b.SetFrequency(0.1);
  b.SetType(kLowShelf);
  EXPECT_EQ(b.z1, z1);
  EXPECT_EQ(b.z2, z2);
  // Setting gain, q, frequency and type one at a time, in this order, ends at the same
  // coefficients as constructing the filter directly with the final values.
  const Biquad fresh(kLowShelf, 0.1, 0.4, 3.0);
  EXPECT_EQ(b.a0, fresh.a0);
  EXPECT_EQ(b.b2, fresh.b2);
  // Next output: old state, new coefficients.
  EXPECT_EQ(b.Process(0.5f), static_cast<float>(0.5 * b.a0 + z1));
}

TEST(Biquad, ProcessConvertsToSinglePrecisionAtBothEnds)
{
  Biquad b(kLowpass, 0.1, 0.707, 0.0);
  // x is the float nearest 0.1, widened back to double. The expected values therefore use the
  // exact number Process works with after converting its input.
  const double x = static_cast<float>(0.1);
  const float y = b.Process(0.1f);
  EXPECT_EQ(y, static_cast<float>(x * b.a0));
  // The state keeps double precision.
  EXPECT_EQ(b.z1, (x * b.a1 + 0.0) - (x * b.a0) * b.b1);
}
} // namespace
