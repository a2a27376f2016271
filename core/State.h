#pragma once
// The layout of StateChunk, the record that the host stores: the editor's size record, then the
// seven parameter values. Little-endian, packed, no header; 68 bytes.

#include <cstdint>

#include "core/Params.h"

struct StateChunk
{
  // Byte offsets and sizes of the fields.
  static constexpr int32_t kEditorWidthOffset = 0;  // int32, editor units
  static constexpr int32_t kEditorHeightOffset = 4; // int32, editor units
  static constexpr int32_t kEditorScaleOffset = 8;  // float32, draw scale
  static constexpr int32_t kParamValuesOffset = 12; // float64 per parameter, in ParamIndex order
  static constexpr int32_t kParamValueSize = 8;
  static constexpr int32_t kEditorRecordSize = kParamValuesOffset;
  static constexpr int32_t kSize = kParamValuesOffset + kParamCount * kParamValueSize;

  // Offset of the value of a parameter index.
  static constexpr int32_t ParamValueOffset(int32_t paramIdx)
  {
    return kParamValuesOffset + paramIdx * kParamValueSize;
  }
};

static_assert(StateChunk::kSize == 68);
