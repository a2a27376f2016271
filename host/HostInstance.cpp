/*
 * Wraps one effect instance made by the module's create callback. The controller answers
 * sample-rate and latency calls. Value requests that the instance posts are queued and replayed
 * into it by AnswerRequests after each parameter change or state restore. Render fills a zeroed
 * context record at the component's declared offsets and calls its render procedure. Parameters
 * are read from the instance on every call, and state goes through its first chunk.
 */
#include "host/HostInstance.h"

#include <cstring>

#include "host/HostError.h"

AAX_Result HostController::GetSampleRate(double* sampleRateHz) const
{
  if (sampleRateHz == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *sampleRateHz = mSampleRateHz;
  return AAX_SUCCESS;
}

AAX_Result HostController::SetSignalLatency(int32_t latencySamples)
{
  mLatencySamples.store(latencySamples);
  return AAX_SUCCESS;
}

// Touch and release requests are accepted and ignored; only value requests are kept.
AAX_Result HostAutomation::PostTouchRequest(AAX_CParamID)
{
  return AAX_SUCCESS;
}

AAX_Result HostAutomation::PostSetValueRequest(AAX_CParamID parameterId, double normalizedValue)
{
  if (parameterId == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  // The request is only queued here; AnswerRequests applies it later.
  mPending.push_back({parameterId, normalizedValue});
  return AAX_SUCCESS;
}

AAX_Result HostAutomation::PostReleaseRequest(AAX_CParamID)
{
  return AAX_SUCCESS;
}

namespace
{
std::vector<std::max_align_t> ZeroedBlock(size_t bytes)
{
  // Rounds up to whole max_align_t elements plus one more, so the block is aligned for any field
  // and never empty: with a 16-byte max_align_t, 20 bytes give 3 elements and 0 bytes give 1.
  return std::vector<std::max_align_t>((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1,
                                       std::max_align_t{});
}
} // namespace

HostInstance::HostInstance(const HostCollection& description, const HostComponent& component,
                           double sampleRateHz)
    : mComponent(component)
{
  mController.mSampleRateHz = sampleRateHz;
  // at throws std::out_of_range when no create callback was registered for effect parameters,
  // before any instance exists.
  const AAX_CProcPtr create = description.mCreateCallbacks.at(kAAX_ProcPtrID_Create_EffectParameters);
  mInstance = static_cast<AAX_IEffectParameters*>(create());
  if (mInstance == nullptr) throw HostError("the module made no effect instance");
  try
  {
    if (const AAX_Result result = mInstance->Initialize(&mController, &mAutomation); result != AAX_SUCCESS)
      throw HostError("the effect instance failed to initialise with code " + std::to_string(result));
    // Initialize must precede this query; mMasterBypassId stays empty when no parameter is named
    // "Master Bypass".
    for (const HostParameter& parameter : Parameters())
      if (parameter.mName == "Master Bypass") mMasterBypassId = parameter.mId;

    mRecord = ZeroedBlock(component.RecordSize());
    if (component.mPrivateDataField >= 0)
    {
      mPrivateData = ZeroedBlock(size_t(component.mPrivateDataSize));
      // The instance sets up the zeroed block first, and only then is the block's address written
      // into its record field.
      if (const AAX_Result result = mInstance->ResetFieldData(
              component.mPrivateDataField, mPrivateData.data(), uint32_t(component.mPrivateDataSize));
          result != AAX_SUCCESS)
        throw HostError("the effect instance refused its private data with code " + std::to_string(result));
      WriteField<void*>(component.mPrivateDataField, mPrivateData.data());
    }
  }
  catch (...)
  {
    // Any failure after creation, including a failed Initialize, undoes the instance before
    // rethrowing, because the destructor does not run for a constructor that throws.
    mInstance->Uninitialize();
    mInstance->Release();
    throw;
  }
}

HostInstance::~HostInstance()
{
  mInstance->Uninitialize();
  mInstance->Release();
}

template <typename T> void HostInstance::WriteField(AAX_CFieldIndex field, T value) noexcept
{
  // memcpy at a byte offset avoids misaligned or type-punned stores; a negative index means no
  // such field, so nothing is written.
  if (field >= 0) std::memcpy(reinterpret_cast<unsigned char*>(mRecord.data()) + field, &value, sizeof(T));
}

std::vector<HostParameter> HostInstance::Parameters() const
{
  std::vector<HostParameter> parameters;
  int32_t count = 0;
  mInstance->GetNumberOfParameters(&count);
  for (int32_t i = 0; i < count; ++i)
  {
    AAX_CParamID id = nullptr;
    // An index whose ID lookup fails or gives null is skipped, so the list can be shorter than
    // count.
    if (mInstance->GetParameterIDFromIndex(i, &id) != AAX_SUCCESS || id == nullptr) continue;
    HostParameter parameter;
    parameter.mId = id;
    char name[64] = {};
    mInstance->GetParameterName(id, name, int32_t(sizeof(name)));
    parameter.mName = name;
    mInstance->GetParameterKind(id, &parameter.mKind);
    mInstance->GetParameterRange(id, &parameter.mMinimum, &parameter.mMaximum);
    mInstance->GetParameterDefaultNormalizedValue(id, &parameter.mDefaultNormalized);
    AAX_CBoolean automatable = 0;
    mInstance->GetParameterIsAutomatable(id, &automatable);
    parameter.mAutomatable = automatable != 0;
    mInstance->GetParameterNumberOfSteps(id, &parameter.mSteps);
    parameters.push_back(parameter);
  }
  return parameters;
}

HostParameter HostInstance::ParameterNamed(const std::string& name) const
{
  for (const HostParameter& parameter : Parameters())
    if (parameter.mName == name) return parameter;
  throw HostError("unknown parameter \"" + name + "\"");
}

void HostInstance::SetNormalized(const std::string& parameterId, double normalizedValue)
{
  if (const AAX_Result result = mInstance->SetParameterNormalizedValue(parameterId.c_str(), normalizedValue);
      result != AAX_SUCCESS)
    throw HostError("parameter " + parameterId + " refused its value with code " + std::to_string(result));
  AnswerRequests();
}

double HostInstance::Normalized(const std::string& parameterId) const
{
  double value = 0.0;
  mInstance->GetParameterNormalizedValue(parameterId.c_str(), &value);
  return value;
}

std::string HostInstance::DisplayText(const std::string& parameterId) const
{
  char text[64] = {};
  mInstance->GetParameterValueString(parameterId.c_str(), text, int32_t(sizeof(text)));
  return text;
}

void HostInstance::AnswerRequests()
{
  // An answer may raise further requests; each is answered once.
  while (!mAutomation.mPending.empty())
  {
    // Moving the list out first lets requests raised during the replay collect for the next round;
    // clear makes the moved-from vector surely empty. The loop ends when a round raises none.
    const std::vector<HostAutomation::Request> requests = std::move(mAutomation.mPending);
    mAutomation.mPending.clear();
    for (const HostAutomation::Request& request : requests)
      mInstance->SetParameterNormalizedValue(request.mParameterId.c_str(), request.mNormalizedValue);
  }
}

AAX_CTypeID HostInstance::StateChunkId() const
{
  int32_t count = 0;
  AAX_CTypeID id = 0;
  // The first chunk ID is taken as the state; an instance with no chunks can neither save nor
  // restore.
  if (mInstance->GetNumberOfChunks(&count) != AAX_SUCCESS || count < 1 ||
      mInstance->GetChunkIDFromIndex(0, &id) != AAX_SUCCESS)
    throw HostError("the effect instance has no state chunk");
  return id;
}

std::vector<uint8_t> HostInstance::SaveState()
{
  const AAX_CTypeID id = StateChunkId();
  uint32_t size = 0;
  if (const AAX_Result result = mInstance->ChunkSizeForId(id, &size); result != AAX_SUCCESS)
    throw HostError("the effect instance gave no state size, code " + std::to_string(result));
  // The buffer holds the chunk header followed by size zeroed data bytes; only the ID is set
  // before WriteChunk fills in the rest.
  std::vector<uint8_t> storage(kAaxChunkDataOffset + size, 0);
  AaxChunk* record = reinterpret_cast<AaxChunk*>(storage.data());
  record->mChunkId = int32_t(id);
  if (const AAX_Result result = mInstance->WriteChunk(id, record); result != AAX_SUCCESS)
    throw HostError("the effect instance gave no state, code " + std::to_string(result));
  // A negative size, or one other than announced, is refused, which keeps the copy below within
  // the buffer.
  if (record->mSize < 0 || uint32_t(record->mSize) != size)
    throw HostError("the effect instance wrote a state of another size than it announced");
  const uint8_t* data = AaxChunkData(record);
  return std::vector<uint8_t>(data, data + record->mSize);
}

uint32_t HostInstance::StateChunkSize() const
{
  uint32_t size = 0;
  mInstance->ChunkSizeForId(StateChunkId(), &size);
  return size;
}

void HostInstance::RestoreState(const std::vector<uint8_t>& data, const std::string& source)
{
  RestoreState(data, source, data.size());
}

void HostInstance::RestoreState(const std::vector<uint8_t>& data, const std::string& source,
                                uint64_t sourceBytes)
{
  const AAX_CTypeID id = StateChunkId();
  const uint32_t size = StateChunkSize();
  // Both the caller's byte count and the data's own size must equal the announced size: a 100-byte
  // source against a 96-byte chunk is refused.
  if (sourceBytes != size || data.size() != size)
    throw HostError(source + ": not a state chunk of this plug-in (" + std::to_string(sourceBytes) +
                    " bytes, expected " + std::to_string(size) + ")");
  std::vector<uint8_t> storage(kAaxChunkDataOffset + data.size(), 0);
  AaxChunk* record = reinterpret_cast<AaxChunk*>(storage.data());
  record->mSize = int32_t(data.size());
  record->mChunkId = int32_t(id);
  std::memcpy(AaxChunkData(record), data.data(), data.size());
  if (const AAX_Result result = mInstance->ReadChunk(id, record); result != AAX_SUCCESS)
    throw HostError(source + ": the effect instance refused the state with code " + std::to_string(result));
  // A state of this plug-in holds only values that it keeps as they stand.
  AAX_CBoolean equal = 0;
  // Comparing the chunk with the instance's new state catches values it changed on reading; any
  // difference is rejected.
  if (mInstance->CompareChunk(record, &equal) != AAX_SUCCESS || equal == 0)
    throw HostError(source + ": not a state chunk of this plug-in (values outside the parameters' ranges)");
  AnswerRequests();
}

void HostInstance::Render(const float* const* inputs, float* const* outputs, int32_t nFrames) noexcept
{
  double masterBypass = 0.0;
  // Without a "Master Bypass" parameter, the bypass field gets 0.
  if (!mMasterBypassId.empty())
    mInstance->GetParameterNormalizedValue(mMasterBypassId.c_str(), &masterBypass);
  WriteField<const float* const*>(mComponent.mInputsField, inputs);
  WriteField<int32_t>(mComponent.mInputCountField, mComponent.InputChannels());
  WriteField<float* const*>(mComponent.mOutputsField, outputs);
  WriteField<int32_t>(mComponent.mOutputCountField, mComponent.OutputChannels());
  WriteField<int32_t>(mComponent.mBufferLengthField, nFrames);
  // A normalized bypass of 0.5 or more counts as on, so 0.7 writes 1 and 0.3 writes 0.
  WriteField<int32_t>(mComponent.mMasterBypassField, masterBypass >= 0.5 ? 1 : 0);
  // The procedure receives a begin/end pair of record pointers, here one record.
  void* const instances[] = {mRecord.data()};
  mComponent.mRenderProcedure(instances, instances + 1);
}
