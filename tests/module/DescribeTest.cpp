// The AAX description against a recording host: call order, arguments, failure paths and reports.
#include "core/AaxDescription.h"
#include "platform/aax/AAX_Assert.h"
#include "platform/aax/AAX_ICollection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Unpacks a four-character code with the most significant byte first, so 0x41424344 gives "ABCD".
// This lets component identifiers appear as text in the log.
std::string Code(uint32_t fourCharCode)
{
  return {char(fourCharCode >> 24), char(fourCharCode >> 16), char(fourCharCode >> 8), char(fourCharCode)};
}

// Eight uppercase hex digits with zero padding, so 0x20000 becomes "00020000", the form the
// version takes in kAllCalls.
std::string Hex(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Every host call is logged; a call whose log line is in mFaults returns that result instead.
struct HostLog
{
  // The descriptor holds a reference to this same log, so calls on the collection and on the
  // descriptor land in one sequence in the order they were made.
  std::vector<std::string> mCalls;
  // Keys must match a log line exactly, including its arguments, for the fault to fire.
  std::map<std::string, AAX_Result> mFaults;

  // The call is logged before any fault is looked up, so a failing call still appears in mCalls.
  // That is why the failure cases remove only the calls that come after a failure.
  AAX_Result Call(const std::string& line)
  {
    mCalls.push_back(line);
    const auto fault = mFaults.find(line);
    return fault == mFaults.end() ? AAX_SUCCESS : fault->second;
  }
};

// A map keeps one value per property, so a repeated AddProperty overwrites the earlier value
// rather than adding a row.
struct RecordingProperties : AAX_IPropertyMap
{
  std::map<AAX_EProperty, AAX_CPropertyValue> mValues;
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override
  {
    mValues[property] = value;
    return AAX_SUCCESS;
  }
};

// Component calls are recorded here rather than in HostLog and always succeed, so no fault can be
// injected into them.
struct RecordingComponent : AAX_IComponentDescriptor
{
  std::vector<std::string> mNodes;
  RecordingProperties mProperties;
  AAX_CProcessProc mRenderProcedure = nullptr;
  const AAX_IPropertyMap* mRenderProperties = nullptr;

  AAX_Result AddAudioIn(AAX_CFieldIndex, AAX_CFieldIndex) override { return Node("audio in"); }
  AAX_Result AddAudioOut(AAX_CFieldIndex, AAX_CFieldIndex) override { return Node("audio out"); }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex) override { return Node("buffer length"); }
  AAX_Result AddMasterBypass(AAX_CFieldIndex) override { return Node("master bypass"); }
  // The MIDI node type is printed as its number, giving lines such as "midi 2 Transport".
  AAX_Result AddMIDINode(AAX_CFieldIndex, AAX_EMIDINodeType type, const char* name, uint32_t) override
  {
    return Node("midi " + std::to_string(type) + " " + name);
  }
  // The expected size in AllStepsSucceeding is sizeof(void*), so this line differs between 32-bit
  // and 64-bit builds.
  AAX_Result AddPrivateData(AAX_CFieldIndex, int32_t sizeBytes) override
  {
    return Node("private data " + std::to_string(sizeBytes));
  }
  // Returning the member map lets the test check by address that the render procedure got this
  // component's own properties.
  AAX_IPropertyMap* NewPropertyMap() override { return &mProperties; }
  AAX_Result AddProcessProc_Native(AAX_CProcessProc procedure, AAX_IPropertyMap* properties) override
  {
    mRenderProcedure = procedure;
    mRenderProperties = properties;
    return AAX_SUCCESS;
  }
  AAX_Result Node(const std::string& node)
  {
    mNodes.push_back(node);
    return AAX_SUCCESS;
  }
};

// Components are held by unique_ptr, so pointers already handed to the description stay valid as
// the vector grows.
struct RecordingDescriptor : AAX_IEffectDescriptor
{
  HostLog& mLog;
  std::vector<std::unique_ptr<RecordingComponent>> mComponents;
  std::map<AAX_CProcPtrID, AAX_CProcPtr> mCreateCallbacks;

