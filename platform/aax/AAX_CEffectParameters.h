#pragma once
// Stand-in for the AAX SDK's effect-parameters implementation: the host controller, the automation
// delegate and the list of parameters that an effect publishes.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAX_IEffectParameters.h"

// One parameter as the effect publishes it to the host.
struct AAX_ParameterDescription
{
  std::string mId;
  std::string mName;
  AAX_EParameterKind mKind = AAX_eParameterKind_Double;
  double mMinimum = 0.0;
  double mMaximum = 1.0;
  double mDefaultNormalized = 0.0;
  bool mAutomatable = true;
  // The host's display: the value with this many decimals, followed directly by the unit text.
  int32_t mDisplayDecimals = 0;
  std::string mDisplayUnit;
};

class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
  AAX_CEffectParameters();
  ~AAX_CEffectParameters() override;

  AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) override;
  AAX_Result Uninitialize() override;

  AAX_Result GetNumberOfParameters(int32_t* count) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CParamID* parameterId) const override;
  AAX_Result GetParameterName(AAX_CParamID parameterId, char* name, int32_t maxLength) const override;
  AAX_Result GetParameterKind(AAX_CParamID parameterId, AAX_EParameterKind* kind) const override;
  AAX_Result GetParameterIsAutomatable(AAX_CParamID parameterId, AAX_CBoolean* automatable) const override;
  AAX_Result GetParameterNumberOfSteps(AAX_CParamID parameterId, int32_t* steps) const override;
  AAX_Result GetParameterRange(AAX_CParamID parameterId, double* minimum, double* maximum) const override;
  AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID parameterId, double* value) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID parameterId, double* value) const override;
  // Keeps the value (clamped to 0..1, a boolean parameter's taken to 0 below one half and to 1 from
  // there; a value that is not a number is not kept) and passes it on to
  // UpdateParameterNormalizedValue.
  AAX_Result SetParameterNormalizedValue(AAX_CParamID parameterId, double value) override;
  AAX_Result GetParameterValueString(AAX_CParamID parameterId, char* text, int32_t maxLength) const override;
  // Zeroes the block: this implementation keeps nothing in private data.
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) override;
  // No chunks here: count 0, every identifier and index invalid.
  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkId) const override;
  AAX_Result ChunkSizeForId(AAX_CTypeID chunkId, uint32_t* size) override;
  AAX_Result WriteChunk(AAX_CTypeID chunkId, AaxChunk* chunk) override;
  AAX_Result ReadChunk(AAX_CTypeID chunkId, const AaxChunk* chunk) override;
  AAX_Result CompareChunk(const AaxChunk* chunk, AAX_CBoolean* equal) const override;
  AAX_Result GetNumberOfChanges(int32_t* count) const override;

protected:
  // Called by Initialize once the controller is known; publishes the parameters.
  virtual AAX_Result EffectInit();
  // A value the host has set; the effect applies it.
  virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID parameterId, double value);

  void AddParameter(const AAX_ParameterDescription& description);
  void RemoveAllParameters();
  AAX_IController* Controller() const { return mController; }
  AAX_IAutomationDelegate* AutomationDelegate() const { return mAutomation; }
  // Counts one change of the state for GetNumberOfChanges. Any thread but the audio thread.
  void CountChange() { mNumChanges.fetch_add(1, std::memory_order_relaxed); }

private:
  struct Parameter
  {
    AAX_ParameterDescription mDescription;
    std::atomic<double> mNormalizedValue{0.0};
  };

  const Parameter* Find(AAX_CParamID parameterId) const;

  AAX_IController* mController = nullptr;
  AAX_IAutomationDelegate* mAutomation = nullptr;
  std::vector<std::unique_ptr<Parameter>> mParameters;
  std::atomic<int32_t> mNumChanges{0};
};
