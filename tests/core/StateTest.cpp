// The state record through the chunk operations that the host calls.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "core/Params.h"
#include "core/State.h"
#include "core/Tulvo.h"
#include "tests/core/TestHost.h"
#include "tests/TestNames.h"

namespace
{

// Exercises the plugin's saved state through the chunk calls a host makes: the size request,
// write, read and compare, each going through a host-shaped record built by HostChunk or Save.
// RecordingTulvo wraps the instance so every parameter hook logs its index and all seven values at
// that moment, and the test host's automation delegate logs what the instance posts to the host.
// Most tests first bring the instance to kSetValues through SetUpValues, so a value a restore sets
// and one it leaves alone differ. Parameterized suites cover short and long data, the clamping and
// stepping of stored values, and the comparison rules.
constexpr AAX_CTypeID kStateId = FourCharCode("R271");
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Values = std::array<double, kParamCount>;

// Records every hook call with the seven values it could see.
class RecordingTulvo : public Tulvo
{
public:
  explicit RecordingTulvo(const iplug::CreationInfo& info) : Tulvo(info) {}
  void OnParamChange(int32_t paramIdx) override
  {
    // The values are captured before the base hook runs, so each record shows the state the caller
    // had left when that hook started.
    mCalls.push_back({paramIdx, CurrentValues()});
    Tulvo::OnParamChange(paramIdx);
  }
  Values CurrentValues() const
  {
    Values values;
    for (int32_t i = 0; i < kParamCount; ++i)
      values[size_t(i)] = ParamAt(i)->ParamValue();
    return values;
  }
  // One hook call: the parameter index passed in and the seven values read on entry.
  struct Call
  {
    int32_t mIndex;
    Values mValues;
  };
  std::vector<Call> mCalls;
};

// A host chunk record of exactly kAaxChunkDataOffset + size bytes, so that a read past its data is a
// heap overflow.
class HostChunk
{
public:
  // The header bytes are zeroed first, so every field but size and identifier holds 0; the size
  // field carries the data length, e.g. 67 for a state one byte short.
  HostChunk(AAX_CTypeID chunkId, const std::vector<uint8_t>& data)
      : mStorage(new uint8_t[kAaxChunkDataOffset + data.size()])
  {
    std::memset(mStorage.get(), 0, kAaxChunkDataOffset);
    Record()->mSize = int32_t(data.size());
    Record()->mChunkId = int32_t(chunkId);
    // The copy is skipped for empty data, whose data() may be null.
    if (!data.empty()) std::memcpy(AaxChunkData(Record()), data.data(), data.size());
  }
  AaxChunk* Record() { return reinterpret_cast<AaxChunk*>(mStorage.get()); }

private:
  std::unique_ptr<uint8_t[]> mStorage;
};

// The state as the host saves it: the size request, then a record of that size filled.
std::vector<uint8_t> Save(AAX_IEffectParameters& instance)
{
  uint32_t size = 0;
  EXPECT_EQ(instance.ChunkSizeForId(kStateId, &size), AAX_SUCCESS);
  // Filled with 0xEE so that any byte WriteChunk does not write stays visible in the returned
  // data.
  std::vector<uint8_t> storage(kAaxChunkDataOffset + size, 0xEE);
  AaxChunk* record = reinterpret_cast<AaxChunk*>(storage.data());
  EXPECT_EQ(instance.WriteChunk(kStateId, record), AAX_SUCCESS);
  // The written size must equal the requested one, or the returned data would differ in length
  // from what the host reserved.
  EXPECT_EQ(uint32_t(record->mSize), size);
  const uint8_t* data = AaxChunkData(record);
  return std::vector<uint8_t>(data, data + record->mSize);
}

AAX_Result Restore(AAX_IEffectParameters& instance, const std::vector<uint8_t>& data,
                   AAX_CTypeID id = kStateId)
{
  // The record's identifier and the one passed to ReadChunk are the same, so a test of a wrong
  // identifier changes both.
  HostChunk chunk(id, data);
  return instance.ReadChunk(id, chunk.Record());
}

bool Compare(AAX_IEffectParameters& instance, const std::vector<uint8_t>& data, AAX_CTypeID id = kStateId)
{
  HostChunk chunk(id, data);
  // 2 is neither answer, so a CompareChunk that never writes the flag fails the check below.
  AAX_CBoolean equal = 2;
  EXPECT_EQ(instance.CompareChunk(chunk.Record(), &equal), AAX_SUCCESS);
  EXPECT_TRUE(equal == 0 || equal == 1);
  return equal == 1;
}

// memcpy writes in native byte order at any offset, so a double at an offset that is not a
// multiple of 8 is written without an aligned access.
template <typename T> void Poke(std::vector<uint8_t>& data, int32_t offset, T value)
{
  std::memcpy(data.data() + offset, &value, sizeof(T));
}

// Builds a full state of StateChunk::kSize bytes, 68 going by the length cases: width, height and
// scale as a 12-byte editor record, then one double per parameter; the cases imply value i starts
// at 12 + 8 * i, so value 3 starts at 36.
std::vector<uint8_t> MakeState(int32_t width, int32_t height, float scale, const Values& values)
{
  std::vector<uint8_t> data(size_t(StateChunk::kSize));
  Poke(data, StateChunk::kEditorWidthOffset, width);
  Poke(data, StateChunk::kEditorHeightOffset, height);
  Poke(data, StateChunk::kEditorScaleOffset, scale);
  for (int32_t i = 0; i < kParamCount; ++i)
    Poke(data, StateChunk::ParamValueOffset(i), values[size_t(i)]);
  return data;
}

// A state away from every default, so that a value left alone and a value set are told apart.
constexpr Values kSetValues = {8.0, 2.0, 3.0, 1.0, -7.25, 1.0, 1.0};

class StateTest : public ::testing::Test
{
protected:
  // Brings the instance to kSetValues through a restore and forgets what that recorded.
  void SetUpValues()
  {
    // A restore also runs every hook and posts automation requests; both logs are cleared below so
    // each test counts only what it triggers itself. The width 100 read here is what later checks
    // expect to survive a refused restore.
    ASSERT_EQ(Restore(*mHost, MakeState(100, 200, 0.75f, kSetValues)), AAX_SUCCESS);
    ASSERT_EQ(mHost->CurrentValues(), kSetValues);
    mHost->mCalls.clear();
    mHost.mAutomation.mRequests.clear();
  }

