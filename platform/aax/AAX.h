#pragma once
// Stand-in for the AAX SDK's basic types and result codes.

#include <cstddef>
#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CParamID = const char*;
using AAX_CPropertyValue = int32_t;
using AAX_CBoolean = uint8_t;

// Result codes. The values of the codes that the plug-in's own code returns or tests are fixed;
// the rest belong to this stand-in.
enum AAX_EError : AAX_Result
{
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_NULL_ARGUMENT = -20008,
  AAX_ERROR_INVALID_ARGUMENT = -20009,
  AAX_ERROR_UNIMPLEMENTED = -20010,
  AAX_ERROR_UNKNOWN_EXCEPTION = -20011, // an exception other than a failed AAX call's
};

// Four-character code with the first character in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5])
{
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// A stem format: layout index in the upper 16 bits, channel count in the lower 16.
using AAX_EStemFormat = int32_t;
constexpr AAX_EStemFormat AAX_MakeStemFormat(int16_t layoutIndex, uint16_t channelCount)
{
  return AAX_EStemFormat(uint32_t(uint16_t(layoutIndex)) << 16 | channelCount);
}
constexpr AAX_EStemFormat AAX_eStemFormat_None = AAX_MakeStemFormat(-100, 0);
constexpr AAX_EStemFormat AAX_eStemFormat_Mono = AAX_MakeStemFormat(0, 1);
constexpr AAX_EStemFormat AAX_eStemFormat_Stereo = AAX_MakeStemFormat(1, 2);

// Effect category bits.
constexpr uint32_t AAX_ePlugInCategory_EQ = 1u << 0;

// Identifiers of the creation procedures that an effect registers.
using AAX_CProcPtrID = int32_t;
constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectParameters = 0;
constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectGUI = 1;

// A creation procedure. It returns the new object's interface for its identifier: an
// AAX_IEffectParameters* for kAAX_ProcPtrID_Create_EffectParameters, an AAX_IEffectGUI* for
// kAAX_ProcPtrID_Create_EffectGUI; null when nothing was made.
using AAX_CProcPtr = void* (*)();

// A field of an algorithm's per-instance context record: its byte offset in the record. The
// component description tells the host what to write into each field before a render call.
using AAX_CFieldIndex = int32_t;
#define AAX_FIELD_INDEX(Record, member) AAX_CFieldIndex(offsetof(Record, member))
// For a node that the render procedure does not read.
constexpr AAX_CFieldIndex kAAX_FieldIndexNone = -1;

// The native render procedure of an algorithm component: called with the context records of every
// instance to be rendered, [instancesBegin, instancesEnd).
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);

enum AAX_EMIDINodeType : int32_t
{
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Transport = 2,
};

// Properties of an algorithm component; the values are this library's own.
enum AAX_EProperty : int32_t
{
  AAX_eProperty_ManufacturerID = 1,
  AAX_eProperty_ProductID = 2,
  AAX_eProperty_PlugInID_Native = 3,
  AAX_eProperty_PlugInID_AudioSuite = 4,
  AAX_eProperty_InputStemFormat = 5,
  AAX_eProperty_OutputStemFormat = 6,
  AAX_eProperty_LatencyContribution = 7,
  AAX_eProperty_CanBypass = 8,
};

// The host's chunk record. Only the size, the identifier and the data bytes are used; the host
// allocates kAaxChunkDataOffset + mSize bytes.
struct AaxChunk
{
  int32_t mSize; // number of data bytes
  int32_t mUnused0[4];
  int32_t mChunkId; // four-character code
  char mUnused1[32];
};
constexpr size_t kAaxChunkDataOffset = 56;
static_assert(offsetof(AaxChunk, mSize) == 0 && offsetof(AaxChunk, mChunkId) == 20);
static_assert(sizeof(AaxChunk) == kAaxChunkDataOffset);

inline uint8_t* AaxChunkData(AaxChunk* chunk)
{
  return reinterpret_cast<uint8_t*>(chunk) + kAaxChunkDataOffset;
}
inline const uint8_t* AaxChunkData(const AaxChunk* chunk)
{
  return reinterpret_cast<const uint8_t*>(chunk) + kAaxChunkDataOffset;
}
