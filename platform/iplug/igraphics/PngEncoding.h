// PNG encoding of premultiplied pixels without libpng: the picture writer of the Windows build.
#pragma once

#include <vector>

namespace iplug::igraphics
{
// The PNG file bytes of premultiplied ARGB32 pixels (cairo's image layout: one native-endian 32-bit
// word per pixel, rows strideBytes apart), written by stb_image_write as 8-bit RGBA. Colours are
// un-premultiplied with cairo's own rounding, so the file decodes to the pixels cairo's PNG writer
// gives. Empty when the pixels cannot be encoded.
std::vector<unsigned char> EncodePremultipliedPng(const unsigned char* pixels, int width, int height,
                                                  int strideBytes);
} // namespace iplug::igraphics