  // Runs at 48000 Hz; the arrow reaches the RecordingTulvo instance, the dot the host-side fakes
  // such as mAutomation.
  HostedInstance<RecordingTulvo> mHost{48000.0};
};

TEST_F(StateTest, NewInstanceSavesTheDefaultRecord)
{
  // Editor never opened: a zero editor record, then 5.0, 5.0 and five zeros.
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40, //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // Compared byte for byte, so any change to the record's layout or defaults fails this test.
  EXPECT_EQ(Save(*mHost), expected);
  int32_t count = 0;
  // The instance exposes exactly one chunk.
  EXPECT_EQ(mHost->GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);
}

TEST_F(StateTest, SaveRestoreSaveIsByteIdenticalAndHooksSeeAllValues)
{
  // Host-set values, "Drive" between its display steps.
  ASSERT_EQ(mHost.SetHostValue("1", 0.9), AAX_SUCCESS);
  ASSERT_EQ(mHost.SetHostValue("3", 1.0), AAX_SUCCESS);
  ASSERT_EQ(mHost.SetHostValue("5", 0.123456789), AAX_SUCCESS);
  ASSERT_EQ(mHost.SetHostValue("7", 1.0), AAX_SUCCESS);
  // The values are read after saving, since they are what the saved bytes must reproduce.
  const std::vector<uint8_t> saved = Save(*mHost);
  const Values savedValues = mHost->CurrentValues();

  // A second instance already loaded with the same bytes, so the restore below changes no value
  // yet must still run each hook.
  HostedInstance<RecordingTulvo> other(48000.0);
  iplug::ByteChunk chunk;
  chunk.PutBytes(saved.data(), int32_t(saved.size()));
  // LoadState returns the number of bytes it consumed, here the full record.
  EXPECT_EQ(other->LoadState(chunk, 0), StateChunk::kSize);
  other->mCalls.clear();

  ASSERT_EQ(Restore(*other, saved), AAX_SUCCESS);
  EXPECT_EQ(other->CurrentValues(), savedValues);
  // One hook call per parameter, in index order, even though no value differs.
  ASSERT_EQ(other->mCalls.size(), size_t(kParamCount));
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    EXPECT_EQ(other->mCalls[size_t(i)].mIndex, i);
    // Every value is in place before the first hook runs.
    EXPECT_EQ(other->mCalls[size_t(i)].mValues, savedValues);
  }
  // Saving the restored instance gives the same bytes, so nothing is lost or rounded on the way
  // through.
  EXPECT_EQ(Save(*other), saved);
  // Zero tolerance: the processor's drive gain is exactly 10^(dB/20) of the restored Drive value.
  EXPECT_NEAR(other->mProcessor.mDriveGain.load(), std::pow(10.0, savedValues[kDrive] / 20.0), 0.0);
}

