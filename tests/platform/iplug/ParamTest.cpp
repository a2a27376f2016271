/*
 * Checks IParam's value rule for integer and double parameters: integers are stepped with halves
 * rounded away from zero, values are clamped to the range, and NaN is ignored. It also checks the
 * normalised mapping, what the initialisers set, text cutting, display formatting with and without
 * display texts, and the test hook that makes one initialisation call throw std::bad_alloc.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "platform/iplug/IPlugParameter.h"
#include "tests/TestNames.h"

namespace
{

using iplug::IParam;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

IParam& IntParam(IParam& p, int32_t def, int32_t lo, int32_t hi)
{
  p.InitIntParam("Int", def, lo, hi);
  return p;
}

struct ValueCase
{
  double input;
  double expected;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
  *os << c.input;
}

class IntValueRuleTest : public ::testing::TestWithParam<ValueCase>
{
};

// An integer parameter 0..4 starting at 1: stepped to whole numbers (halves away from zero), then
// clamped.
TEST_P(IntValueRuleTest, SnapsAndClamps)
{
  IParam p;
  IntParam(p, 1, 0, 4);
  p.Set(GetParam().input);
  EXPECT_EQ(p.ParamValue(), GetParam().expected) << GetParam().input;
}

// 2.5, 1.5 and 0.5 round up, while 2.49 and -0.4 round toward zero. 7 and both infinities clamp to
// 4 or 0, and NaN leaves the default 1.
INSTANTIATE_TEST_SUITE_P(Values, IntValueRuleTest,
                         ::testing::Values(ValueCase{2.5, 3.0}, ValueCase{2.49, 2.0}, ValueCase{1.5, 2.0},
                                           ValueCase{0.5, 1.0}, ValueCase{-0.4, 0.0}, ValueCase{-3.0, 0.0},
                                           ValueCase{7.0, 4.0}, ValueCase{kInf, 4.0}, ValueCase{-kInf, 0.0},
                                           ValueCase{kNaN, 1.0}),
                         [](const auto& info) { return "From" + test_names::Number(info.param.input); });

TEST(IParamValueRule, NegativeHalvesRoundAwayFromZero)
{
  IParam p;
  IntParam(p, 0, -10, 10);
  p.Set(-2.5);
  EXPECT_EQ(p.ParamValue(), -3.0);
}

TEST(IParamValueRule, DoubleParamIsNotSteppedOnlyClamped)
{
  IParam p;
  p.InitDoubleParam("Drive", 0.0, -24.0, 24.0, 0.1, "dB");
  p.Set(1.234);
  EXPECT_EQ(p.ParamValue(), 1.234);
  p.Set(30.0);
  EXPECT_EQ(p.ParamValue(), 24.0);
  p.Set(-30.0);
  EXPECT_EQ(p.ParamValue(), -24.0);
}

TEST(IParamValueRule, NotANumberKeepsThePreviousValueOnEveryRoad)
{
  IParam p;
  p.InitDoubleParam("Drive", 0.0, -24.0, 24.0, 0.1, "dB");
  p.Set(6.0);
  p.Set(kNaN);
  EXPECT_EQ(p.ParamValue(), 6.0);
  p.SetNormalized(kNaN);
  EXPECT_EQ(p.ParamValue(), 6.0);
}

TEST(IParamValueRule, NormalisedValuesFollowTheLinearShape)
{
  IParam p;
  IntParam(p, 5, 0, 10);
  p.SetNormalized(0.5);
  EXPECT_EQ(p.ParamValue(), 5.0);
  // 0.04 of the 0..10 range is 0.4, which steps to 0. 0.96 gives 9.6, which steps to 10.
  p.SetNormalized(0.04);
  EXPECT_EQ(p.ParamValue(), 0.0);
  p.SetNormalized(0.96);
  EXPECT_EQ(p.ParamValue(), 10.0);
  // 1.5 clamps to 10, so reading it back as normalised gives 1. The default 5 maps to 0.5.
  p.SetNormalized(1.5);
  EXPECT_EQ(p.ParamValue(), 10.0);
  EXPECT_DOUBLE_EQ(p.GetNormalized(), 1.0);
  EXPECT_DOUBLE_EQ(p.GetDefaultNormalized(), 0.5);
}

TEST(IParamInit, IntegerInitialiserSetsKindStepFlagsAndDefault)
{
  IParam p;
  p.InitIntParam("Low Gain", 5, 0, 10, "", IParam::kFlagCannotAutomate, "");
  EXPECT_EQ(p.Type(), IParam::kTypeInt);
  EXPECT_EQ(p.GetStep(), 1.0);
  // The integer initialiser adds the stepped flag to the flags it is given.
  EXPECT_EQ(p.GetFlags(), IParam::kFlagCannotAutomate | IParam::kFlagStepped);
  EXPECT_FALSE(p.GetCanAutomate());
  EXPECT_EQ(p.GetUnitCode(), IParam::kUnitCodeGeneric);
  EXPECT_EQ(p.ParamValue(), 5.0);
  EXPECT_EQ(p.GetDisplayPrecision(), 0);
}

TEST(IParamInit, MaximumIsAtLeastMinimumPlusStep)
{
  IParam p;
  // With minimum and maximum both 3, the maximum becomes 3 + step 1 = 4.
  IntParam(p, 3, 3, 3);
  EXPECT_EQ(p.GetMax(), 4.0);
}

TEST(IParamInit, DefaultFollowsTheValueRule)
{
  IParam p;
  IntParam(p, 12, 0, 10);
  EXPECT_EQ(p.ParamValue(), 10.0);
}

TEST(IParamInit, DisplayPrecisionIsTheDecimalsOfTheStepAtMostSix)
{
  // The precision is the number of decimals in the step, so 0.25 gives 2, and it is capped at 6
  // for 1e-9.
  const std::pair<double, int32_t> cases[] = {{1.0, 0}, {0.5, 1}, {0.1, 1}, {0.25, 2}, {0.001, 3}, {1e-9, 6}};
  for (const auto& [step, precision] : cases)
  {
    IParam p;
    p.InitDoubleParam("x", 0.0, 0.0, 10.0, step);
    EXPECT_EQ(p.GetDisplayPrecision(), precision) << step;
  }
}

TEST(IParamInit, LongTextsAreCutAndNeverOverrun)
{
  const std::string longText(200, 'x');
  IParam p;
  p.InitDoubleParam(longText.c_str(), 0.0, 0.0, 1.0, 0.1, longText.c_str(), 0, longText.c_str());
  p.AddDisplayText(0.0, longText.c_str());
  const std::string cut(IParam::kMaxTextLength, 'x');
  EXPECT_EQ(p.GetName(), cut);
  EXPECT_EQ(p.GetLabel(), cut);
  EXPECT_EQ(p.GetGroup(), cut);
  EXPECT_EQ(p.GetDisplayTextAtIdx(0), cut);
  // A text of exactly the limit is kept whole.
  IParam q;
  q.InitDoubleParam(cut.c_str(), 0.0, 0.0, 1.0, 0.1);
  EXPECT_EQ(q.GetName(), cut);
}

struct FormatCase
{
  double value;
  const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
  *os << c.value;
}

class FormatWithTextsTest : public ::testing::TestWithParam<FormatCase>
{
};

// An integer parameter 0..4 labelled "dB", with texts for 0 and 2 and an empty text for 3.
TEST_P(FormatWithTextsTest, TextNumberAndLabel)
{
  IParam p;
  p.InitIntParam("x", 0, 0, 4, "dB");
  p.AddDisplayText(0.0, "zero");
  p.AddDisplayText(2.0, "two");
  p.AddDisplayText(2.0, "second two");
  p.AddDisplayText(3.0, "");
  p.Set(GetParam().value);
  EXPECT_EQ(p.FormatValueWithLabel(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatWithTextsTest,
                         ::testing::Values(FormatCase{0.0, "zero"}, FormatCase{2.0, "two"},
                                           FormatCase{1.0, "1 dB"}, FormatCase{3.0, "3 dB"},
                                           FormatCase{4.0, "4 dB"}),
                         [](const auto& info) { return test_names::Identifier(info.param.expected); });

class FormatDoubleTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatDoubleTest, OneDecimalThenLabel)
{
  IParam p;
  p.InitDoubleParam("Drive", 0.0, -24.0, 24.0, 0.1, "dB");
  p.Set(GetParam().value);
  EXPECT_EQ(p.FormatValueWithLabel(), GetParam().expected);
}

// -0.04 rounds to zero at one decimal and prints without a sign, while -0.06 prints as -0.1.
INSTANTIATE_TEST_SUITE_P(Values, FormatDoubleTest,
                         ::testing::Values(FormatCase{0.0, "0.0 dB"}, FormatCase{3.0, "3.0 dB"},
                                           FormatCase{1.234, "1.2 dB"}, FormatCase{-24.0, "-24.0 dB"},
                                           FormatCase{24.0, "24.0 dB"}, FormatCase{-0.0, "0.0 dB"},
                                           FormatCase{-0.04, "0.0 dB"}, FormatCase{-0.06, "-0.1 dB"}),
                         [](const auto& info) { return "Of" + test_names::Number(info.param.value); });

TEST(IParamFormat, PrecisionZeroRoundsToTheNearestWholeNumber)
{
  IParam p;
  p.InitDoubleParam("x", 0.0, -10.0, 10.0, 1.0);
  // With step 1 the precision is 0, and halves round away from zero.
  const std::pair<double, const char*> cases[] = {{2.5, "3"}, {-2.5, "-3"}, {2.4, "2"}, {-0.3, "0"}};
  for (const auto& [value, text] : cases)
    EXPECT_EQ(p.FormatNumber(value), text) << value;
}

TEST(IParamFaultSeam, FailsTheChosenInitialisationCallOnce)
{
  IParam p;
  // The next initialisation call, InitIntParam, succeeds, and the one after it throws. The repeat
  // then succeeds, and the count of 1 shows that the failed call added no text.
  iplug::testing::FailParamInitAfter(1);
  p.InitIntParam("x", 0, 0, 1);
  EXPECT_THROW(p.AddDisplayText(0.0, "a"), std::bad_alloc);
  EXPECT_NO_THROW(p.AddDisplayText(0.0, "a"));
  EXPECT_EQ(p.NDisplayTexts(), 1);
}

} // namespace
