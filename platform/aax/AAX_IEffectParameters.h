#pragma once
// Stand-in for the AAX SDK's effect-parameters interfaces: the part of an effect instance that the
// host holds and drives (initialisation, the parameter list and its values).

#include <cstdint>

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IACFUnknown.h"
#include "platform/aax/CACFUnknown.h"

class AAX_IController;
class AAX_IAutomationDelegate;

// How the host treats a parameter: whole numbers, any value of a range, or off/on.
enum AAX_EParameterKind : int32_t
{
  AAX_eParameterKind_Integer = 0,
  AAX_eParameterKind_Double = 1,
  AAX_eParameterKind_Boolean = 2,
};

// Identifier of the master-bypass parameter that an effect publishes of its own.
inline constexpr const char* kAAX_ParamID_MasterBypass = "MasterBypass";

// What the host calls on an instance. Identifiers and names are zero-terminated texts; values
// passed as "normalized" lie in 0..1. Every operation returns AAX_SUCCESS or a negative code:
// AAX_ERROR_NULL_ARGUMENT for a missing out-argument or controller, AAX_ERROR_INVALID_PARAMETER_ID
// for an unknown identifier, AAX_ERROR_INVALID_ARGUMENT for an index outside the list.
class AAX_IACFEffectParameters : public IACFUnknown
{
public:
  // The automation delegate may be null (no host automation).
  virtual AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) = 0;
  virtual AAX_Result Uninitialize() = 0;

  virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
  // The identifier text stays valid until the instance is uninitialised or destroyed.
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CParamID* parameterId) const = 0;
  // Writes at most maxLength bytes including the terminating zero; a longer text is cut.
  virtual AAX_Result GetParameterName(AAX_CParamID parameterId, char* name, int32_t maxLength) const = 0;
  virtual AAX_Result GetParameterKind(AAX_CParamID parameterId, AAX_EParameterKind* kind) const = 0;
  virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID parameterId, AAX_CBoolean* automatable) const = 0;
  // Number of distinct values for integer and boolean parameters; 0 for a continuous one.
  virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID parameterId, int32_t* steps) const = 0;
  // The parameter's own range; a normalised n stands for minimum + n * (maximum - minimum).
  virtual AAX_Result GetParameterRange(AAX_CParamID parameterId, double* minimum, double* maximum) const = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID parameterId, double* value) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID parameterId, double* value) const = 0;
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID parameterId, double value) = 0;
  // The current value as the host shows it, cut to maxLength bytes including the terminating zero.
  virtual AAX_Result GetParameterValueString(AAX_CParamID parameterId, char* text,
                                             int32_t maxLength) const = 0;

  // The host hands the instance each private-data block of its algorithm component (dataSize bytes,
  // zeroed, as the component declared it) before the first render call that carries it; the
  // instance fills the block for its render procedure.
  virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) = 0;

  // The instance's state as chunks, each under a four-character identifier. The host sizes the
  // record that WriteChunk fills from ChunkSizeForId: kAaxChunkDataOffset + size bytes.
  virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkId) const = 0;
  virtual AAX_Result ChunkSizeForId(AAX_CTypeID chunkId, uint32_t* size) = 0;
  virtual AAX_Result WriteChunk(AAX_CTypeID chunkId, AaxChunk* chunk) = 0;
  virtual AAX_Result ReadChunk(AAX_CTypeID chunkId, const AaxChunk* chunk) = 0;
  // equal becomes non-zero when the stored chunk equals the instance's current state.
  virtual AAX_Result CompareChunk(const AaxChunk* chunk, AAX_CBoolean* equal) const = 0;
  // How many changes of its state the instance has counted; the host reads it to mark its project
  // as changed.
  virtual AAX_Result GetNumberOfChanges(int32_t* count) const = 0;

protected:
  ~AAX_IACFEffectParameters() = default;
};

// Later versions of the interface add operations that this effect does not use.
class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters
{
protected:
  ~AAX_IACFEffectParameters_V2() = default;
};

class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2
{
protected:
  ~AAX_IACFEffectParameters_V3() = default;
};

class AAX_IACFEffectParameters_V4 : public AAX_IACFEffectParameters_V3
{
protected:
  ~AAX_IACFEffectParameters_V4() = default;
};

// The effect-parameters interface with its reference counting: the second base, CACFUnknown,
// deletes the whole object when the host releases its last reference.
class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4, public CACFUnknown
{
public:
  uint32_t AddRef() override { return InternalAddRef(); }
  uint32_t Release() override { return InternalRelease(); }
};
