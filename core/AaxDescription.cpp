/*
 * Builds the AAX description of the effect. DescribePlugin creates a descriptor and adds to it one
 * name and package label per line of kAaxEffectName, the category, one algorithm component per
 * channel configuration and the create callbacks. It registers the effect only if every earlier
 * step succeeded. FillSetupInfo turns one parsed configuration and its pair of type ids into a
 * setup record, with stem formats from StemFormatForChannelCount. A failed step is reported to the
 * host through ReportFailedStep, but later steps still run, and the maker name and package version
 * are set either way.
 */
#include "core/AaxDescription.h"

#include "platform/aax/AAX_Assert.h"

#include <algorithm>
#include <string>
#include <string_view>

AAX_EStemFormat StemFormatForChannelCount(const iplug::IOConfig& config, BusDirection direction,
                                          int32_t busIndex)
{
  const std::vector<int32_t>& buses =
      direction == BusDirection::kInput ? config.mInputBusChannels : config.mOutputBusChannels;
  // A negative index or one past the configuration's bus list gives AAX_eStemFormat_None instead
  // of reading out of range.
  if (busIndex < 0 || size_t(busIndex) >= buses.size()) return AAX_eStemFormat_None;
  // The first row with an equal count wins; a count missing from the table, such as 11, falls
  // through to None.
  for (const AaxStemFormatRow& row : kAaxStemFormats)
    if (row.mChannelCount == buses[size_t(busIndex)]) return row.mStemFormat;
  return AAX_eStemFormat_None;
}

void FillSetupInfo(const iplug::IOConfig& config, AAX_CTypeID nativeTypeId, AAX_CTypeID audioSuiteTypeId,
                   iplug::AlgorithmSetupInfo& setup)
{
  setup.mWantsMidiIn = false;
  setup.mWantsMidiOut = false;
  setup.mWantsTransport = true;
  const int32_t outputBuses = int32_t(config.mOutputBusChannels.size());
  // Every output bus after the first is an aux stem: one output bus gives 0, three give 2, and
  // none gives -1, which is clamped to 0.
  setup.mNumAuxOutputStems = std::clamp(outputBuses - 1, 0, iplug::kMaxAuxOutputStems);
  setup.mInputStemFormat = StemFormatForChannelCount(config, BusDirection::kInput, 0);
  setup.mOutputStemFormat = StemFormatForChannelCount(config, BusDirection::kOutput, 0);
  setup.mCanBypass = true;
  setup.mManufacturerId = kAaxManufacturerId;
  setup.mProductId = kAaxProductId;
  setup.mPluginId = nativeTypeId;
  setup.mAudioSuiteId = audioSuiteTypeId;
  setup.mLatencyContribution = 0;
}

namespace
{
void ReportFailedStep(int32_t line)
{
  ReportAssertionToHost(kAaxDescribeSourcePath, line, kAaxDescribeAssertion, 1);
}
} // namespace

// Results are ORed: AAX error codes are negative, so any failure leaves the combination non-zero.
AAX_Result DescribePlugin(AAX_ICollection* collection)
{
  AAX_Result err = AAX_SUCCESS;
  AAX_IEffectDescriptor* descriptor = collection->CreateEffectDescriptor();
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;

  std::string_view names = kAaxEffectName;
  for (;;)
  {
    const size_t lineEnd = names.find('\n');
    const std::string line(names.substr(0, lineEnd));
    // An empty line ends the list, so a blank line or a trailing '\n' stops it, and an empty name
    // adds nothing.
    if (line.empty()) break;
    err |= descriptor->AddEffectName(line.c_str());
    collection->AddPackageLabel(line.c_str());
    // With no '\n' left, substr took the rest of the string, so that line was the last.
    if (lineEnd == std::string_view::npos) break;
    names.remove_prefix(lineEnd + 1);
  }

  err |= descriptor->AddEffectCategory(kAaxEffectCategory);

  const iplug::ChannelIOList channelIO = iplug::ParseChannelIO(kAaxChannelIO);
  // A configuration without both a native and an AudioSuite type id gets no component.
  const size_t configCount =
      std::min({channelIO.mConfigs.size(), std::size(kAaxNativeTypeIds), std::size(kAaxAudioSuiteTypeIds)});
  for (size_t i = 0; i < configCount; ++i)
  {
    iplug::AlgorithmSetupInfo setup;
    FillSetupInfo(channelIO.mConfigs[i], kAaxNativeTypeIds[i], kAaxAudioSuiteTypeIds[i], setup);
    err |= iplug::DescribeAlgorithm(descriptor, setup);
    // On the combined result: once a step failed, this repeats after every later component.
    if (err != AAX_SUCCESS) ReportFailedStep(kAaxDescribeComponentLine);
  }

  err |= descriptor->AddCreateCallback(iplug::CreateEffectCallback, kAAX_ProcPtrID_Create_EffectParameters);
#if !defined(NO_IGRAPHICS)
  err |= descriptor->AddCreateCallback(iplug::CreateGuiCallback, kAAX_ProcPtrID_Create_EffectGUI);
#endif

  if (err != AAX_SUCCESS)
    ReportFailedStep(kAaxDescribeRegisterLine);
  else
  {
    // Assigned, not ORed, because err is known to be AAX_SUCCESS here.
    err = collection->RegisterEffect(kAaxEffectId, descriptor);
    if (err != AAX_SUCCESS) ReportFailedStep(kAaxDescribeRegisterLine);
  }

  collection->SetMakerName(kAaxMakerName);
  collection->SetPackageVersionNumber(kAaxPackageVersion);
  return err;
}
