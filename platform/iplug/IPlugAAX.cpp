// Stand-in for the plug-in framework kit's AAX wrapper: the plug-in base of an AAX instance, its
// host-facing parameter side and its render road.

#include "platform/iplug/IPlugAAX.h"

#include <algorithm>

#include "platform/aax/AAX_IAutomationDelegate.h"
#include "platform/aax/AAX_IController.h"

namespace iplug
{

// Walks the host's record pointers up to instancesEnd and renders each instance in array order. A
// null record, a null private-data block, or a block whose mPlug is still null (ResetFieldData is
// what writes it) is skipped, and that instance's output buffers are left untouched.
void RenderAllInstances(AAX_SIPlugRenderInfo* const instancesBegin[], const void* instancesEnd) noexcept
{
  for (AAX_SIPlugRenderInfo* const* walk = instancesBegin; walk < instancesEnd; ++walk)
  {
    const AAX_SIPlugRenderInfo* info = *walk;
    if (info != nullptr && info->mPrivateData != nullptr && info->mPrivateData->mPlug != nullptr)
      info->mPrivateData->mPlug->RenderBlock(*info);
  }
}

// Returns AAX_SUCCESS even for an identifier that names no parameter of the plug-in, because
// ApplyHostParamValue then changes nothing.
AAX_Result AAX_CIPlugParameters::UpdateParameterNormalizedValue(AAX_CParamID parameterId, double value)
{
  ApplyHostParamValue(parameterId, value);
  return AAX_SUCCESS;
}

// Every render buffer is allocated here for kMaxBlockFrames, so rendering never allocates. With 2
// inputs and 2 outputs, each buffer holds 2 × 4096 doubles. The bypass delay is sized to the
// larger of the two channel counts.
IPlugAAX::IPlugAAX(const CreationInfo&, const PluginConfig& config)
    : IPlugAPIBase(config), IPlugProcessor(config),
      mInputBuffer(size_t(MaxNChannels(kInput)) * size_t(kMaxBlockFrames), 0.0),
      mOutputBuffer(size_t(MaxNChannels(kOutput)) * size_t(kMaxBlockFrames), 0.0),
      mBypassDelay(std::max(MaxNChannels(kInput), MaxNChannels(kOutput)))
{
  // Parameter 0 becomes "1" and parameter 9 becomes "10". ParamIndexOfId maps these strings back
  // to indices.
  for (int32_t i = 0; i < NParams(); ++i)
    mParamIds.push_back(std::to_string(i + 1));
  // Pointer c addresses row c of the flat buffer, so channel 1 starts 4096 doubles in.
  for (int32_t c = 0; c < MaxNChannels(kInput); ++c)
    mInputPointers.push_back(mInputBuffer.data() + size_t(c) * size_t(kMaxBlockFrames));
  for (int32_t c = 0; c < MaxNChannels(kOutput); ++c)
    mOutputPointers.push_back(mOutputBuffer.data() + size_t(c) * size_t(kMaxBlockFrames));
  // The pass-through starts at the configured latency; ReportLatency keeps it in step afterwards.
  mBypassDelay.SetDelay(config.latency);
}

IPlugAAX::~IPlugAAX()
{
  StopIdleTimer();
}

AAX_CParamID IPlugAAX::ParamIdAt(int32_t paramIdx) const
{
  if (paramIdx < 0 || paramIdx >= NParams()) return nullptr;
  return mParamIds[size_t(paramIdx)].c_str();
}

int32_t IPlugAAX::ParamIndexOfId(AAX_CParamID parameterId) const
{
  // Null, empty and leading-zero identifiers are rejected, so each index has one spelling: "01",
  // "0" and "Master Bypass" all give -1.
  if (parameterId == nullptr || parameterId[0] < '1' || parameterId[0] > '9') return -1;
  int64_t number = 0;
  for (const char* c = parameterId; *c != '\0'; ++c)
  {
    if (*c < '0' || *c > '9') return -1;
    number = number * 10 + (*c - '0');
    // Stops as soon as the running number passes NParams, so a long digit string cannot overflow.
    // With 12 parameters, "13" fails at its second digit and "12" gives index 11.
    if (number > NParams()) return -1;
  }
  return int32_t(number - 1);
}

AAX_Result IPlugAAX::GetParameterNormalizedValue(AAX_CParamID parameterId, double* value) const
{
  const int32_t paramIdx = ParamIndexOfId(parameterId);
  // Identifiers outside this plug-in's list, such as the master bypass, go to the base class. For
  // the plug-in's own identifiers, a null value pointer is an error.
  if (paramIdx < 0) return AAX_CIPlugParameters::GetParameterNormalizedValue(parameterId, value);
  if (value == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *value = ParamAt(paramIdx)->GetNormalized();
  return AAX_SUCCESS;
}

void IPlugAAX::ApplyHostParamValue(AAX_CParamID parameterId, double normalizedValue)
{
  const int32_t paramIdx = ParamIndexOfId(parameterId);
  if (paramIdx < 0) return;
  ParamAt(paramIdx)->SetNormalized(normalizedValue);
  QueueParamForEditor(paramIdx);
  NotifyParamChange(paramIdx, kHost, 0);
}

void IPlugAAX::InformHostOfParamValue(int32_t paramIdx, double normalizedValue)
{
  // Touch, set and release are posted in that order around the one value. Nothing is sent without
  // an automation delegate or for an index outside the list.
  AAX_IAutomationDelegate* automation = AutomationDelegate();
  AAX_CParamID parameterId = ParamIdAt(paramIdx);
  if (automation == nullptr || parameterId == nullptr) return;
  automation->PostTouchRequest(parameterId);
  automation->PostSetValueRequest(parameterId, normalizedValue);
  automation->PostReleaseRequest(parameterId);
}

AAX_Result IPlugAAX::EffectInit()
{
  return InitializeEffect();
}

AAX_Result IPlugAAX::InitializeEffect()
{
  for (int32_t i = 0; i < NParams(); ++i)
  {
    const IParam& param = *ParamAt(i);
    AAX_ParameterDescription description;
    description.mId = mParamIds[size_t(i)];
    description.mName = param.GetName();
    description.mMinimum = param.GetMin();
    description.mMaximum = param.GetMax();
    description.mDefaultNormalized = param.GetDefaultNormalized();
    description.mAutomatable = param.GetCanAutomate();
    description.mDisplayUnit = param.GetLabel();
    switch (param.Type())
    {
    case IParam::kTypeDouble:
      description.mKind = AAX_eParameterKind_Double;
      // Only double parameters set a count of display decimals.
      description.mDisplayDecimals = 2;
      break;
    case IParam::kTypeBool:
      description.mKind = AAX_eParameterKind_Boolean;
      break;
    // Every type other than double and bool is published as an integer parameter.
    default:
      description.mKind = AAX_eParameterKind_Integer;
      break;
    }
    AddParameter(description);
  }

  // Published after the plug-in's parameters. ParamIndexOfId maps its identifier to -1, so host
  // changes to it touch no plug-in parameter; rendering sees it through mMasterBypass instead.
  AAX_ParameterDescription masterBypass;
  masterBypass.mId = kAAX_ParamID_MasterBypass;
  masterBypass.mName = "Master Bypass";
  masterBypass.mKind = AAX_eParameterKind_Boolean;
  masterBypass.mMinimum = 0.0;
  masterBypass.mMaximum = 1.0;
  masterBypass.mDefaultNormalized = 0.0;
  AddParameter(masterBypass);

  double sampleRateHz = 0.0;
  // If the host fails or reports a rate that is not positive, the current sample rate is kept;
  // ResetProcessing runs either way.
  if (Controller()->GetSampleRate(&sampleRateHz) == AAX_SUCCESS && sampleRateHz > 0.0)
    SetSampleRate(sampleRateHz);
  ResetProcessing();
  return AAX_SUCCESS;
}

void IPlugAAX::ReportLatency(int32_t latencySamples) noexcept
{
  if (AAX_IController* controller = Controller()) controller->SetSignalLatency(latencySamples);
  IPlugProcessor::ReportLatency(latencySamples);
  mBypassDelay.SetDelay(latencySamples);
}

void IPlugAAX::RenderBlock(const AAX_SIPlugRenderInfo& info) noexcept
{
  // A negative count becomes 0. The do-while below still calls RunProcessBlock once with 0 frames.
  // A block of 10000 frames runs as pieces of 4096, 4096 and 1808.
  const int32_t nFrames = std::max(info.mNumSamples, 0);
  // A null buffer array counts as zero connected channels whatever the host's count, so
  // RunProcessBlock never indexes it.
  SetConnectedChannels(kInput, info.mInputs != nullptr ? info.mNumInputChannels : 0);
  SetConnectedChannels(kOutput, info.mOutputs != nullptr ? info.mNumOutputChannels : 0);
  // The block size only grows here; it never shrinks.
  if (nFrames > BlockSize())
  {
    // The render buffers already hold kMaxBlockFrames: growing the block size allocates nothing.
    SetBlockSize(nFrames);
    ResetProcessing();
  }
  int32_t offset = 0;
  do
  {
    const int32_t piece = std::min(nFrames - offset, kMaxBlockFrames);
    RunProcessBlock(info, offset, piece);
    offset += piece;
  } while (offset < nFrames);
}

void IPlugAAX::RunProcessBlock(const AAX_SIPlugRenderInfo& info, int32_t offset, int32_t nFrames) noexcept
{
  const int32_t nIn = CountConnectedChannels(kInput);
  const int32_t nOut = CountConnectedChannels(kOutput);
  const int32_t maxIn = MaxNChannels(kInput);
  const int32_t maxOut = MaxNChannels(kOutput);

  // Inputs the host has not connected are silent scratch channels.
  for (int32_t c = 0; c < maxIn; ++c)
  {
    double* in = mInputPointers[size_t(c)];
    // Only connected channels are read from the host, at offset + i within its buffer; the rest
    // are zero-filled.
    const float* host = c < nIn ? info.mInputs[c] : nullptr;
    if (host != nullptr)
      for (int32_t i = 0; i < nFrames; ++i)
        in[i] = double(host[offset + i]);
    else
      std::fill(in, in + nFrames, 0.0);
  }

  // The pass-through line takes in every block, processed or not, so that a master bypass starting
  // later passes the input of exactly the reported latency ago rather than that of an earlier
  // bypass. Its output is the block's output only under master bypass; otherwise the processing
  // overwrites it.
  const int32_t nDelayed = std::min(maxIn, maxOut);
  // Only channels present on both sides are delayed. With 2 inputs and 6 outputs, outputs 0 and 1
  // carry the delayed input.
  mBypassDelay.Process(mInputPointers.data(), mOutputPointers.data(), nDelayed, nFrames);
  if (info.mMasterBypass != 0)
  {
    // Outputs with no matching input have nothing to pass through, so under bypass they are
    // silent.
    for (int32_t c = nDelayed; c < maxOut; ++c)
      std::fill(mOutputPointers[size_t(c)], mOutputPointers[size_t(c)] + nFrames, 0.0);
  }
  else
  {
    ProcessAudioBlock(mInputPointers.data(), mOutputPointers.data(), nFrames);
  }

  // Only connected outputs are copied back to the host, and null channel pointers are skipped.
  for (int32_t c = 0; c < nOut; ++c)
  {
    float* host = info.mOutputs[c];
    if (host == nullptr) continue;
    const double* out = mOutputPointers[size_t(c)];
    for (int32_t i = 0; i < nFrames; ++i)
      host[offset + i] = float(out[i]);
  }
}

} // namespace iplug
