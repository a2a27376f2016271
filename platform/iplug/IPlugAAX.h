#pragma once
// Stand-in for the plug-in framework kit's AAX wrapper: the plug-in base of an AAX instance, its
// host-facing parameter side and its render road.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/iplug/IPlugAPIBase.h"
#include "platform/iplug/IPlugConfig.h"
#include "platform/iplug/IPlugDelayLine.h"
#include "platform/iplug/IPlugProcessor.h"

namespace iplug
{

class IPlugAAX;

// The per-instance field of an algorithm component that carries the instance to the render
// callback.
struct AAX_SIPlugPrivateData
{
  IPlugAAX* mPlug = nullptr;
};

// What the host hands the render callback for one instance and one block. Samples are float32; the
// host's buffers are mNumSamples long.
struct AAX_SIPlugRenderInfo
{
  const float* const* mInputs = nullptr; // mNumInputChannels channel pointers
  float* const* mOutputs = nullptr;      // mNumOutputChannels channel pointers
  int32_t mNumInputChannels = 0;
  int32_t mNumOutputChannels = 0;
  int32_t mNumSamples = 0;
  AAX_SIPlugPrivateData* mPrivateData = nullptr;
  // Non-zero while the host's master bypass is on.
  int32_t mMasterBypass = 0;
};

// The native render procedure of every algorithm component: renders one block for each instance of
// the array [instancesBegin, instancesEnd), in order. Audio thread.
void RenderAllInstances(AAX_SIPlugRenderInfo* const instancesBegin[], const void* instancesEnd) noexcept;

// The AAX part of an instance: a value set by the host goes on to the host road.
class AAX_CIPlugParameters : public AAX_CEffectParameters
{
protected:
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID parameterId, double value) override;
  // The host road: by AAX identifier, from a normalised value.
  virtual void ApplyHostParamValue(AAX_CParamID parameterId, double normalizedValue) = 0;
};

// The AAX plug-in base: the primary part (parameters, presets, editor delegate, idle timer), the
// processor part and the AAX part that the host holds. Parameter i is published to the host as the
// AAX parameter with identifier i + 1 in decimal.
class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters
{
public:
  // Longest block rendered in one piece; every render buffer is allocated for it at construction.
  // A longer block is rendered in consecutive pieces of at most this length.
  static constexpr int32_t kMaxBlockFrames = 4096;

  IPlugAAX(const CreationInfo& info, const PluginConfig& config);
  // Stops the idle timer before any other part goes.
  ~IPlugAAX() override;

  // The AAX identifier of a parameter, or null for an index outside the list.
  AAX_CParamID ParamIdAt(int32_t paramIdx) const;
  // The parameter index of an AAX identifier "1".."N", or -1 (also for "Master Bypass").
  int32_t ParamIndexOfId(AAX_CParamID parameterId) const;

  AAX_Result GetParameterNormalizedValue(AAX_CParamID parameterId, double* value) const override;

  // Renders one block of one instance: float32 to double, the processing or the master-bypass
  // pass-through, double back to float32. Audio thread.
  void RenderBlock(const AAX_SIPlugRenderInfo& info) noexcept;

  // Tells the host's controller, stores the latency and sets the pass-through delay to it.
  void ReportLatency(int32_t latencySamples) noexcept override;

  void InformHostOfParamValue(int32_t paramIdx, double normalizedValue) override;

  // The render record's private-data block: the instance writes itself into it, so that
  // RenderAllInstances finds it. Any other field: the base's.
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) override;

  // The state as one chunk under the plug-in's unique identifier, holding what SaveState writes.
  // Each operation builds and discards its own ByteChunk. Host threads, never the audio thread.
  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkId) const override;
  AAX_Result ChunkSizeForId(AAX_CTypeID chunkId, uint32_t* size) override;
  AAX_Result WriteChunk(AAX_CTypeID chunkId, AaxChunk* chunk) override;
  // LoadState from the record's data, then every value re-sent to the host, the open editor
  // refreshed and one change counted; AAX_SUCCESS whatever the data held.
  AAX_Result ReadChunk(AAX_CTypeID chunkId, const AaxChunk* chunk) override;
  // A record under another identifier is equal; otherwise CompareParamsWithData over its data.
  AAX_Result CompareChunk(const AaxChunk* chunk, AAX_CBoolean* equal) const override;

protected:
  // Stores the value, queues it for the editor and calls the hook; an identifier that names no
  // parameter of the plug-in changes nothing.
  void ApplyHostParamValue(AAX_CParamID parameterId, double normalizedValue) override;
  AAX_Result EffectInit() override;
  // Publishes the parameters and the master bypass, takes the host's sample rate and resets the
  // processing. Calls no parameter-change hook.
  AAX_Result InitializeEffect();

private:
  void RunProcessBlock(const AAX_SIPlugRenderInfo& info, int32_t offset, int32_t nFrames) noexcept;

  std::vector<std::string> mParamIds;
  // Render buffers: MaxNChannels rows of kMaxBlockFrames each, and the channel pointers into them.
  std::vector<double> mInputBuffer;
  std::vector<double> mOutputBuffer;
  std::vector<double*> mInputPointers;
  std::vector<double*> mOutputPointers;
  NChanDelayLine mBypassDelay;
};

} // namespace iplug
