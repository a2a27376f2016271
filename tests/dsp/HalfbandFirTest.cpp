#include "dsp/HalfbandFir.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/TestNames.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
HalfbandFir FreshFir()
{
  HalfbandFir fir;
  fir.offset = 1e-15;
  fir.Reset();
  return fir;
}

double Tap(int k)
{
  return kHalfbandCoefficients[k <= 64 ? k : 128 - k];
}

// Zero-phase gain at f cycles per sample of the running rate.
double ZeroPhaseGain(double f)
{
  double h = Tap(64);
  for (int k = 0; k < 64; ++k)
    h += 2.0 * Tap(k) * std::cos(2.0 * M_PI * f * (64 - k));
  return h;
}

TEST(HalfbandFir, ImpulseGivesTheTaps)
{
  HalfbandFir fir = FreshFir();
  for (int n = 0; n < 129; ++n)
  {
    const double y = fir.Process(n == 0 ? 1.0 : 0.0);
    EXPECT_NEAR(y, Tap(n), 2e-15) << n;
  }
  EXPECT_NEAR(Tap(64), 0.5, 0.0);
  for (int n = 0; n < 10; ++n)
    EXPECT_LT(std::fabs(fir.Process(0.0)), 1.1e-15);
}

struct GainRow
{
  double f;
  double expected;
  double tolerance;
};

void PrintTo(const GainRow& r, std::ostream* os)
{
  *os << "f " << r.f << ", expected " << r.expected << " +- " << r.tolerance;
}

class HalfbandGain : public testing::TestWithParam<GainRow>
{
};

TEST_P(HalfbandGain, AtNamedFrequency)
{
  EXPECT_NEAR(ZeroPhaseGain(GetParam().f), GetParam().expected, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, HalfbandGain,
    testing::Values(GainRow{0.0, 0.999994, 1e-12}, GainRow{0.25, 0.5, 1e-15}, GainRow{0.5, 0.000006, 1e-12},
                    GainRow{0.2335, std::pow(10.0, -0.1 / 20), 2e-4},
                    GainRow{0.2457, std::pow(10.0, -3.0 / 20), 2e-3}, GainRow{0.1, 1.0, 1.6e-5},
                    GainRow{0.3, 0.0, 8.5e-6}, GainRow{0.28, 0.0, 1.55e-5}),
    [](const testing::TestParamInfo<GainRow>& info) { return test_names::Number(info.param.f, "F"); });

TEST(HalfbandFir, ZeroInputCarriesOnlyTheOffset)
{
  HalfbandFir fir = FreshFir();
  for (int n = 0; n < 140; ++n)
  {
    const double y = fir.Process(0.0);
    if (n == 0)
    {
      EXPECT_EQ(y, 1e-15);
    }
    if (n < 129)
      EXPECT_NEAR(y, n % 2 ? -1e-15 : 1e-15, 2.6e-16) << n;
    else
      EXPECT_NEAR(y, -0.999994 * fir.offset, 1e-30) << n;
  }
  EXPECT_EQ(fir.offset, 1e-15); // even number of calls
  fir.Process(0.0);
  EXPECT_EQ(fir.offset, -1e-15);
}

TEST(HalfbandFir, SettlesAtDcQuarterRateAndNyquist)
{
  struct Row
  {
    double (*signal)(int);
    double amplitude;
  };
  const Row rows[] = {{[](int) { return 1.0; }, 0.999994},
                      {[](int n) { return std::cos(M_PI * n / 2); }, 0.5},
                      {[](int n) { return n % 2 ? -1.0 : 1.0; }, 0.000006}};
  for (const Row& row : rows)
  {
    HalfbandFir fir = FreshFir();
    double peak = 0.0;
    for (int n = 0; n < 400; ++n)
    {
      const double y = fir.Process(row.signal(n));
      if (n >= 200) peak = std::max(peak, std::fabs(y));
    }
    EXPECT_NEAR(peak, row.amplitude, 1e-9);
  }
}

TEST(HalfbandFir, ResetClearsHistoryButKeepsTheOffsetSign)
{
  HalfbandFir fir = FreshFir();
  for (int n = 0; n < 37; ++n)
    fir.Process(0.3 * n);
  const double offset = fir.offset;
  fir.Reset();
  EXPECT_EQ(fir.offset, offset);
  const double y = fir.Process(0.0);
  EXPECT_EQ(fir.offset, -offset);
  EXPECT_EQ(y, -fir.offset);
}

TEST(HalfbandFir, NonFiniteInputSpoilsExactly129Outputs)
{
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
  {
    HalfbandFir fir = FreshFir();
    for (int n = 0; n < 10; ++n)
      fir.Process(0.1);
    int nonFinite = 0;
    EXPECT_FALSE(std::isfinite(fir.Process(bad)));
    ++nonFinite;
    for (int n = 0; n < 200; ++n)
      if (!std::isfinite(fir.Process(0.1)))
      {
        EXPECT_EQ(nonFinite, n + 1) << "non-finite outputs must be consecutive";
        ++nonFinite;
      }
    EXPECT_EQ(nonFinite, 129);
  }
}
} // namespace

