// Stand-in for the plug-in framework kit: the growable byte buffer in which a state is written and
// read.

#include "platform/iplug/IPlugByteChunk.h"

namespace iplug
{

void ByteChunk::Reserve(size_t size)
{
  if (size > mBytes.capacity())
  {
    const size_t granularity = size_t(kGrowthGranularity);
    mBytes.reserve((size + granularity - 1) / granularity * granularity);
  }
}

void ByteChunk::Resize(int32_t size)
{
  const size_t newSize = size > 0 ? size_t(size) : 0;
  Reserve(newSize);
  mBytes.resize(newSize);
}

int32_t ByteChunk::PutBytes(const void* bytes, int32_t size)
{
  if (size > 0)
  {
    const size_t start = mBytes.size();
    Reserve(start + size_t(size));
    mBytes.resize(start + size_t(size));
    std::memcpy(mBytes.data() + start, bytes, size_t(size));
  }
  return Size();
}

int32_t ByteChunk::GetBytes(void* bytes, int32_t size, int32_t startPos) const
{
  if (startPos < 0 || size < 0 || int64_t(startPos) + int64_t(size) > int64_t(mBytes.size())) return -1;
  if (size > 0) std::memcpy(bytes, mBytes.data() + startPos, size_t(size));
  return startPos + size;
}

} // namespace iplug