  explicit RecordingDescriptor(HostLog& log) : mLog(log) {}
  AAX_Result AddEffectName(const char* name) override
  {
    return mLog.Call("AddEffectName " + std::string(name));
  }
  AAX_Result AddEffectCategory(uint32_t bits) override
  {
    return mLog.Call("AddEffectCategory " + std::to_string(bits));
  }
  AAX_IComponentDescriptor* NewComponentDescriptor() override
  {
    mComponents.push_back(std::make_unique<RecordingComponent>());
    return mComponents.back().get();
  }
  // The cast assumes the component came from this descriptor's NewComponentDescriptor. If either
  // plug-in ID property is missing, values.at throws std::out_of_range, so both IDs must be set
  // before AddComponent.
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override
  {
    const auto& values = static_cast<RecordingComponent*>(component)->mProperties.mValues;
    return mLog.Call("AddComponent " + Code(values.at(AAX_eProperty_PlugInID_Native)) + " " +
                     Code(values.at(AAX_eProperty_PlugInID_AudioSuite)));
  }
  // The procedure is stored before the log call, so it is kept even when a fault makes this call
  // fail.
  AAX_Result AddCreateCallback(AAX_CProcPtr procedure, AAX_CProcPtrID id) override
  {
    mCreateCallbacks[id] = procedure;
    return mLog.Call("AddCreateCallback " + std::to_string(id));
  }
};

// Setting mGivesDescriptor to false makes CreateEffectDescriptor return null, which models a host
// that cannot give a descriptor.
struct RecordingCollection : AAX_ICollection
{
  HostLog mLog;
  bool mGivesDescriptor = true;
  std::unique_ptr<RecordingDescriptor> mDescriptor;
  AAX_IEffectDescriptor* mRegisteredDescriptor = nullptr;

  // The call is logged even when null is returned; NoDescriptor expects that single line.
  AAX_IEffectDescriptor* CreateEffectDescriptor() override
  {
    mLog.Call("CreateEffectDescriptor");
    if (!mGivesDescriptor) return nullptr;
    mDescriptor = std::make_unique<RecordingDescriptor>(mLog);
    return mDescriptor.get();
  }
  AAX_Result AddPackageLabel(const char* name) override
  {
    return mLog.Call("AddPackageLabel " + std::string(name));
  }
  // The descriptor is kept even if the injected result is a failure.
  AAX_Result RegisterEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) override
  {
    mRegisteredDescriptor = descriptor;
    return mLog.Call("RegisterEffect " + std::string(effectId));
  }
  AAX_Result SetMakerName(const char* name) override
  {
    return mLog.Call("SetMakerName " + std::string(name));
  }
  AAX_Result SetPackageVersionNumber(uint32_t version) override
  {
    return mLog.Call("SetPackageVersionNumber " + Hex(version));
  }
};

// Each assertion report becomes "path:line expression flags". The call returns success, so reports
// never change the description's result.
struct RecordingHostServices : AAX_IHostServices
{
  std::vector<std::string> mReports;
  AAX_Result HandleAssertFailure(const char* sourcePath, int32_t line, const char* expression,
                                 int32_t flags) override
  {
    mReports.push_back(std::string(sourcePath) + ":" + std::to_string(line) + " " + expression + " " +
                       std::to_string(flags));
    return AAX_SUCCESS;
  }
};

// Expected report lines, built in the format of RecordingHostServices; the two differ only in
// their line number.
const std::string kComponentReport = "IPlug\\AAX\\IPlugAAX_Describe:236 err == AAX_SUCCESS 1";
const std::string kRegisterReport = "IPlug\\AAX\\IPlugAAX_Describe:251 err == AAX_SUCCESS 1";

// Used both as a fault key and as a call left out of the expected log.
const std::string kRegisterEffect = "RegisterEffect com.TarnHollow.aax.Tulvo";

// The full call order of a successful description. The expected log for each failure case is
// derived from it by removing calls.
const std::vector<std::string> kAllCalls = {
    "CreateEffectDescriptor",
    "AddEffectName Tulvo",
    "AddPackageLabel Tulvo",
    "AddEffectCategory 1",
    "AddComponent IEF1 IEA1",
    "AddComponent IEF2 IEA2",
    "AddCreateCallback 0",
#if !defined(NO_IGRAPHICS) // without the graphics layer the description registers no editor
    "AddCreateCallback 1",
#endif
    kRegisterEffect,
    "SetMakerName Tarn Hollow",
    "SetPackageVersionNumber 00020000",
};