// The filter written out plainly: a delay line shifted by one place per call, newest first.
struct ShiftingFir
{
  double offset = 1e-15;
  double line[kHalfbandTaps] = {};

  double Process(double input)
  {
    offset = -offset;
    for (int i = kHalfbandTaps - 1; i > 0; --i)
      line[i] = line[i - 1];
    line[0] = input + offset;
    double acc = (line[0] + line[128]) * kHalfbandCoefficients[0];
    for (int k = 1; k < 64; ++k)
      acc = acc + (line[k] + line[128 - k]) * kHalfbandCoefficients[k];
    return (acc + line[64] * kHalfbandCoefficients[64]) - offset;
  }
};

// The same bits, or both NaN (the payload of a NaN is not part of the output's meaning).
bool SameOutput(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Every road through the filter gives the plain filter's bits, across many slides of the window:
// single calls, looked-ahead zero-stuffed calls made current in part, and sums of kept windows, with
// their zero taps left out where the windows are finite. Silence makes exact zeros (stored offsets
// cancelling) and their signs; infinities and NaNs must come out where the plain filter has them.
TEST(HalfbandFir, EveryRoadMatchesTheShiftingLineBitForBit)
{
  HalfbandFir fir = FreshFir();
  ShiftingFir plain;
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  const auto input = [&](int round, int n)
  {
    if (round == 20 && n == 3) return std::numeric_limits<double>::infinity();
    if (round == 41 && n == 1) return std::numeric_limits<double>::quiet_NaN();
    return round % 3 == 0 ? (n % 2 ? 1e-15 : -1e-15) : dist(gen);
  };
  double ahead[2 * 64];
  for (int round = 0; round < 90; ++round)
  {
    for (int n = 0; n < round % 5; ++n)
    {
      const double x = n % 2 ? 0.0 : input(round, n);
      ASSERT_TRUE(SameOutput(fir.Process(x), plain.Process(x))) << round;
    }
    const int frames = 1 + round % 64;
    double inputs[64];
    for (int i = 0; i < frames; ++i)
      inputs[i] = input(round, i);
    fir.LookAheadZeroStuffed(inputs, frames, ahead);
    const int used = round % 4 == 0 ? 2 * frames : (round * 7) % (2 * frames + 1);
    for (int m = 0; m < used; ++m)
      ASSERT_TRUE(SameOutput(ahead[m], plain.Process(m % 2 ? 0.0 : inputs[m / 2]))) << round << " call " << m;
    fir.Advance(used);
    EXPECT_EQ(fir.offset, plain.offset);
    // A kept window: its sum minus that call's offset is the call's output.
    const double x = input(round, 0);
    const double expected = plain.Process(x);
    fir.Push(x);
    ASSERT_TRUE(SameOutput(HalfbandFir::Sum(&fir.delayLine[fir.newest]) - fir.offset, expected)) << round;
  }
  // Long zero-stuffed runs, all calls made current: the history holds the stuffed pattern.
  for (int run = 0; run < 12; ++run)
  {
    const int frames = run % 3 == 0 ? 64 : 13 + run;
    double inputs[64];
    for (int i = 0; i < frames; ++i)
      inputs[i] = run == 7 && i == 5 ? std::numeric_limits<double>::infinity() : input(run % 2 ? 3 : 1, i);
    fir.LookAheadZeroStuffed(inputs, frames, ahead);
    for (int m = 0; m < 2 * frames; ++m)
      ASSERT_TRUE(SameOutput(ahead[m], plain.Process(m % 2 ? 0.0 : inputs[m / 2])))
          << "run " << run << " call " << m;
    fir.Advance(2 * frames);
  }
  // Kept windows summed one by one, and those of every other call side by side without zero taps.
  for (bool silence : {false, true})
  {
    const double* windows[12];
    double expected[12], offsets[12];
    int count = 0;
    while (count < 12 && !fir.Full())
    {
      const double x = silence ? (count % 2 ? 1e-15 : -1e-15) : dist(gen);
      expected[count] = plain.Process(x);
      fir.Push(x);
      windows[count] = &fir.delayLine[fir.newest];
      offsets[count++] = fir.offset;
    }
    ASSERT_GE(count, 9);
    const bool finite = HalfbandFir::AllFinite(windows[0] - 128, windows[count - 1] + 1);
    EXPECT_TRUE(finite);
    for (int j = 0; j < count; ++j)
      EXPECT_TRUE(SameOutput(HalfbandFir::Sum(windows[j]) - offsets[j], expected[j])) << j;
    // The windows of every other call, de-interleaved.
    double everySecond[6];
    HalfbandFir::EverySecondSums(windows[0], (count + 1) / 2, everySecond);
    for (int j = 0; 2 * j < count; ++j)
      EXPECT_TRUE(SameOutput(everySecond[j] - offsets[2 * j], expected[2 * j])) << j;
  }
}

// Values whose zero-tap products could tell the roads apart: signed zeros, inputs that cancel the
// stored offset to an exact zero, subnormals, and finite values so large that a pair of them sums
// to an infinity (whose product with a zero tap is NaN in the plain filter).
struct SpecialRow
{
  std::string name;
  double values[4];
};

void PrintTo(const SpecialRow& r, std::ostream* os)
{
  *os << r.name;
}

class HalfbandSpecialValues : public testing::TestWithParam<SpecialRow>
{
};

// The batch roads against the plain filter, bit for bit: zero-stuffed look-ahead (its history
// becomes zero-stuffed after the first run), and the kept sums of every other call, one by one and
// de-interleaved, as the down-sampler forms them.
TEST_P(HalfbandSpecialValues, BatchRoadsMatchTheShiftingLine)
{
  const SpecialRow& row = GetParam();
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  int n = 0;
  const auto next = [&] { return n++ % 3 == 2 ? dist(gen) : row.values[(n * 5) % 4]; };

  HalfbandFir up = FreshFir();
  ShiftingFir plainUp;
  double inputs[64], ahead[128];
  for (int run = 0; run < 6; ++run)
  {
    const int frames = run % 2 ? 64 : 37;
    for (int i = 0; i < frames; ++i)
      inputs[i] = run == 1 ? row.values[i % 4] : next();
    up.LookAheadZeroStuffed(inputs, frames, ahead);
    for (int m = 0; m < 2 * frames; ++m)
      ASSERT_TRUE(SameOutput(ahead[m], plainUp.Process(m % 2 ? 0.0 : inputs[m / 2])))
          << "run " << run << " call " << m << ": " << ahead[m];
    up.Advance(2 * frames);
  }

  HalfbandFir down = FreshFir();
  ShiftingFir plainDown;
  for (int round = 0; round < 8; ++round)
  {
    const double* windows[24];
    double expected[24], offsets[24];
    int count = 0;
    while (count < 24 && !down.Full())
    {
      const double x = round % 2 ? row.values[count % 4] : next();
      expected[count] = plainDown.Process(x);
      down.Push(x);
      windows[count] = &down.delayLine[down.newest];
      offsets[count++] = down.offset;
    }
    const bool finite = HalfbandFir::AllFinite(windows[0] - 128, windows[count - 1] + 1);
    for (int j = 0; j < count; ++j)
      ASSERT_TRUE(SameOutput(HalfbandFir::Sum(windows[j]) - offsets[j], expected[j]))
          << "round " << round << " window " << j;
    if (finite)
    {
      double everySecond[12];
      HalfbandFir::EverySecondSums(windows[0], (count + 1) / 2, everySecond);
      for (int j = 0; 2 * j < count; ++j)
        ASSERT_TRUE(SameOutput(everySecond[j] - offsets[2 * j], expected[2 * j])) << "round " << round;
    }
    if (down.Full()) down.Push(0.0), plainDown.Process(0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, HalfbandSpecialValues,
                         testing::Values(SpecialRow{"SignedZeros", {0.0, -0.0, -0.0, 0.0}},
                                         SpecialRow{"StoredExactZeros", {1e-15, -1e-15, 0.0, -1e-15}},
                                         SpecialRow{"Subnormals", {4.9e-324, -4.9e-324, 2.2e-310, -0.0}},
                                         SpecialRow{"PairsSumToInfinity", {1e308, 1.7e308, -1.7e308, 1e308}}),
                         test_names::RowName<SpecialRow>);