TEST_F(StateTest, RestoreTellsTheHostEveryValueAndCountsOneChange)
{
  SetUpValues();
  int32_t before = 0;
  mHost->GetNumberOfChanges(&before);
  // Every value differs from kSetValues, so each parameter has a real change to report.
  const Values restored = {0.0, 10.0, 4.0, 4.0, 24.0, 0.0, 0.0};
  ASSERT_EQ(Restore(*mHost, MakeState(0, 0, 0.f, restored)), AAX_SUCCESS);

  const auto& requests = mHost.mAutomation.mRequests;
  // Three requests per parameter, touch, set value and release, grouped by parameter in index
  // order.
  ASSERT_EQ(requests.size(), size_t(3 * kParamCount));
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    // Parameter identifiers are the 1-based index as text, so index 0 is "1".
    const std::string id = std::to_string(i + 1);
    EXPECT_EQ(requests[size_t(3 * i)].mKind, TestAutomationDelegate::Request::kTouch);
    EXPECT_EQ(requests[size_t(3 * i + 1)].mKind, TestAutomationDelegate::Request::kSetValue);
    EXPECT_EQ(requests[size_t(3 * i + 2)].mKind, TestAutomationDelegate::Request::kRelease);
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(requests[size_t(3 * i) + k].mParameterId, id);
    // The host is sent the normalized form of each restored value.
    EXPECT_DOUBLE_EQ(requests[size_t(3 * i + 1)].mValue,
                     mHost->ParamAt(i)->ToNormalized(restored[size_t(i)]));
  }
  int32_t after = 0;
  mHost->GetNumberOfChanges(&after);
  // The whole restore counts as one change, however many values move.
  EXPECT_EQ(after, before + 1);

  // The host's answers run the hook once more per parameter and change nothing.
  mHost->mCalls.clear();
  // Feeding the normalized values back must land on the same plain values, so normalizing and back
  // is exact for these values.
  mHost.mAutomation.AnswerSetValueRequests(*mHost);
  EXPECT_EQ(mHost->mCalls.size(), size_t(kParamCount));
  EXPECT_EQ(mHost->CurrentValues(), restored);
}

// Short and long data blocks, restored over kSetValues. kKeep marks a value that stays as it was.
constexpr double kKeep = -1000.0;
// mLoadResult is what LoadState returns, 68 for a complete record and -1 for a short one;
// mExpected uses kKeep for values the read leaves alone.
struct LengthCase
{
  int32_t mSize;
  int32_t mLoadResult;
  Values mExpected;
};

// Names a case in failure output by its data length.
void PrintTo(const LengthCase& c, std::ostream* os)
{
  *os << c.mSize << " bytes";
}

class StateLengthTest : public StateTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(StateLengthTest, DataIsReadAsFarAsItGoes)
{
  const LengthCase& c = GetParam();
  SetUpValues();
  const Values stored = {1.0, 9.0, 2.0, 3.0, 12.5, 0.0, 0.0};
  std::vector<uint8_t> data = MakeState(136, 640, 1.5f, stored);
  data.resize(size_t(c.mSize), 0x7F); // past 68: bytes that are not a state

  iplug::ByteChunk chunk;
  chunk.PutBytes(data.data(), int32_t(data.size()));
  // The direct load runs every hook even when the data is short and the call returns -1.
  EXPECT_EQ(mHost->LoadState(chunk, 0), c.mLoadResult);
  ASSERT_EQ(mHost->mCalls.size(), size_t(kParamCount));

