// Stand-in for the framework's vector drawing layer (the NanoVG role, here cairo over an image surface).
#pragma once

#include "platform/iplug/igraphics/APIBitmap.h"
#include "platform/iplug/igraphics/IGraphicsStructs.h"
#include "platform/iplug/igraphics/TrueTypeFont.h"

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

namespace iplug::igraphics
{
// An ARGB32 image surface of a pixel size that the editor draws on. Drawing calls take editor units;
// the draw scale (pixels per unit: the editor's scale times the screen's) maps them to pixels. Every
// call takes an extra alpha (0 to 1) that multiplies the colour's or image's own. Fonts are kept by ID
// across resizes. Used on the editor's thread only.
class CairoCanvas
{
public:
  // Throws std::runtime_error when cairo cannot create the surface (a size below 1 or too large).
  CairoCanvas(int widthPx, int heightPx);
  ~CairoCanvas();
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // A new, cleared surface of the given size; same errors as the constructor.
  void Resize(int widthPx, int heightPx);
  int WidthPx() const { return mWidthPx; }
  int HeightPx() const { return mHeightPx; }

  // A new scale empties the cache of frames drawn at the old one.
  void SetDrawScale(float pixelsPerUnit);
  float GetDrawScale() const { return mDrawScale; }

  void Clear(const IColor& color);
  void FillRect(const IColor& color, const IRECT& bounds, float alpha = 1.f);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, float alpha = 1.f);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, float thickness = 1.f,
                     float alpha = 1.f);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    float alpha = 1.f);

  // Draws frame `frame` (1-based, limited to 1..N) of the strip at its own size, centred in bounds.
  // Each frame is filtered to the draw scale once, at its first drawing at a sub-pixel position, and
  // copied from this canvas's cache afterwards.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, float alpha = 1.f);

  // Registers a TrueType font under fontID (replacing one of that ID); false when it does not load.
  bool LoadFont(const std::string& fontID, const unsigned char* data, size_t size);
  bool HasFont(const std::string& fontID) const { return mFonts.count(fontID) != 0; }

  // The text's extent in editor units: (0, 0, advance width, ascent + descent). Empty with an unknown
  // font.
  IRECT MeasureText(const IText& text, std::string_view str) const;
  // Draws the text aligned in bounds as the style says; nothing with an unknown font.
  void DrawText(const IText& text, std::string_view str, const IRECT& bounds, float alpha = 1.f);

  cairo_surface_t* GetSurface() const { return mSurface; }
  // The premultiplied ARGB value of one pixel (0 outside the surface).
  uint32_t GetPixel(int x, int y) const;

  // Writes the surface as a PNG file through a temporary file in the same folder that is renamed over
  // the path only when complete, so a failure leaves no partial file. On failure returns false and,
  // when `error` is given, describes why.
  bool WritePng(const std::string& path, std::string* error = nullptr) const;

  // How many frames the cache holds filtered at the current draw scale.
  size_t ScaledFrameCount() const { return mScaledFrames.size(); }

private:
  struct SurfaceDeleter
  {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  };
  using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
  struct ScaledFrame
  {
    std::shared_ptr<const APIBitmap> image; // keeps the key's address from being reused
    SurfacePtr surface;
  };
  // Image, frame count, frame arrangement, 0-based frame, and the frame's offset from the whole pixel
  // at which it is drawn, in pixels (0 to 1).
  using ScaledFrameKey = std::tuple<const APIBitmap*, int, bool, int, double, double>;

  // The frame filtered to the draw scale at that sub-pixel offset; null when cairo cannot make it.
  cairo_surface_t* ScaledFrameSurface(const IBitmap& bitmap, int index, double offsetX, double offsetY);
  void CreateSurface(int widthPx, int heightPx);
  void SetSourceColor(const IColor& color, float alpha);
  void RoundRectPath(const IRECT& bounds, float cornerRadius);
  template <typename MakePath>
  void PaintShape(const IColor& color, float alpha, float strokeWidth, MakePath makePath);

  cairo_surface_t* mSurface = nullptr;
  cairo_t* mContext = nullptr;
  int mWidthPx = 0;
  int mHeightPx = 0;
  float mDrawScale = 1.f;
  std::map<std::string, std::shared_ptr<const TrueTypeFont>, std::less<>> mFonts;
  std::map<ScaledFrameKey, ScaledFrame> mScaledFrames;
};
} // namespace iplug::igraphics
