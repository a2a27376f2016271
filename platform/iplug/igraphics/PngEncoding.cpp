/*
 * Converts cairo's premultiplied ARGB32 pixels, row by row, into one contiguous straight-alpha
 * RGBA buffer. stb_image_write then encodes that buffer, and AppendBytes collects its output in a
 * vector.
 */
#include "platform/iplug/igraphics/PngEncoding.h"

#include <stb_image_write.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace iplug::igraphics
{
namespace
{
// stb's write callback: the context is the vector being filled, and each chunk is appended in the
// order stb emits it.
void AppendBytes(void* context, void* data, int size)
{
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* begin = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

// A premultiplied channel at that alpha, un-premultiplied as cairo's PNG writer rounds it.
unsigned char Unpremultiply(uint32_t channel, uint32_t alpha)
{
  // Rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128. The caller never
  // passes alpha 0.
  return static_cast<unsigned char>((channel * 255u + alpha / 2u) / alpha);
}
} // namespace

std::vector<unsigned char> EncodePremultipliedPng(const unsigned char* pixels, int width, int height,
                                                  int strideBytes)
{
  // Rejects a stride shorter than one row, and any image whose RGBA size exceeds INT_MAX, because
  // stb takes the row length as an int.
  if (pixels == nullptr || width < 1 || height < 1 || strideBytes < width * 4 ||
      size_t(width) * 4 > size_t(INT_MAX) / size_t(height))
    return {};
  std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
  {
    const unsigned char* row = pixels + size_t(y) * size_t(strideBytes);
    unsigned char* out = rgba.data() + size_t(y) * size_t(width) * 4;
    for (int x = 0; x < width; ++x, out += 4)
    {
      uint32_t pixel = 0;
      // memcpy reads the native-endian word without assuming alignment; alpha sits in the top
      // byte, then red, green and blue.
      std::memcpy(&pixel, row + size_t(x) * 4, sizeof pixel);
      const uint32_t alpha = pixel >> 24;
      if (alpha == 0)
      {
        // A fully transparent pixel is written as all zeros, which also avoids dividing by zero.
        std::memset(out, 0, 4);
        continue;
      }
      out[0] = Unpremultiply((pixel >> 16) & 0xFFu, alpha);
      out[1] = Unpremultiply((pixel >> 8) & 0xFFu, alpha);
      out[2] = Unpremultiply(pixel & 0xFFu, alpha);
      out[3] = static_cast<unsigned char>(alpha);
    }
  }
  std::vector<unsigned char> png;
  // stb reports failure as 0, which becomes an empty result.
  if (stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba.data(), width * 4) == 0) return {};
  return png;
}
} // namespace iplug::igraphics