  // The values are reset before the host path, since the direct load has already changed them.
  SetUpValues();
  ASSERT_EQ(Restore(*mHost, data), AAX_SUCCESS);
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    // kKeep maps to the value SetUpValues left in place.
    const double expected = c.mExpected[size_t(i)] == kKeep ? kSetValues[size_t(i)] : c.mExpected[size_t(i)];
    EXPECT_EQ(mHost->ParamAt(i)->ParamValue(), expected) << "parameter " << i;
  }
  ASSERT_EQ(mHost->mCalls.size(), size_t(kParamCount));
  // The host is told about all seven values even when only some were read.
  EXPECT_EQ(mHost.mAutomation.mRequests.size(), size_t(3 * kParamCount));

  // With the editor closed the record read is kept; values that are missing are kept as 0.
  const auto& kept = mHost->KeptEditorSize();
  // Each editor field is kept once its four bytes are present: width at 0, height at 4, scale at
  // 8; e.g. 11 bytes keep width and height while scale reads as 0.
  EXPECT_EQ(kept.width, c.mSize >= 4 ? 136 : 0);
  EXPECT_EQ(kept.height, c.mSize >= 8 ? 640 : 0);
  EXPECT_EQ(kept.scale, c.mSize >= 12 ? 1.5f : 0.f);
}

// The expectations follow one rule: with a full editor record, values are read in order up to the
// first that does not fit, that one becomes 0 and the rest keep their values; at 36 bytes values 0
// to 2 are read, value 3 becomes 0 and 4 to 6 are kept. Test names are Bytes plus the size.
INSTANTIATE_TEST_SUITE_P(Lengths, StateLengthTest,
                         ::testing::Values(
                             // Nothing, or part of the editor record: no parameter is set.
                             LengthCase{0, -1, {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}},
                             LengthCase{11, -1, {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}},
                             // The editor record alone: "Low Gain" is missing, set to 0.
                             LengthCase{12, -1, {0.0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}},
                             // Three values, then "Presence Gain" missing.
                             LengthCase{36, -1, {1.0, 9.0, 2.0, 0.0, kKeep, kKeep, kKeep}},
                             // The last value one byte short.
                             LengthCase{67, -1, {1.0, 9.0, 2.0, 3.0, 12.5, 0.0, 0.0}},
                             LengthCase{68, 68, {1.0, 9.0, 2.0, 3.0, 12.5, 0.0, 0.0}},
                             // Bytes after the record are ignored.
                             LengthCase{100, 68, {1.0, 9.0, 2.0, 3.0, 12.5, 0.0, 0.0}}),
                         [](const ::testing::TestParamInfo<LengthCase>& info)
                         { return "Bytes" + std::to_string(info.param.mSize); });

TEST_F(StateTest, MissingValueOfDriveIsZeroDecibels)
{
  SetUpValues();
  std::vector<uint8_t> data = MakeState(0, 0, 0.f, {1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0});
  // Cutting the data at Drive's offset makes Drive the first missing value, so it becomes 0 while
  // the values after it keep kSetValues.
  data.resize(size_t(StateChunk::ParamValueOffset(kDrive)));
  ASSERT_EQ(Restore(*mHost, data), AAX_SUCCESS);
  EXPECT_EQ(mHost->ParamAt(kDrive)->ParamValue(), 0.0);
  // 0 dB gives a gain of exactly 10^0 = 1.
  EXPECT_EQ(mHost->mProcessor.mDriveGain.load(), 1.0);
  EXPECT_EQ(mHost->ParamAt(kBypass)->ParamValue(), kSetValues[kBypass]);
}

// One stored value and what the parameter holds after restoring it.
struct ValueCase
{
  ParamIndex mParam;
  double mStored;
  double mExpected; // kKeep: the value before the restore
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
  *os << test_names::Param(c.mParam) << " stored as " << c.mStored;
}

class StateValueTest : public StateTest, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(StateValueTest, StoredValuesFollowTheValueRule)
{
  const ValueCase& c = GetParam();
  SetUpValues();
  // Only the parameter under test differs from kSetValues, so a change elsewhere cannot hide the
  // result.
  Values stored = kSetValues;
  stored[c.mParam] = c.mStored;
  ASSERT_EQ(Restore(*mHost, MakeState(0, 0, 0.f, stored)), AAX_SUCCESS);
  const double expected = c.mExpected == kKeep ? kSetValues[c.mParam] : c.mExpected;
  EXPECT_EQ(mHost->ParamAt(c.mParam)->ParamValue(), expected);
  // Whatever the case, the value must never end up as NaN.
  EXPECT_FALSE(std::isnan(mHost->ParamAt(c.mParam)->ParamValue()));
}