// Removes every occurrence of each listed call. A call absent from the list, such as
// "AddCreateCallback 1" in a build without graphics, is ignored, so one list serves both builds.
std::vector<std::string> Without(std::vector<std::string> calls, const std::vector<std::string>& left)
{
  for (const std::string& call : left)
    std::erase(calls, call);
  return calls;
}

// Host services are set before each test so assertions reach mHost. They are cleared afterwards so
// later tests do not report into a destroyed fixture.
class DescribePluginTest : public ::testing::Test
{
protected:
  void SetUp() override { AAX_SetHostServices(&mHost); }
  void TearDown() override { AAX_SetHostServices(nullptr); }

  RecordingHostServices mHost;
  RecordingCollection mCollection;
};

TEST_F(DescribePluginTest, AllStepsSucceeding)
{
  EXPECT_EQ(AAXRegisterPlugin(&mCollection), AAX_SUCCESS);
  EXPECT_EQ(mCollection.mLog.mCalls, kAllCalls);
  EXPECT_TRUE(mHost.mReports.empty());
  EXPECT_EQ(mCollection.mRegisteredDescriptor, mCollection.mDescriptor.get());

  const RecordingDescriptor& descriptor = *mCollection.mDescriptor;
  // Identifier 0 carries the effect's creation procedure, matching the "AddCreateCallback 0" line.
  EXPECT_EQ(descriptor.mCreateCallbacks.at(0), &iplug::CreateEffectCallback);
#if defined(NO_IGRAPHICS)
  EXPECT_EQ(descriptor.mCreateCallbacks.size(), 1u);
#else
  EXPECT_EQ(descriptor.mCreateCallbacks.at(1), &iplug::CreateGuiCallback);
#endif

  // One row per component: stem formats and identifiers.
  struct Expected
  {
    AAX_CPropertyValue mStemFormat;
    const char* mNative;
    const char* mAudioSuite;
  };
  // These stem formats equal the one-channel and two-channel rows of the StemFormatForChannelCount
  // table.
  const Expected expected[] = {{0x00000001, "IEF1", "IEA1"}, {0x00010002, "IEF2", "IEA2"}};
  ASSERT_EQ(descriptor.mComponents.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
  {
    SCOPED_TRACE(i);
    const RecordingComponent& component = *descriptor.mComponents[i];
    // The plug-in IDs are derived as the first code plus the row index, so row 1 differs from row
    // 0 only in its last byte.
    const std::map<AAX_EProperty, AAX_CPropertyValue> properties = {
        {AAX_eProperty_InputStemFormat, expected[i].mStemFormat},
        {AAX_eProperty_OutputStemFormat, expected[i].mStemFormat},
        {AAX_eProperty_LatencyContribution, 0},
        {AAX_eProperty_CanBypass, 1},
        {AAX_eProperty_ManufacturerID, AAX_CPropertyValue(0x5165736B)}, // 'Qesk'
        {AAX_eProperty_ProductID, AAX_CPropertyValue(0x52323731)},      // 'R271'
        {AAX_eProperty_PlugInID_Native, AAX_CPropertyValue(FourCharCode("IEF1") + uint32_t(i))},
        {AAX_eProperty_PlugInID_AudioSuite, AAX_CPropertyValue(FourCharCode("IEA1") + uint32_t(i))},
    };
    EXPECT_EQ(component.mProperties.mValues, properties);
    EXPECT_EQ(Code(component.mProperties.mValues.at(AAX_eProperty_PlugInID_Native)), expected[i].mNative);
    // The nodes must arrive in this order, since the comparison is of vectors, not sets.
    const std::vector<std::string> nodes = {
        "audio in",      "audio out",        "buffer length",
        "master bypass", "midi 2 Transport", "private data " + std::to_string(sizeof(void*))};
    EXPECT_EQ(component.mNodes, nodes);
    EXPECT_NE(component.mRenderProcedure, nullptr);
    EXPECT_EQ(component.mRenderProperties, &component.mProperties);
  }
}

// A second registration on a fresh collection must log exactly the same calls, so no state left
// over from the first may change the description.
TEST_F(DescribePluginTest, RepeatedRegistrationMakesTheSameCalls)
{
  ASSERT_EQ(AAXRegisterPlugin(&mCollection), AAX_SUCCESS);
  RecordingCollection second;
  ASSERT_EQ(AAXRegisterPlugin(&second), AAX_SUCCESS);
  EXPECT_EQ(second.mLog.mCalls, mCollection.mLog.mCalls);
}

// With no descriptor the description stops at once with AAX_ERROR_NULL_OBJECT, making no further
// calls and no reports.
TEST_F(DescribePluginTest, NoDescriptor)
{
  mCollection.mGivesDescriptor = false;
  EXPECT_EQ(AAXRegisterPlugin(&mCollection), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mCollection.mLog.mCalls, std::vector<std::string>{"CreateEffectDescriptor"});
  EXPECT_TRUE(mHost.mReports.empty());
}

// mCallsLeftOut is removed from kAllCalls to give the expected log, and mFaults is copied into the
// collection's log before registering.
struct FailureCase
{
  const char* mName;
  std::map<std::string, AAX_Result> mFaults;
  AAX_Result mExpectedResult;
  std::vector<std::string> mExpectedReports;
  std::vector<std::string> mCallsLeftOut;
};

// Every call that follows the first AddComponent, left out when that component fails.
const std::vector<std::string> kAfterFirstComponent = {
    "AddComponent IEF2 IEA2", "AddCreateCallback 0",      "AddCreateCallback 1",
    kRegisterEffect,          "SetMakerName Tarn Hollow", "SetPackageVersionNumber 00020000"};

// Label, maker and version failures leave the result at AAX_SUCCESS. Name and category failures
// still describe both components but skip RegisterEffect. The combined case expects the two codes
// ORed together: -20009 | -20004 equals -20001.
const FailureCase kFailureCases[] = {
    {"PackageLabel", {{"AddPackageLabel Tulvo", -20009}}, AAX_SUCCESS, {}, {}},
    {"MakerName", {{"SetMakerName Tarn Hollow", -20009}}, AAX_SUCCESS, {}, {}},
    {"PackageVersion", {{"SetPackageVersionNumber 00020000", -20009}}, AAX_SUCCESS, {}, {}},
    {"EffectName",
     {{"AddEffectName Tulvo", -20009}},
     -20009,
     {kComponentReport, kComponentReport, kRegisterReport},
     {kRegisterEffect}},
    {"Category",
     {{"AddEffectCategory 1", -20004}},
     -20004,
     {kComponentReport, kComponentReport, kRegisterReport},
     {kRegisterEffect}},
    {"NameAndCategoryCombined",
     {{"AddEffectName Tulvo", -20009}, {"AddEffectCategory 1", -20004}},
     -20009 | -20004,
     {kComponentReport, kComponentReport, kRegisterReport},
     {kRegisterEffect}},
    {"EffectCreateCallback", {{"AddCreateCallback 0", -20010}}, -20010, {kRegisterReport}, {kRegisterEffect}},
#if !defined(NO_IGRAPHICS)
    {"GuiCreateCallback", {{"AddCreateCallback 1", -20010}}, -20010, {kRegisterReport}, {kRegisterEffect}},
#endif
    {"RegisterEffect", {{kRegisterEffect, -20001}}, -20001, {kRegisterReport}, {}},
    // A failing call inside the component description escapes as an exception: nothing follows it.
    {"FirstComponent", {{"AddComponent IEF1 IEA1", -20008}}, -20008, {}, kAfterFirstComponent},
    {"SecondComponent",
     {{"AddComponent IEF2 IEA2", -20008}},
     -20008,
     {},
     {"AddCreateCallback 0", "AddCreateCallback 1", kRegisterEffect, "SetMakerName Tarn Hollow",
      "SetPackageVersionNumber 00020000"}},
};

// Inherits the host-services setup, so reports in every case reach mHost.
class DescribePluginFailureTest : public DescribePluginTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(DescribePluginFailureTest, ResultReportsAndCalls)
{
  const FailureCase& failure = GetParam();
  // Faults must be set before registration, since the log consults them on each call.
  mCollection.mLog.mFaults = failure.mFaults;
  EXPECT_EQ(AAXRegisterPlugin(&mCollection), failure.mExpectedResult);
  EXPECT_EQ(mHost.mReports, failure.mExpectedReports);
  EXPECT_EQ(mCollection.mLog.mCalls, Without(kAllCalls, failure.mCallsLeftOut));
}

// Prints a case by its name, so a failing expectation names the case and not its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
  *os << c.mName;
}

