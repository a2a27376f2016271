/*
 * Checks Tulvo's seven parameters from three sides: the framework's parameter objects, the host's
 * AAX view, and the state chunk. The parameter objects cover names, types, ranges, display texts
 * and the order in which SetUpParams builds them. The host view covers ids "1" to "7" plus master
 * bypass, normalised values and host strings. The state tests cover serialising, unserialising
 * through the hook, and the base class's own save, load and compare. SpyTulvo snapshots every
 * value at each OnParamChange, so a test sees what the hook observed; each test builds its own
 * instance, so no state is shared.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/Params.h"
#include "core/Tulvo.h"
#include "tests/core/TestHost.h"
#include "tests/TestNames.h"

namespace
{

// Records every hook call with the seven parameter values seen at that moment.
class SpyTulvo : public Tulvo
{
public:
  explicit SpyTulvo(const iplug::CreationInfo& info) : Tulvo(info) {}
  void OnParamChange(int32_t paramIdx) override
  {
    // The snapshot is taken before the base hook runs, so it shows the values the hook starts
    // from, not anything the hook itself changes.
    Call call{paramIdx, {}};
    for (int32_t i = 0; i < kParamCount; ++i)
      call.values[size_t(i)] = ParamAt(i)->ParamValue();
    mCalls.push_back(call);
    Tulvo::OnParamChange(paramIdx);
  }
  // One hook call: the index it was made for and every parameter's value at that moment, in index
  // order.
  struct Call
  {
    int32_t index;
    std::array<double, kParamCount> values;
  };
  // Kept in call order; tests compare its size with kParamCount to count hook calls.
  std::vector<Call> mCalls;
};

// The text the parameter's own formatting produces, e.g. "-15dB" for low gain at 0, used here as
// the editor's view.
std::string EditorText(Tulvo& plug, int32_t paramIdx)
{
  return plug.ParamAt(paramIdx)->FormatValueWithLabel();
}

// The string the host view gives for an id; a failing call adds a test failure but still returns
// whatever the zeroed 32-byte buffer holds.
std::string HostText(Tulvo& plug, const char* parameterId)
{
  char text[32] = {};
  EXPECT_EQ(plug.GetParameterValueString(parameterId, text, sizeof(text)), AAX_SUCCESS);
  return text;
}

// Stepped parameters are int-typed with step 1 and a range from 0, so value k can show the k-th
// display text; drive is the only double, with one decimal and a dB label.
TEST(TulvoParamSet, NamesKindsAndRanges)
{
  Tulvo plug(iplug::CreationInfo{});
  struct Row
  {
    const char* name;
    iplug::IParam::EParamType type;
    double minimum, maximum, step;
    int32_t flags, precision;
    const char* label;
  };
  const Row rows[kParamCount] = {
      {"Low Gain", iplug::IParam::kTypeInt, 0, 10, 1, 2, 0, ""},
      {"High Gain", iplug::IParam::kTypeInt, 0, 10, 1, 2, 0, ""},
      {"Presence Frequency", iplug::IParam::kTypeInt, 0, 4, 1, 2, 0, ""},
      {"Presence Gain", iplug::IParam::kTypeInt, 0, 4, 1, 2, 0, ""},
      {"Drive", iplug::IParam::kTypeDouble, -24, 24, 0.1, 0, 1, "dB"},
      {"Bypass", iplug::IParam::kTypeInt, 0, 1, 1, 2, 0, ""},
      {"Oversample", iplug::IParam::kTypeInt, 0, 1, 1, 2, 0, ""},
  };
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    const iplug::IParam& p = *plug.ParamAt(i);
    EXPECT_STREQ(p.GetName(), rows[i].name);
    EXPECT_EQ(p.Type(), rows[i].type) << i;
    EXPECT_EQ(p.GetMin(), rows[i].minimum) << i;
    EXPECT_EQ(p.GetMax(), rows[i].maximum) << i;
    EXPECT_EQ(p.GetStep(), rows[i].step) << i;
    EXPECT_EQ(p.GetFlags(), rows[i].flags) << i;
    EXPECT_EQ(p.GetDisplayPrecision(), rows[i].precision) << i;
    EXPECT_STREQ(p.GetLabel(), rows[i].label);
    EXPECT_STREQ(p.GetGroup(), "");
    EXPECT_EQ(p.GetUnitCode(), 21);
  }
  // Drive and bypass show their number, not a text; the next test checks the texts of the others.
  EXPECT_EQ(plug.ParamAt(kDrive)->NDisplayTexts(), 0);
  EXPECT_EQ(plug.ParamAt(kBypass)->NDisplayTexts(), 0);
  // One past the last index has no parameter.
  EXPECT_EQ(plug.ParamAt(kParamCount), nullptr);
}

// Display text k belongs to value k, so the texts must be listed from the lowest value upward; for
// the gains 0 maps to -15dB and each step adds 3 dB, so 7 gives 6dB.
TEST(TulvoParamSet, DisplayTextsInAscendingOrderOfValue)
{
  Tulvo plug(iplug::CreationInfo{});
  const std::vector<std::string> gain = {"-15dB", "-12dB", "-9dB", "-6dB", "-3dB", "0dB",
                                         "3dB",   "6dB",   "9dB",  "12dB", "15dB"};
  const std::vector<std::string> expected[kParamCount] = {gain,
                                                          gain,
                                                          {"0.7kHz", "1kHz", "1.4kHz", "2kHz", "3kHz"},
                                                          {"0dB", "2dB", "4dB", "6dB", "8dB"},
                                                          {},
                                                          {},
                                                          {"OS - OFF", "OS - ON"}};
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    const iplug::IParam& p = *plug.ParamAt(i);
    ASSERT_EQ(p.NDisplayTexts(), int32_t(expected[i].size())) << i;
    for (int32_t k = 0; k < p.NDisplayTexts(); ++k)
    {
      // Seeded with -1 so a call that leaves the out-value untouched fails the check against k.
      double value = -1.0;
      EXPECT_EQ(p.GetDisplayTextAtIdx(k, &value), expected[i][size_t(k)]) << i;
      EXPECT_EQ(value, double(k)) << i;
    }
  }
}

// A failure injected after a number of successful initialisation calls shows how far the set-up
// got: the parameters are initialised in the order low gain, high gain, presence frequency,
// presence gain, bypass, oversample, drive, each with its texts before the next one starts.
TEST(TulvoParamSet, SetUpOrder)
{
  const int32_t order[kParamCount] = {kLowGain, kHighGain,   kPresenceFreq, kPresenceGain,
                                      kBypass,  kOversample, kDrive};
  // Indexed by parameter, not by position in order: oversample has two texts, drive and bypass
  // none.
  const int32_t textCounts[kParamCount] = {11, 11, 5, 5, 0, 0, 2};
  struct Row
  {
    int32_t successfulCalls;
    int32_t initialised; // parameters of `order` that got their name, from the first on
    int32_t textsOfLast; // display texts of the last of them
  };
  // Each naming and each display text is one initialisation call, so the full set-up takes 41: 12
  // for each gain, 6 for each presence parameter, 1 for bypass, 3 for oversample and 1 for drive.
  // For example 30 calls cover both gains (24) and presence frequency's name and 5 texts (6); -1
  // lets every call succeed.
  const Row rows[] = {{0, 0, 0},  {1, 1, 0},  {12, 1, 11}, {13, 2, 0}, {30, 3, 5},
                      {36, 4, 5}, {37, 5, 0}, {38, 6, 0},  {40, 6, 2}, {-1, 7, 0}};
  for (const Row& row : rows)
  {
    iplug::IEditorDelegate delegate(kParamCount);
    // The injected failure surfaces as std::bad_alloc, caught below so the partly built delegate
    // can be inspected.
    iplug::testing::FailParamInitAfter(row.successfulCalls);
    try
    {
      SetUpParams(delegate);
    }
    catch (const std::bad_alloc&)
    {
    }
    // Switched off before any check, so the next row and later tests start with no failure
    // pending.
    iplug::testing::FailParamInitAfter(-1);
    for (int32_t n = 0; n < kParamCount; ++n)
    {
      const iplug::IParam& p = *delegate.ParamAt(order[n]);
      // A parameter counts as initialised once its name is non-empty.
      EXPECT_EQ(p.GetName()[0] != '\0', n < row.initialised) << row.successfulCalls << " " << n;
      // Parameters before the last initialised one have all their texts, the last has only the
      // count the row gives, and later ones have none.
      const int32_t texts = n + 1 < row.initialised    ? textCounts[order[n]]
                            : n + 1 == row.initialised ? row.textsOfLast
                                                       : 0;
      EXPECT_EQ(p.NDisplayTexts(), texts) << row.successfulCalls << " " << n;
    }
  }
}

// A parameter index, a value to set and the editor text expected for it.
struct TextCase
{
  int32_t index;
  double value;
  const char* editor;
};

// Lets gtest print a failing case readably instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
  *os << "index " << c.index << " value " << c.value;
}

class TulvoEditorTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TulvoEditorTextTest, ShowsTheDisplayTextOrTheNumber)
{
  Tulvo plug(iplug::CreationInfo{});
  plug.ParamAt(GetParam().index)->Set(GetParam().value);
  EXPECT_EQ(EditorText(plug, GetParam().index), GetParam().editor);
}

// Drive at 1.234 rounds to one decimal, and 99 lies past the maximum so it ends at 24.0; bypass
// shows its bare number because it has no texts.
INSTANTIATE_TEST_SUITE_P(
    Values, TulvoEditorTextTest,
    ::testing::Values(TextCase{kLowGain, 0, "-15dB"}, TextCase{kLowGain, 5, "0dB"},
                      TextCase{kLowGain, 6, "3dB"}, TextCase{kLowGain, 10, "15dB"},
                      TextCase{kHighGain, 1, "-12dB"}, TextCase{kHighGain, 9, "12dB"},
                      TextCase{kPresenceFreq, 0, "0.7kHz"}, TextCase{kPresenceFreq, 1, "1kHz"},
                      TextCase{kPresenceFreq, 2, "1.4kHz"}, TextCase{kPresenceFreq, 4, "3kHz"},
                      TextCase{kPresenceGain, 0, "0dB"}, TextCase{kPresenceGain, 3, "6dB"},
                      TextCase{kPresenceGain, 4, "8dB"}, TextCase{kOversample, 0, "OS - OFF"},
                      TextCase{kOversample, 1, "OS - ON"}, TextCase{kBypass, 0, "0"},
                      TextCase{kBypass, 1, "1"}, TextCase{kDrive, 0.0, "0.0 dB"},
                      TextCase{kDrive, 3.0, "3.0 dB"}, TextCase{kDrive, 1.234, "1.2 dB"},
                      TextCase{kDrive, -24.0, "-24.0 dB"}, TextCase{kDrive, 24.0, "24.0 dB"},
                      TextCase{kDrive, 99.0, "24.0 dB"}),
    [](const auto& info)
    { return test_names::Param(info.param.index) + "At" + test_names::Number(info.param.value); });

// Right after construction both gains sit at 5 (0dB), the other stepped parameters at 0, and drive
// at 0.0 dB.
TEST(TulvoParamSet, EditorTextsRightAfterConstruction)
{
  Tulvo plug(iplug::CreationInfo{});
  const char* expected[kParamCount] = {"0dB", "0dB", "0.7kHz", "0dB", "0.0 dB", "0", "OS - OFF"};
  for (int32_t i = 0; i < kParamCount; ++i)
    EXPECT_EQ(EditorText(plug, i), expected[i]) << i;
}

// The host sees the seven parameters in index order under ids "1" to "7", then the framework's
// master bypass as an eighth.
TEST(TulvoHostView, PublishesSevenParametersAndMasterBypass)
{
  HostedInstance<Tulvo> host;
  ASSERT_EQ(host.mInitResult, AAX_SUCCESS);
  int32_t count = 0;
  ASSERT_EQ(host->GetNumberOfParameters(&count), AAX_SUCCESS);
  ASSERT_EQ(count, 8);
  struct Row
  {
    const char* id;
    const char* name;
    AAX_EParameterKind kind;
    double minimum, maximum, defaultNormalized;
    int32_t steps;
    const char* shown;
  };
  // Host strings are the bare value, and drive's uses two decimals without a space, unlike the
  // editor. A stepped parameter has max - min + 1 steps (0 to 10 gives 11), drive reports 0 as it
  // is continuous, and the default normalised value is (default - min) / (max - min), e.g. drive
  // (0 + 24) / 48 = 0.5.
  const Row rows[] = {
      {"1", "Low Gain", AAX_eParameterKind_Integer, 0, 10, 0.5, 11, "5"},
      {"2", "High Gain", AAX_eParameterKind_Integer, 0, 10, 0.5, 11, "5"},
      {"3", "Presence Frequency", AAX_eParameterKind_Integer, 0, 4, 0.0, 5, "0"},
      {"4", "Presence Gain", AAX_eParameterKind_Integer, 0, 4, 0.0, 5, "0"},
      {"5", "Drive", AAX_eParameterKind_Double, -24, 24, 0.5, 0, "0.00dB"},
      {"6", "Bypass", AAX_eParameterKind_Integer, 0, 1, 0.0, 2, "0"},
      {"7", "Oversample", AAX_eParameterKind_Integer, 0, 1, 0.0, 2, "0"},
      {kAAX_ParamID_MasterBypass, "Master Bypass", AAX_eParameterKind_Boolean, 0, 1, 0.0, 2, "0"},
  };
  for (int32_t i = 0; i < count; ++i)
  {
    const Row& row = rows[i];
    AAX_CParamID id = nullptr;
    ASSERT_EQ(host->GetParameterIDFromIndex(i, &id), AAX_SUCCESS);
    EXPECT_STREQ(id, row.id);
    char name[32] = {};
    EXPECT_EQ(host->GetParameterName(id, name, sizeof(name)), AAX_SUCCESS);
    EXPECT_STREQ(name, row.name);
    AAX_EParameterKind kind{};
    EXPECT_EQ(host->GetParameterKind(id, &kind), AAX_SUCCESS);
    EXPECT_EQ(kind, row.kind) << row.id;
    double minimum = -1, maximum = -1, defaultNormalized = -1, normalized = -1;
    EXPECT_EQ(host->GetParameterRange(id, &minimum, &maximum), AAX_SUCCESS);
    EXPECT_EQ(minimum, row.minimum) << row.id;
    EXPECT_EQ(maximum, row.maximum) << row.id;
    EXPECT_EQ(host->GetParameterDefaultNormalizedValue(id, &defaultNormalized), AAX_SUCCESS);
    EXPECT_EQ(defaultNormalized, row.defaultNormalized) << row.id;
    EXPECT_EQ(host->GetParameterNormalizedValue(id, &normalized), AAX_SUCCESS);
    // Right after initialisation each parameter still sits at its default.
    EXPECT_EQ(normalized, row.defaultNormalized) << row.id;
    int32_t steps = -1;
    EXPECT_EQ(host->GetParameterNumberOfSteps(id, &steps), AAX_SUCCESS);
    EXPECT_EQ(steps, row.steps) << row.id;
    AAX_CBoolean automatable = 0;
    EXPECT_EQ(host->GetParameterIsAutomatable(id, &automatable), AAX_SUCCESS);
    EXPECT_EQ(automatable, 1);
    EXPECT_EQ(HostText(*host, id), row.shown);
  }
  AAX_CParamID id = nullptr;
  // Index 8 is one past master bypass.
  EXPECT_EQ(host->GetParameterIDFromIndex(8, &id), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(host->GetParameterIDFromIndex(-1, &id), AAX_ERROR_INVALID_ARGUMENT);
  char name[8];
  // Ids other than "1" to "7" and master bypass are refused, "0" included.
  EXPECT_EQ(host->GetParameterName("8", name, sizeof(name)), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(host->SetParameterNormalizedValue("0", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
}

// Initialising takes the host's sample rate and makes no OnParamChange call.
TEST(TulvoHostView, InitialisationTakesTheSampleRateResetsAndCallsNoHook)
{
  HostedInstance<SpyTulvo> host(44100.0);
  EXPECT_EQ(host->SampleRate(), 44100.0);
  EXPECT_TRUE(host->mCalls.empty());
}

TEST(TulvoHostView, InitialisationNeedsAController)
{
  // Without a controller initialisation fails and keeps the constructor's 48000 Hz rate.
  Tulvo* plug = new Tulvo(iplug::CreationInfo{});
  EXPECT_EQ(plug->Initialize(nullptr, nullptr), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(plug->SampleRate(), 48000.0);
  plug->Release();
}

// A host id and normalised value, with the plain value, editor text and host text expected after
// setting it.
struct NormalizedCase
{
  const char* id;
  double normalized;
  double value;
  const char* editor;
  const char* host;
};

void PrintTo(const NormalizedCase& c, std::ostream* os)
{
  *os << c.id << " at " << c.normalized;
}

class TulvoHostValueTest : public ::testing::TestWithParam<NormalizedCase>
{
};

TEST_P(TulvoHostValueTest, NormalisedValueBecomesTheParameterValue)
{
  HostedInstance<Tulvo> host;
  const NormalizedCase& c = GetParam();
  ASSERT_EQ(host.SetHostValue(c.id, c.normalized), AAX_SUCCESS);
  const int32_t index = host->ParamIndexOfId(c.id);
  EXPECT_EQ(host->ParamAt(index)->ParamValue(), c.value);
  EXPECT_EQ(EditorText(*host, index), c.editor);
  EXPECT_EQ(HostText(*host, c.id), c.host);
}

// Plain value = min + normalised × (max - min), rounded to the nearest step for stepped
// parameters: presence gain 0.7 × 4 = 2.8 becomes 3 (6dB), oversample 0.6 becomes 1, and drive
// gets -24 + 0.625 × 48 = 6.0.
INSTANTIATE_TEST_SUITE_P(
    Values, TulvoHostValueTest,
    ::testing::Values(NormalizedCase{"1", 0.5, 5, "0dB", "5"}, NormalizedCase{"3", 0.5, 2, "1.4kHz", "2"},
                      NormalizedCase{"5", 0.5, 0.0, "0.0 dB", "0.00dB"},
                      NormalizedCase{"2", 0.0, 0, "-15dB", "0"}, NormalizedCase{"2", 1.0, 10, "15dB", "10"},
                      NormalizedCase{"4", 0.7, 3, "6dB", "3"}, NormalizedCase{"7", 0.6, 1, "OS - ON", "1"},
                      NormalizedCase{"5", 0.625, 6.0, "6.0 dB", "6.00dB"},
                      NormalizedCase{"5", 1.0, 24.0, "24.0 dB", "24.00dB"}),
    [](const auto& info) {
      return "Id" + test_names::Identifier(info.param.id) + "At" + test_names::Number(info.param.normalized);
    });

// Drive keeps 1.234 unrounded; only the shown texts round it, to one decimal in the editor and two
// for the host.
TEST(TulvoHostView, DriveIsNotSteppedAndShowsTwoDecimals)
{
  HostedInstance<Tulvo> host;
  host->ParamAt(kDrive)->Set(1.234);
  EXPECT_EQ(host->ParamAt(kDrive)->ParamValue(), 1.234);
  EXPECT_EQ(EditorText(*host, kDrive), "1.2 dB");
  EXPECT_EQ(HostText(*host, "5"), "1.23dB");
}

// Serialised state is seven 8-byte doubles in parameter order, 56 bytes. Both gains default to 5
// and share the first pattern; the other five default to 0, so their 40 bytes are all zero.
TEST(TulvoStateRoad, SerializedDefaultsAreSevenLittleEndianDoubles)
{
  Tulvo plug(iplug::CreationInfo{});
  iplug::ByteChunk chunk;
  EXPECT_TRUE(plug.SerializeParams(chunk));
  ASSERT_EQ(chunk.Size(), 56);
  const uint8_t five[8] = {0, 0, 0, 0, 0, 0, 0x14, 0x40};
  EXPECT_EQ(std::memcmp(chunk.GetData(), five, 8), 0);
  EXPECT_EQ(std::memcmp(chunk.GetData() + 8, five, 8), 0);
  for (int32_t i = 16; i < 56; ++i)
    EXPECT_EQ(chunk.GetData()[i], 0) << i;
}

// Appends each value's bytes in turn, the same layout SerializeParams writes.
iplug::ByteChunk ChunkOf(std::initializer_list<double> values)
{
  iplug::ByteChunk chunk;
  for (double v : values)
    chunk.Put(&v);
  return chunk;
}

// Off-range or off-step values are clamped and rounded as they are set: 12 becomes 10, 2.5 becomes
// 3, -3 becomes 0 and 7 becomes 4, while drive keeps 3.14159. All seven are in place before the
// first hook call, so every snapshot equals the final set.
TEST(TulvoStateRoad, ValuesAreSetByTheRuleBeforeTheHookRunsForAll)
{
  SpyTulvo plug(iplug::CreationInfo{});
  const iplug::ByteChunk chunk = ChunkOf({12.0, 2.5, -3.0, 7.0, 3.14159, 1.0, 1.0});
  // 56 is the end of the seventh value.
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), 56);
  const std::array<double, kParamCount> expected = {10, 3, 0, 4, 3.14159, 1, 1};
  ASSERT_EQ(plug.mCalls.size(), size_t(kParamCount));
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    EXPECT_EQ(plug.mCalls[size_t(i)].index, i);
    EXPECT_EQ(plug.mCalls[size_t(i)].values, expected) << "call " << i;
  }
  // Presence gain 4 shows 8dB and reaches the processor as 8 dB; bypass 1 leaves mActive at 0.
  EXPECT_EQ(EditorText(plug, kPresenceGain), "8dB");
  EXPECT_EQ(plug.mProcessor.mPresenceGainDb.load(), 8.0);
  EXPECT_EQ(plug.mProcessor.mActive.load(), 0);
}

// Three values fill the first three parameters. The fourth is missing, so presence gain is set to
// 0, and drive, bypass and oversample keep 6.0, 0 and 1. The call returns -1, but the hook still
// runs for all seven.
TEST(TulvoStateRoad, ShortChunkSetsTheFirstMissingValueToZeroAndKeepsTheRest)
{
  SpyTulvo plug(iplug::CreationInfo{});
  plug.ParamAt(kDrive)->Set(6.0);
  plug.ParamAt(kOversample)->Set(1.0);
  const iplug::ByteChunk chunk = ChunkOf({8.0, 2.0, 3.0});
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), -1);
  const std::array<double, kParamCount> expected = {8, 2, 3, 0, 6.0, 0, 1};
  ASSERT_EQ(plug.mCalls.size(), size_t(kParamCount));
  EXPECT_EQ(plug.mCalls.back().values, expected);
}

// A NaN for drive leaves drive at 12 and its processor gain at 10^(12/20) ≈ 3.9811, and the call
// still reports 56.
TEST(TulvoStateRoad, NotANumberInAStateKeepsTheParameterAndItsSetting)
{
  Tulvo plug(iplug::CreationInfo{});
  plug.ParamAt(kDrive)->Set(12.0);
  plug.OnParamChange(kDrive);
  const double driveGain = plug.mProcessor.mDriveGain.load();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const iplug::ByteChunk chunk = ChunkOf({5, 5, 0, 0, nan, 0, 0});
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), 56);
  EXPECT_EQ(plug.ParamAt(kDrive)->ParamValue(), 12.0);
  EXPECT_EQ(plug.mProcessor.mDriveGain.load(), driveGain);
  EXPECT_NEAR(driveGain, 3.9811, 1e-4);
}

TEST(TulvoStateRoad, BaseStateHooksRoundTripAndCompare)
{
  // The framework's own hooks, which Tulvo replaces: the values alone, from the first byte.
  Tulvo source(iplug::CreationInfo{});
  source.ParamAt(kLowGain)->Set(8);
  source.ParamAt(kDrive)->Set(-7.25);
  iplug::ByteChunk chunk;
  EXPECT_TRUE(source.iplug::IPluginBase::SaveState(chunk));
  Tulvo target(iplug::CreationInfo{});
  // Before loading, the target's defaults differ from the record.
  EXPECT_FALSE(target.iplug::IPluginBase::CompareParamsWithData(chunk.GetData(), chunk.Size(), 0));
  EXPECT_EQ(target.iplug::IPluginBase::LoadState(chunk, 0), 56);
  EXPECT_TRUE(target.iplug::IPluginBase::CompareParamsWithData(chunk.GetData(), chunk.Size(), 0));
  EXPECT_EQ(target.ParamAt(kDrive)->ParamValue(), -7.25);
  // A record that ends early never matches and is not read beyond its size.
  EXPECT_FALSE(target.iplug::IPluginBase::CompareParamsWithData(chunk.GetData(), chunk.Size() - 1, 0));
  // The comparison is exact: drive 0.001 away is enough to fail.
  target.ParamAt(kDrive)->Set(-7.251);
  EXPECT_FALSE(target.iplug::IPluginBase::CompareParamsWithData(chunk.GetData(), chunk.Size(), 0));
}

} // namespace
