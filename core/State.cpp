// The plug-in's state hooks: the record written, read back and compared.
#include "core/State.h"

#include <cmath>
#include <cstring>

#include "core/Tulvo.h"

bool Tulvo::SaveState(iplug::ByteChunk& chunk) const
{
  WriteEditorState(chunk);
  SerializeParams(chunk);
  return true;
}

int32_t Tulvo::LoadState(const iplug::ByteChunk& chunk, int32_t startPos)
{
  const int32_t pos = ReadEditorState(chunk, startPos);
  return UnserializeParams(chunk, pos);
}

bool Tulvo::CompareParamsWithData(const uint8_t* data, int32_t dataSize, int32_t startPos) const
{
  if (data == nullptr || startPos < 0) return false;
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    const int64_t offset = int64_t(startPos) + StateChunk::ParamValueOffset(i);
    // A record too short to hold the value compares unequal; nothing past its end is read.
    if (offset + StateChunk::kParamValueSize > int64_t(dataSize)) return false;
    // The values are not 8-byte aligned in the record.
    double stored = 0.0;
    std::memcpy(&stored, data + offset, sizeof(stored));
    // The difference is taken in single precision, then widened; NaN does not match.
    const float difference = float(stored) - float(ParamAt(i)->ParamValue());
    if (!(double(std::fabs(difference)) < 0.00001)) return false;
  }
  return true;
}