// Each case's mName becomes its test name, so names must be unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Failures, DescribePluginFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.mName); });

// No fixture is used here, so host services are cleared explicitly. The failure code must still
// come back even though the reports have nowhere to go.
TEST(DescribePluginWithoutHostServices, FailuresReportNothingAndStillFail)
{
  AAX_SetHostServices(nullptr);
  RecordingCollection collection;
  collection.mLog.mFaults = {{"AddEffectName Tulvo", -20009}};
  EXPECT_EQ(AAXRegisterPlugin(&collection), -20009);
}

TEST(StemFormatForChannelCount, EveryCount)
{
  // Channel counts outside the table, 0 included, have no stem format.
  std::map<int32_t, uint32_t> expected = {
      {1, 0x00000001}, {2, 0x00010002}, {3, 0x00020003}, {4, 0x000E0004},  {5, 0x00050005},  {6, 0x00060006},
      {7, 0x000B0007}, {8, 0x000C0008}, {9, 0x00120009}, {10, 0x000D000A}, {16, 0x00130010},
  };
  // Counts 0, 11 to 15 and 17 to 40 are absent from the table, so for these the expected value is
  // 0xFF9C0000.
  for (int32_t channels = 0; channels <= 40; ++channels)
  {
    SCOPED_TRACE(channels);
    const auto row = expected.find(channels);
    const uint32_t format = row == expected.end() ? 0xFF9C0000u : row->second;
    const iplug::IOConfig config{{channels, 99}, {99, channels}};
    EXPECT_EQ(uint32_t(StemFormatForChannelCount(config, BusDirection::kInput, 0)), format);
    EXPECT_EQ(uint32_t(StemFormatForChannelCount(config, BusDirection::kOutput, 1)), format);
  }
}

