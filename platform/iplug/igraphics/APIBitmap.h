// Stand-in for the framework's decoded images and image strips (the NanoVG image role, here cairo).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>

namespace iplug::igraphics
{
// A decoded image: a premultiplied ARGB32 cairo surface of its pixel size, with the resolution at which
// its resource was found (2 for an "@2x" resource).
class APIBitmap
{
public:
  // Decodes PNG (or any format stb_image reads) from memory; null when the data does not decode.
  static std::shared_ptr<const APIBitmap> Decode(const unsigned char* data, size_t size, int scale);

  ~APIBitmap();
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetScale() const { return mScale; }
  cairo_surface_t* GetSurface() const { return mSurface; }

private:
  APIBitmap(cairo_surface_t* surface, int width, int height, int scale)
      : mSurface(surface), mWidth(width), mHeight(height), mScale(scale)
  {
  }

  cairo_surface_t* mSurface;
  int mWidth;
  int mHeight;
  int mScale;
};

// An image strip: a shared decoded image cut into N equal frames, stacked top to bottom or side by side.
// Sizes are in editor units: pixels divided by the image's scale. Copies share the decoded image.
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<const APIBitmap> bitmap, int nFrames, bool framesAreHorizontal)
      : mBitmap(std::move(bitmap)), mN(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal)
  {
  }

  bool IsValid() const { return mBitmap != nullptr; }
  const APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }
  const std::shared_ptr<const APIBitmap>& GetSharedAPIBitmap() const { return mBitmap; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  int GetScale() const { return mBitmap ? mBitmap->GetScale() : 1; }

  float W() const { return mBitmap ? float(mBitmap->GetWidth()) / float(mBitmap->GetScale()) : 0.f; }
  float H() const { return mBitmap ? float(mBitmap->GetHeight()) / float(mBitmap->GetScale()) : 0.f; }
  float FW() const { return mFramesAreHorizontal ? W() / float(mN) : W(); }
  float FH() const { return mFramesAreHorizontal ? H() : H() / float(mN); }
  // One frame in pixels of the decoded image.
  int FrameWidthPx() const
  {
    return mBitmap ? (mFramesAreHorizontal ? mBitmap->GetWidth() / mN : mBitmap->GetWidth()) : 0;
  }
  int FrameHeightPx() const
  {
    return mBitmap ? (mFramesAreHorizontal ? mBitmap->GetHeight() : mBitmap->GetHeight() / mN) : 0;
  }

private:
  std::shared_ptr<const APIBitmap> mBitmap;
  int mN = 1;
  bool mFramesAreHorizontal = false;
};

// The 1-based frame that a strip of nFrames shows for a normalised value (0 to 1): the nearest step,
// limited to 1..nFrames; a one-frame image always shows frame 1.
int FrameForValue(double normalizedValue, int nFrames);
} // namespace iplug::igraphics
