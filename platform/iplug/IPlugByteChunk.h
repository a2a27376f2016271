#pragma once
// Stand-in for the plug-in framework kit: the growable byte buffer in which a state is written and
// read.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace iplug
{

// Values are appended and read in the machine's byte order (little-endian here), packed without
// gaps. Reading a value of w bytes at position p succeeds only if p >= 0 and p + w <= Size(); it then
// gives the next position p + w, otherwise -1 and the value is left untouched.
class ByteChunk
{
public:
  // Storage grows in whole multiples of this many bytes.
  static constexpr int32_t kGrowthGranularity = 4096;

  const uint8_t* GetData() const { return mBytes.data(); }
  uint8_t* GetData() { return mBytes.data(); }
  int32_t Size() const { return int32_t(mBytes.size()); }
  // Sets the size, keeping the bytes that fit; new bytes are 0.
  void Resize(int32_t size);
  void Clear() { mBytes.clear(); }

  // Returns the new size.
  int32_t PutBytes(const void* bytes, int32_t size);
  // Returns the position after the bytes, or -1.
  int32_t GetBytes(void* bytes, int32_t size, int32_t startPos) const;

  template <typename T> int32_t Put(const T* value)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, int32_t(sizeof(T)));
  }

  template <typename T> int32_t Get(T* value, int32_t startPos) const
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(value, int32_t(sizeof(T)), startPos);
  }

private:
  void Reserve(size_t size);

  std::vector<uint8_t> mBytes;
};

} // namespace iplug