TEST(FillSetupInfo, ConfigurationsOfTheChannelText)
{
  const iplug::ChannelIOList channelIO = iplug::ParseChannelIO(kAaxChannelIO);
  // One configuration per native type identifier, matching the one component per row checked in
  // AllStepsSucceeding.
  ASSERT_EQ(channelIO.mConfigs.size(), std::size(kAaxNativeTypeIds));
  iplug::AlgorithmSetupInfo setup;
  // Configuration 1 is the second one, described with the second pair of identifiers. Its stem
  // formats must therefore equal the two-channel row.
  FillSetupInfo(channelIO.mConfigs[1], FourCharCode("IEF2"), FourCharCode("IEA2"), setup);
  EXPECT_FALSE(setup.mWantsMidiIn);
  EXPECT_FALSE(setup.mWantsMidiOut);
  EXPECT_TRUE(setup.mWantsTransport);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  EXPECT_EQ(uint32_t(setup.mInputStemFormat), 0x00010002u);
  EXPECT_EQ(uint32_t(setup.mOutputStemFormat), 0x00010002u);
  EXPECT_TRUE(setup.mCanBypass);
  EXPECT_EQ(setup.mManufacturerId, 0x5165736Bu);
  EXPECT_EQ(setup.mProductId, 0x52323731u);
  EXPECT_EQ(setup.mPluginId, 0x49454632u);
  EXPECT_EQ(setup.mAudioSuiteId, 0x49454132u);
  EXPECT_EQ(setup.mLatencyContribution, 0);
  // Hybrid stems are unused, so they carry the same no-format value as uncovered channel counts.
  EXPECT_EQ(uint32_t(setup.mHybridInputStemFormat), 0xFF9C0000u);
  EXPECT_EQ(uint32_t(setup.mHybridOutputStemFormat), 0xFF9C0000u);
  EXPECT_EQ(setup.mNumAdditionalInputMIDINodes, 0);
}
} // namespace
