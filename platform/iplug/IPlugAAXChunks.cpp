// Stand-in for the plug-in framework kit's AAX wrapper: the state chunk operations and the
// private-data handover of an instance.

#include <cstring>
#include <new>

#include "platform/iplug/IPlugAAX.h"

namespace iplug
{

AAX_Result IPlugAAX::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize)
{
  if (field != AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mPrivateData))
    return AAX_CIPlugParameters::ResetFieldData(field, data, dataSize);
  if (data == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  if (dataSize < sizeof(AAX_SIPlugPrivateData)) return AAX_ERROR_INVALID_ARGUMENT;
  AAX_SIPlugPrivateData* privateData = new (data) AAX_SIPlugPrivateData;
  privateData->mPlug = this;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* count) const
{
  if (count == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkId) const
{
  if (chunkId == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  if (index != 0)
  {
    *chunkId = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *chunkId = AAX_CTypeID(GetUniqueId());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::ChunkSizeForId(AAX_CTypeID chunkId, uint32_t* size)
{
  if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  if (chunkId != AAX_CTypeID(GetUniqueId()))
  {
    *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  ByteChunk state;
  SaveState(state);
  *size = uint32_t(state.Size());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::WriteChunk(AAX_CTypeID chunkId, AaxChunk* chunk)
{
  if (chunkId != AAX_CTypeID(GetUniqueId())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (chunk == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  ByteChunk state;
  if (!SaveState(state)) return AAX_ERROR_INVALID_CHUNK_ID;
  chunk->mSize = state.Size();
  if (state.Size() > 0) std::memcpy(AaxChunkData(chunk), state.GetData(), size_t(state.Size()));
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::ReadChunk(AAX_CTypeID chunkId, const AaxChunk* chunk)
{
  if (chunkId != AAX_CTypeID(GetUniqueId())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (chunk == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  ByteChunk state;
  // A negative size holds no data.
  if (chunk->mSize > 0) state.PutBytes(AaxChunkData(chunk), chunk->mSize);
  LoadState(state, 0);
  // Every hook has run by now; only then is the host told the values.
  for (int32_t i = 0; i < NParams(); ++i)
    InformHostOfParamValue(i, ParamAt(i)->GetNormalized());
  RefreshEditorValues();
  CountChange();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::CompareChunk(const AaxChunk* chunk, AAX_CBoolean* equal) const
{
  if (chunk == nullptr || equal == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  if (chunk->mChunkId != GetUniqueId())
  {
    *equal = 1;
    return AAX_SUCCESS;
  }
  // The record's size bounds the comparison: no byte past its data is read.
  *equal = CompareParamsWithData(AaxChunkData(chunk), chunk->mSize > 0 ? chunk->mSize : 0, 0) ? 1 : 0;
  return AAX_SUCCESS;
}

} // namespace iplug
