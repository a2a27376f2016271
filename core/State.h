#pragma once
// StateChunk, the record that the host stores: the editor's size record, then the seven parameter
// values. Little-endian, packed, no header; 68 bytes. The record describes the layout only: its
// values are not 8-byte aligned, so the state is written and read byte for byte through ByteChunk,
// never in place.

#include <cstddef>
#include <cstdint>

#include "core/Params.h"

#pragma pack(push, 1)
struct StateChunk
{
  int32_t editorWidth;             // editor units
  int32_t editorHeight;            // editor units
  float editorScale;               // draw scale
  double paramValues[kParamCount]; // in ParamIndex order, each in the parameter's own unit

  // Byte offsets and sizes of the fields.
  static constexpr int32_t kEditorWidthOffset = 0;
  static constexpr int32_t kEditorHeightOffset = 4;
  static constexpr int32_t kEditorScaleOffset = 8;
  static constexpr int32_t kParamValuesOffset = 12;
  static constexpr int32_t kParamValueSize = 8;
  static constexpr int32_t kEditorRecordSize = kParamValuesOffset;
  static constexpr int32_t kSize = kParamValuesOffset + kParamCount * kParamValueSize;

  // Offset of the value of a parameter index.
  static constexpr int32_t ParamValueOffset(int32_t paramIdx)
  {
    return kParamValuesOffset + paramIdx * kParamValueSize;
  }
};
#pragma pack(pop)

static_assert(offsetof(StateChunk, editorWidth) == StateChunk::kEditorWidthOffset);
static_assert(offsetof(StateChunk, editorHeight) == StateChunk::kEditorHeightOffset);
static_assert(offsetof(StateChunk, editorScale) == StateChunk::kEditorScaleOffset);
static_assert(offsetof(StateChunk, paramValues) == StateChunk::kParamValuesOffset);
static_assert(sizeof(double) == StateChunk::kParamValueSize);
static_assert(sizeof(StateChunk) == StateChunk::kSize && StateChunk::kSize == 68);