// Out-of-range values are clamped and stepped values round to the nearest step: Low Gain 12
// becomes 10 and 2.5 rounds up to 3, Presence Gain 7 becomes 4, Drive 30 and minus infinity become
// 24 and -24, while Drive 3.14159 is kept unrounded. Test names join the parameter, Stored and the
// number.
INSTANTIATE_TEST_SUITE_P(
    Values, StateValueTest,
    ::testing::Values(ValueCase{kLowGain, 12.0, 10.0}, ValueCase{kLowGain, 2.5, 3.0},
                      ValueCase{kLowGain, -0.5, 0.0}, ValueCase{kHighGain, 9.49, 9.0},
                      ValueCase{kPresenceGain, 2.5, 3.0}, ValueCase{kPresenceGain, 7.0, 4.0},
                      ValueCase{kPresenceGain, -3.0, 0.0}, ValueCase{kBypass, 0.5, 1.0},
                      ValueCase{kOversample, 1e300, 1.0}, ValueCase{kDrive, 30.0, 24.0},
                      ValueCase{kDrive, 3.14159, 3.14159}, ValueCase{kDrive, -kInf, -24.0},
                      // Not a number: the value stays as it was.
                      ValueCase{kDrive, kNaN, kKeep}, ValueCase{kLowGain, kNaN, kKeep},
                      ValueCase{kOversample, -kNaN, kKeep}),
    [](const auto& info)
    { return test_names::Param(info.param.mParam) + "Stored" + test_names::Number(info.param.mStored); });

TEST_F(StateTest, RestoredDriveReachesTheProcessing)
{
  // 12 dB restored gives 10^(12/20), about 3.9811, as the drive gain.
  ASSERT_EQ(Restore(*mHost, MakeState(0, 0, 0.f, {5.0, 5.0, 0.0, 0.0, 12.0, 0.0, 0.0})), AAX_SUCCESS);
  EXPECT_NEAR(mHost->mProcessor.mDriveGain.load(), 3.9811, 1e-4);
}

TEST_F(StateTest, ClosedEditorKeepsTheRecordRead)
{
  // With no editor open, the width, height and scale from the record are stored for later saves.
  ASSERT_EQ(Restore(*mHost, MakeState(136, 640, 1.5f, kSetValues)), AAX_SUCCESS);
  EXPECT_EQ(mHost->KeptEditorSize().width, 136);
  EXPECT_EQ(mHost->KeptEditorSize().height, 640);
  EXPECT_EQ(mHost->KeptEditorSize().scale, 1.5f);
  // Saved again as read.
  const std::vector<uint8_t> saved = Save(*mHost);
  // Only the first 12 bytes, the editor record, are checked here.
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 12),
            (std::vector<uint8_t>{0x88, 0, 0, 0, 0x80, 0x02, 0, 0, 0, 0, 0xC0, 0x3F}));
  // Zeros are kept as well.
  ASSERT_EQ(Restore(*mHost, MakeState(0, 0, 0.f, kSetValues)), AAX_SUCCESS);
  EXPECT_EQ(mHost->KeptEditorSize().width, 0);
  EXPECT_EQ(mHost->KeptEditorSize().scale, 0.f);
}

TEST_F(StateTest, NonFiniteEditorScaleIsNotKept)
{
  for (const float scale : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()})
  {
    // Each pass first restores scale 1.5, so the scale check shows the non-finite value was
    // dropped rather than a leftover from an earlier pass.
    ASSERT_EQ(Restore(*mHost, MakeState(136, 640, 1.5f, kSetValues)), AAX_SUCCESS);
    ASSERT_EQ(Restore(*mHost, MakeState(200, 700, scale, kSetValues)), AAX_SUCCESS);
    // Width and height from the same record are still taken; only the scale is refused.
    EXPECT_EQ(mHost->KeptEditorSize().width, 200);
    EXPECT_EQ(mHost->KeptEditorSize().height, 700);
    EXPECT_EQ(mHost->KeptEditorSize().scale, 1.5f) << "read scale " << scale;
  }
}

