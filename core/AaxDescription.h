#pragma once
// The AAX description of the effect: what registration declares to the host.

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_Exports.h"
#include "platform/iplug/IPlugAAXDescribe.h"
#include "platform/iplug/IPlugChannelIO.h"

#include <cstdint>

constexpr const char* kAaxEffectName = "Tulvo"; // name lines, separated by '\n'
constexpr uint32_t kAaxEffectCategory = AAX_ePlugInCategory_EQ;
constexpr const char* kAaxChannelIO = "1-1 2-2";
constexpr AAX_CTypeID kAaxManufacturerId = FourCharCode("Qesk");
constexpr AAX_CTypeID kAaxProductId = FourCharCode("R271");
// A top-level domain, the maker's name without spaces, "aax" and the effect's name.
constexpr const char* kAaxEffectId = "com.TarnHollow.aax.Tulvo";
constexpr const char* kAaxMakerName = "Tarn Hollow";
constexpr uint32_t kAaxPackageVersion = 0x00020000;

// One entry per configuration of kAaxChannelIO, in its order.
constexpr AAX_CTypeID kAaxNativeTypeIds[] = {FourCharCode("IEF1"), FourCharCode("IEF2")};
constexpr AAX_CTypeID kAaxAudioSuiteTypeIds[] = {FourCharCode("IEA1"), FourCharCode("IEA2")};

// The assertion reports of DescribePlugin: source, lines and expression as the host sees them.
constexpr const char* kAaxDescribeSourcePath = "IPlug\\AAX\\IPlugAAX_Describe";
constexpr int32_t kAaxDescribeComponentLine = 236;
constexpr int32_t kAaxDescribeRegisterLine = 251;
constexpr const char* kAaxDescribeAssertion = "err == AAX_SUCCESS";

struct AaxStemFormatRow
{
  int32_t mChannelCount;
  AAX_EStemFormat mStemFormat;
};

// Stem format by channel count; every other count has AAX_eStemFormat_None.
constexpr AaxStemFormatRow kAaxStemFormats[] = {
    {1, AAX_MakeStemFormat(0, 1)},    {2, AAX_MakeStemFormat(1, 2)},    {3, AAX_MakeStemFormat(2, 3)},
    {4, AAX_MakeStemFormat(14, 4)},   {5, AAX_MakeStemFormat(5, 5)},    {6, AAX_MakeStemFormat(6, 6)},
    {7, AAX_MakeStemFormat(11, 7)},   {8, AAX_MakeStemFormat(12, 8)},   {9, AAX_MakeStemFormat(18, 9)},
    {10, AAX_MakeStemFormat(13, 10)}, {16, AAX_MakeStemFormat(19, 16)},
};

enum class BusDirection
{
  kInput,
  kOutput,
};

// The stem format of one bus of the configuration; AAX_eStemFormat_None for a bus it lacks.
AAX_EStemFormat StemFormatForChannelCount(const iplug::IOConfig& config, BusDirection direction,
                                          int32_t busIndex);

// Fills the fields of one component's setup record; makes no AAX call.
void FillSetupInfo(const iplug::IOConfig& config, AAX_CTypeID nativeTypeId, AAX_CTypeID audioSuiteTypeId,
                   iplug::AlgorithmSetupInfo& setup);

// DescribePlugin(AAX_ICollection*) is declared with the registration routine that calls it.
