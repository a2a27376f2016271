// Stand-in for the AAX SDK's effect-parameters implementation: the host controller, the automation
// delegate and the list of parameters that an effect publishes.

#include "platform/aax/AAX_CEffectParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// Copies at most maxLength - 1 bytes and always writes a terminator; callers refuse a maxLength of
// 0 or less beforehand. For example, "Gain" with maxLength 3 gives "Ga".
void CopyText(const std::string& source, char* destination, int32_t maxLength)
{
  const size_t length = std::min(source.size(), size_t(maxLength - 1));
  std::memcpy(destination, source.data(), length);
  destination[length] = '\0';
}

} // namespace

AAX_CEffectParameters::AAX_CEffectParameters() = default;
AAX_CEffectParameters::~AAX_CEffectParameters() = default;

// The pointers are stored before EffectInit so that the effect's initialisation can reach them.
// Earlier parameters are cleared first, so a second Initialize starts from an empty list.
AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation)
{
  if (controller == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  mController = controller;
  mAutomation = automation;
  RemoveAllParameters();
  return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
  RemoveAllParameters();
  mAutomation = nullptr;
  mController = nullptr;
  return AAX_SUCCESS;
}

// A subclass overrides this hook to publish its parameters through AddParameter; the default
// publishes none.
AAX_Result AAX_CEffectParameters::EffectInit()
{
  return AAX_SUCCESS;
}

// This hook is called after every SetParameterNormalizedValue; the default ignores the value.
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID, double)
{
  return AAX_SUCCESS;
}

void AAX_CEffectParameters::AddParameter(const AAX_ParameterDescription& description)
{
  // Each parameter lives behind its own pointer, so it and its id's characters keep their
  // addresses while the list grows.
  auto parameter = std::make_unique<Parameter>();
  parameter->mDescription = description;
  parameter->mNormalizedValue.store(description.mDefaultNormalized);
  mParameters.push_back(std::move(parameter));
}

void AAX_CEffectParameters::RemoveAllParameters()
{
  // This ends the validity of every id pointer handed out by GetParameterIDFromIndex.
  mParameters.clear();
}

const AAX_CEffectParameters::Parameter* AAX_CEffectParameters::Find(AAX_CParamID parameterId) const
{
  if (parameterId == nullptr) return nullptr;
  // The search compares the id's text, not its pointer; when two parameters share an id, the first
  // one added wins.
  for (const auto& parameter : mParameters)
    if (parameter->mDescription.mId == parameterId) return parameter.get();
  return nullptr;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const
{
  if (count == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *count = int32_t(mParameters.size());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, AAX_CParamID* parameterId) const
{
  if (parameterId == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  if (index < 0 || size_t(index) >= mParameters.size()) return AAX_ERROR_INVALID_ARGUMENT;
  *parameterId = mParameters[size_t(index)]->mDescription.mId.c_str();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID parameterId, char* name,
                                                   int32_t maxLength) const
{
  if (name == nullptr || maxLength <= 0) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  CopyText(parameter->mDescription.mName, name, maxLength);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterKind(AAX_CParamID parameterId, AAX_EParameterKind* kind) const
{
  if (kind == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  *kind = parameter->mDescription.mKind;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID parameterId,
                                                            AAX_CBoolean* automatable) const
{
  if (automatable == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  *automatable = parameter->mDescription.mAutomatable ? 1 : 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID parameterId, int32_t* steps) const
{
  if (steps == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  const AAX_ParameterDescription& d = parameter->mDescription;
  *steps = d.mKind == AAX_eParameterKind_Double ? 0 : int32_t(std::lround(d.mMaximum - d.mMinimum)) + 1;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterRange(AAX_CParamID parameterId, double* minimum,
                                                    double* maximum) const
{
  if (minimum == nullptr || maximum == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  *minimum = parameter->mDescription.mMinimum;
  *maximum = parameter->mDescription.mMaximum;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID parameterId,
                                                                     double* value) const
{
  if (value == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  *value = parameter->mDescription.mDefaultNormalized;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID parameterId, double* value) const
{
  if (value == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  *value = parameter->mNormalizedValue.load();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID parameterId, double value)
{
  // Find is const, so the cast is what gives write access to a parameter this object owns.
  Parameter* parameter = const_cast<Parameter*>(Find(parameterId));
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  // A boolean parameter is off or on: from one half up it is on.
  if (parameter->mDescription.mKind == AAX_eParameterKind_Boolean && !std::isnan(value))
    value = value >= 0.5 ? 1.0 : 0.0;
  // A NaN keeps the stored value. Any other value is clamped, so 1.3 is stored as 1.0.
  if (!std::isnan(value)) parameter->mNormalizedValue.store(std::clamp(value, 0.0, 1.0));
  // The hook receives the value after the boolean rounding but before clamping, and it receives a
  // NaN too.
  return UpdateParameterNormalizedValue(parameterId, value);
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID parameterId, char* text,
                                                          int32_t maxLength) const
{
  if (text == nullptr || maxLength <= 0) return AAX_ERROR_NULL_ARGUMENT;
  const Parameter* parameter = Find(parameterId);
  if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  double normalized = 0.0;
  // The value is read through the getter, so any failure it reports is passed on unchanged.
  if (const AAX_Result result = GetParameterNormalizedValue(parameterId, &normalized); result != AAX_SUCCESS)
    return result;
  const AAX_ParameterDescription& d = parameter->mDescription;
  // This maps the normalized value into the parameter's range: with a minimum of -24, a maximum of
  // 24 and a normalized value of 0.75, the value is 12.
  const double value = d.mMinimum + normalized * (d.mMaximum - d.mMinimum);
  char buffer[64];
  // A Double parameter with one decimal and the unit " dB" shows "12.0 dB". Other kinds are
  // rounded with lround, which rounds halves away from zero, so 2.5 shows as "3".
  if (d.mKind == AAX_eParameterKind_Double)
    std::snprintf(buffer, sizeof(buffer), "%.*f%s", int(d.mDisplayDecimals), value, d.mDisplayUnit.c_str());
  else
    std::snprintf(buffer, sizeof(buffer), "%ld%s", std::lround(value), d.mDisplayUnit.c_str());
  // snprintf has already limited the text to 64 bytes; CopyText then cuts it to the caller's
  // length.
  CopyText(buffer, text, maxLength);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t dataSize)
{
  if (data == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  // Every byte of dataSize is zeroed, whatever the field index is.
  std::memset(data, 0, dataSize);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const
{
  // By default there are no chunks, so the chunk calls below clear their outputs and report an
  // invalid index or id.
  if (count == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *count = 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID* chunkId) const
{
  if (chunkId == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *chunkId = 0;
  return AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result AAX_CEffectParameters::ChunkSizeForId(AAX_CTypeID, uint32_t* size)
{
  if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *size = 0;
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::WriteChunk(AAX_CTypeID, AaxChunk*)
{
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::ReadChunk(AAX_CTypeID, const AaxChunk*)
{
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::CompareChunk(const AaxChunk*, AAX_CBoolean* equal) const
{
  if (equal == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *equal = 0;
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* count) const
{
  if (count == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *count = mNumChanges.load(std::memory_order_relaxed);
  return AAX_SUCCESS;
}