TEST_F(StateTest, WrongIndexOrIdentifierChangesNothing)
{
  SetUpValues();
  // 123 is a marker, so the check below shows the call wrote the identifier.
  AAX_CTypeID id = 123;
  EXPECT_EQ(mHost->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kStateId);
  // Only index 0 exists; any other index fails and writes identifier 0.
  for (const int32_t index : {1, -1, 2})
  {
    id = 123;
    EXPECT_EQ(mHost->GetChunkIDFromIndex(index, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ(id, 0u);
  }

  constexpr AAX_CTypeID kOther = FourCharCode("R272");
  uint32_t size = 99;
  EXPECT_EQ(mHost->ChunkSizeForId(kOther, &size), AAX_ERROR_INVALID_CHUNK_ID);
  // A refused size request still writes 0 to the size.
  EXPECT_EQ(size, 0u);

  std::vector<uint8_t> storage(kAaxChunkDataOffset + 68, 0xEE);
  EXPECT_EQ(mHost->WriteChunk(kOther, reinterpret_cast<AaxChunk*>(storage.data())),
            AAX_ERROR_INVALID_CHUNK_ID);
  // Every byte is still 0xEE, so a refused write touches neither header nor data.
  EXPECT_EQ(storage, std::vector<uint8_t>(kAaxChunkDataOffset + 68, 0xEE));

  int32_t changes = 0;
  mHost->GetNumberOfChanges(&changes);
  // A record with another identifier is refused before anything is read: no value, hook, request,
  // editor record or change count moves.
  EXPECT_EQ(Restore(*mHost, MakeState(1, 1, 1.f, {0, 0, 0, 0, 0, 0, 0}), kOther), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(mHost->CurrentValues(), kSetValues);
  EXPECT_TRUE(mHost->mCalls.empty());
  EXPECT_TRUE(mHost.mAutomation.mRequests.empty());
  // 100 is the width SetUpValues restored.
  EXPECT_EQ(mHost->KeptEditorSize().width, 100);
  int32_t changesAfter = 0;
  mHost->GetNumberOfChanges(&changesAfter);
  EXPECT_EQ(changesAfter, changes);
}

// mEdit changes a freshly saved state, mId is the identifier put in the record and mEqual is the
// answer CompareChunk must give.
struct CompareCase
{
  const char* mName;
  void (*mEdit)(std::vector<uint8_t>& data);
  AAX_CTypeID mId;
  bool mEqual;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
  *os << c.mName;
}

class StateCompareTest : public StateTest, public ::testing::WithParamInterface<CompareCase>
{
};

TEST_P(StateCompareTest, ComparesTheSevenValuesAfterTheEditorRecord)
{
  const CompareCase& c = GetParam();
  SetUpValues();
  // Starts from the instance's own saved bytes, so an untouched record compares equal.
  std::vector<uint8_t> data = Save(*mHost);
  c.mEdit(data);
  EXPECT_EQ(Compare(*mHost, data, c.mId), c.mEqual);
}

// Reads the stored Drive value with memcpy, adds delta and writes it back, so only the Drive bytes
// change.
void AddToDrive(std::vector<uint8_t>& data, double delta)
{
  double value = 0.0;
  std::memcpy(&value, data.data() + StateChunk::ParamValueOffset(kDrive), sizeof(value));
  Poke(data, StateChunk::ParamValueOffset(kDrive), value + delta);
}

// Editor fields never affect the answer; a Drive change of 0.001 does, one of 1e-9 does not, being
// lost at single precision; NaN compares unequal; a record with another identifier reports equal
// whatever it holds; fewer than 68 bytes is unequal and bytes past 68 are ignored.
INSTANTIATE_TEST_SUITE_P(
    Rules, StateCompareTest,
    ::testing::Values(
        CompareCase{"JustSaved", [](std::vector<uint8_t>&) {}, kStateId, true},
        CompareCase{"OtherEditorFields",
                    [](std::vector<uint8_t>& d)
                    {
                      Poke(d, 0, int32_t(272));
                      Poke(d, 4, int32_t(1280));
                      Poke(d, 8, 2.0f);
                    },
                    kStateId, true},
        CompareCase{"DriveOffByAThousandth", [](std::vector<uint8_t>& d) { AddToDrive(d, 0.001); }, kStateId,
                    false},
        CompareCase{"DriveOffBelowSinglePrecision", [](std::vector<uint8_t>& d) { AddToDrive(d, 1e-9); },
                    kStateId, true},
        CompareCase{"LowGainOffByOne",
                    [](std::vector<uint8_t>& d) { Poke(d, StateChunk::ParamValueOffset(kLowGain), 9.0); },
                    kStateId, false},
        CompareCase{"OversampleNotANumber",
                    [](std::vector<uint8_t>& d) { Poke(d, StateChunk::ParamValueOffset(kOversample), kNaN); },
                    kStateId, false},
        CompareCase{"OtherIdentifierAlwaysEqual",
                    [](std::vector<uint8_t>& d) { Poke(d, StateChunk::ParamValueOffset(kLowGain), 0.0); },
                    FourCharCode("Xxxx"), true},
        // Too short to hold seven values: unequal, and the missing bytes are not read.
        CompareCase{"Empty", [](std::vector<uint8_t>& d) { d.clear(); }, kStateId, false},
        CompareCase{"EditorRecordOnly", [](std::vector<uint8_t>& d) { d.resize(12); }, kStateId, false},
        CompareCase{"OneByteShort", [](std::vector<uint8_t>& d) { d.resize(67); }, kStateId, false},
        CompareCase{"LongerRecord", [](std::vector<uint8_t>& d) { d.resize(80, 0x55); }, kStateId, true}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.mName); });

TEST_F(StateTest, ValuesMatchWhenTheirSinglePrecisionDifferenceIsBelowAHundredThousandth)
{
  // Near 20 a float32 step is 2^-19 (about 1.9e-6), so each stored value rounds to a whole number of
  // steps away from 20 before the difference is taken.
  constexpr double kDriveDb = 20.0;
  // The instance holds exactly 20 dB for Drive after the restore, so only the stored side varies.
  Values values = kSetValues;
  values[kDrive] = kDriveDb;
  const std::vector<uint8_t> current = MakeState(0, 0, 0.f, values);
  ASSERT_EQ(Restore(*mHost, current), AAX_SUCCESS);

  // Equal means the single-precision difference is below 1e-5: 5 steps (9.5e-6) pass, 6 steps
  // (1.14e-5) do not.
  const struct
  {
    double mStoredOffset;
    bool mEqual;
  } cases[] = {
      {5e-6, true},     // 3 steps, 5.7e-6
      {1.04e-5, true},  // 5 steps, 9.5e-6: unequal in double precision
      {-1.04e-5, true}, // the same below 20
      {1.2e-5, false},  // 6 steps, 1.14e-5
      {2e-5, false},    // 10 steps
  };
  for (const auto& c : cases)
  {
    std::vector<uint8_t> stored = current;
    Poke(stored, StateChunk::ParamValueOffset(kDrive), kDriveDb + c.mStoredOffset);
    EXPECT_EQ(Compare(*mHost, stored), c.mEqual) << "stored 20 + " << c.mStoredOffset;
  }
}

TEST_F(StateTest, CompareReadsNoByteBeyondTheRecordSize)
{
  SetUpValues();
  // The full state in memory, but the record says 67 bytes: what follows its data must not count.
  std::vector<uint8_t> data = Save(*mHost);
  // The record is built by hand so its size field can disagree with the bytes actually present.
  std::vector<uint8_t> storage(kAaxChunkDataOffset + data.size());
  AaxChunk* record = reinterpret_cast<AaxChunk*>(storage.data());
  record->mChunkId = int32_t(kStateId);
  std::memcpy(AaxChunkData(record), data.data(), data.size());
  // Starting at 1 shows the call itself wrote 0 for the short size.
  AAX_CBoolean equal = 1;
  record->mSize = 67;
  EXPECT_EQ(mHost->CompareChunk(record, &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 0);
  // A negative size counts as too short and gives unequal.
  record->mSize = -68;
  EXPECT_EQ(mHost->CompareChunk(record, &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 0);
  // The right size over the same bytes is equal, so only the size decided the earlier answers.
  record->mSize = 68;
  EXPECT_EQ(mHost->CompareChunk(record, &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 1);
}

} // namespace
