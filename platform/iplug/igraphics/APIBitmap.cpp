// Stand-in for the framework's decoded images and image strips (the NanoVG image role, here cairo).
#include "platform/iplug/igraphics/APIBitmap.h"

#include <stb_image.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace iplug::igraphics
{
namespace
{
// Rounds to nearest rather than truncating: channel 255 at alpha 128 gives (32640 + 127) / 255 =
// 128.
uint32_t Premultiply(unsigned channel, unsigned alpha)
{
  return (channel * alpha + 127u) / 255u;
}
} // namespace

std::shared_ptr<const APIBitmap> APIBitmap::Decode(const unsigned char* data, size_t size, int scale)
{
  // stb_image takes the length as an int, so sizes above INT_MAX are refused before the cast.
  if (data == nullptr || size == 0 || size > size_t(INT_MAX) || scale < 1) return nullptr;

  int width = 0;
  int height = 0;
  int channels = 0;
  // Asking for 4 components makes stb return RGBA whatever the source has; channels only receives
  // the source's own count.
  stbi_uc* rgba = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
  if (rgba == nullptr) return nullptr;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    stbi_image_free(rgba);
    return nullptr;
  }

  // Flushing before the direct pixel writes and marking the surface dirty afterwards keeps cairo's
  // view of the pixels in step.
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
  {
    // stb rows are packed at width * 4 bytes, while cairo rows advance by stride, which can be
    // wider.
    const stbi_uc* src = rgba + size_t(y) * size_t(width) * 4;
    auto* dst = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
    for (int x = 0; x < width; ++x, src += 4)
    {
      const unsigned a = src[3];
      // cairo's ARGB32 is a native-endian 32-bit word with alpha in the top byte and premultiplied
      // colour below it.
      dst[x] = (uint32_t(a) << 24) | (Premultiply(src[0], a) << 16) | (Premultiply(src[1], a) << 8) |
               Premultiply(src[2], a);
    }
  }
  cairo_surface_mark_dirty(surface);
  stbi_image_free(rgba);

  // The surface now belongs to the APIBitmap, whose destructor destroys it.
  return std::shared_ptr<const APIBitmap>(new APIBitmap(surface, width, height, scale));
}

APIBitmap::~APIBitmap()
{
  cairo_surface_destroy(mSurface);
}

int FrameForValue(double normalizedValue, int nFrames)
{
  // The self-comparison is false only for NaN, so NaN shows frame 1.
  if (nFrames < 2 || !(normalizedValue == normalizedValue)) return 1;
  // Rounds to the nearest step: with 5 frames, 0.6 gives 0.6 * 4 + 0.5 = 2.9, which is frame 3;
  // values at or above 1 give frame 5, negative values frame 1.
  const double position = normalizedValue * double(nFrames - 1) + 0.5;
  if (position < 1.0) return 1;
  if (position >= double(nFrames)) return nFrames;
  return int(position) + 1;
}
} // namespace iplug::igraphics
