// The Windows build's PNG encoder against cairo's PNG writer: the same pixels once decoded.
#include "platform/iplug/igraphics/PngEncoding.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using iplug::igraphics::EncodePremultipliedPng;

// Collects cairo's PNG output in memory: the captureless lambda converts to cairo's write
// callback, and each chunk cairo hands over is appended to the vector passed as the closure.
std::vector<unsigned char> CairoPng(cairo_surface_t* surface)
{
  std::vector<unsigned char> bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length)
      {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

// Decodes a PNG to RGBA, forcing four channels whatever the file holds, and returns an empty
// vector if the decode fails; the unique_ptr releases the decoder's buffer on every path.
std::vector<unsigned char> DecodeRgba(const std::vector<unsigned char>& png, int& width, int& height)
{
  int channels = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) return {};
  return std::vector<unsigned char>(pixels.get(), pixels.get() + size_t(width) * size_t(height) * 4);
}

// Both encodings go through the same decoder, so the test compares decoded pixels rather than file
// bytes, which may differ between encoders.
TEST(PngEncoding, DecodesToCairosPixelsForEveryAlphaAndChannelValue)
{
  // Row a holds alpha a; column c the premultiplied channel c (clamped to a), in red, green and blue
  // shifted against each other, so every pair of alpha and channel value is written.
  constexpr int kSize = 256;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  // Cairo needs a flush before its pixel data is written directly and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (uint32_t a = 0; a < kSize; ++a)
    for (uint32_t c = 0; c < kSize; ++c)
    {
      // Premultiplied channels cannot exceed alpha, hence the clamp; for alpha 100 and column 50
      // the pixel is red 50, green min(135, 100) = 100 and blue min(220, 100) = 100.
      const auto channel = [&](uint32_t shift) { return std::min((c + shift) % kSize, a); };
      const uint32_t pixel = a << 24 | channel(0) << 16 | channel(85) << 8 | channel(170);
      std::memcpy(data + size_t(a) * size_t(stride) + c * 4, &pixel, 4);
    }
  cairo_surface_mark_dirty(surface);

  int cairoWidth = 0, cairoHeight = 0, width = 0, height = 0;
  const std::vector<unsigned char> expected = DecodeRgba(CairoPng(surface), cairoWidth, cairoHeight);
  const std::vector<unsigned char> actual =
      DecodeRgba(EncodePremultipliedPng(data, kSize, kSize, stride), width, height);
  cairo_surface_destroy(surface);
  ASSERT_EQ(expected.size(), size_t(kSize) * kSize * 4);
  ASSERT_EQ(width, kSize);
  ASSERT_EQ(height, kSize);
  // Counting differing pixels gives one failure for any mismatch instead of one per pixel.
  int differing = 0;
  for (size_t i = 0; i < expected.size(); i += 4)
    differing += std::memcmp(&expected[i], &actual[i], 4) != 0;
  EXPECT_EQ(differing, 0);
}

// Stride is in bytes: two pixels need 8, so stride 4 is refused while stride 8 is accepted even
// for all-zero pixels.
TEST(PngEncoding, RefusesPixelsItCannotEncode)
{
  const unsigned char pixels[8] = {};
  EXPECT_TRUE(EncodePremultipliedPng(nullptr, 1, 1, 4).empty());
  EXPECT_TRUE(EncodePremultipliedPng(pixels, 0, 1, 4).empty());
  EXPECT_TRUE(EncodePremultipliedPng(pixels, 2, 1, 4).empty()) << "a stride shorter than a row";
  EXPECT_FALSE(EncodePremultipliedPng(pixels, 2, 1, 8).empty());
}
} // namespace
