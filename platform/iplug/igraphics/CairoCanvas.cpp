// Stand-in for the framework's vector drawing layer (the NanoVG role, here cairo over an image surface).
#include "platform/iplug/igraphics/CairoCanvas.h"
#include "platform/win/FileNames.h"

#if defined(_WIN32)
#include "platform/iplug/igraphics/PngEncoding.h"
#include "platform/win/Windows.h"

#include <io.h>
#endif

#include <stb_truetype.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#if defined(_WIN32)
// What cairo's own DLL entry calls (its CAIRO_MUTEX_INITIALIZE and CAIRO_MUTEX_FINALIZE).
extern "C" void _cairo_mutex_initialize(void);
extern "C" void _cairo_mutex_finalize(void);

namespace
{
// A static cairo on Windows has no DLL entry of its own and would make its locks at first use, which
// editors opening at once on two threads could race: they are made with the module's static objects,
// when it is loaded, and finalised with them.
struct CairoLocks
{
  CairoLocks() { _cairo_mutex_initialize(); }
  ~CairoLocks() { _cairo_mutex_finalize(); }
};
// As a namespace-scope object, its constructor runs during the module's static initialisation and
// its destructor when those objects are destroyed.
const CairoLocks gCairoLocks;
} // namespace
#endif

namespace iplug::igraphics
{
namespace
{
double Channel(int value)
{
  // Out-of-range components are clamped: 300 gives 1.0, and 128 gives about 0.502.
  return double(std::clamp(value, 0, 255)) / 255.0;
}

double Opacity(const IColor& color, float alpha)
{
  // Colour alpha and the call's alpha multiply: A = 128 with alpha 0.5 gives about 0.251.
  return Channel(color.A) * std::clamp(double(alpha), 0.0, 1.0);
}

struct PngStream
{
  FILE* file;
  int error; // errno of the first failed write, or 0
};

// The write callback cairo calls for each piece of PNG output; the closure is the PngStream that
// WritePng passes in.
cairo_status_t WritePngBytes(void* closure, const unsigned char* data, unsigned int length)
{
  auto* stream = static_cast<PngStream*>(closure);
  if (std::fwrite(data, 1, length, stream->file) != length)
  {
    // Only the first failure's errno is kept, and 0 is replaced by EIO so that a recorded failure
    // never reads as success.
    if (stream->error == 0) stream->error = errno != 0 ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

#if defined(_WIN32)
// cairo's PNG writer needs libpng, which the Windows build lacks: the same pixels through stb.
cairo_status_t WriteSurfacePng(cairo_surface_t* surface, PngStream& stream)
{
  const std::vector<unsigned char> png =
      EncodePremultipliedPng(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                             cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
  // An empty encoding is taken as failure and reported as CAIRO_STATUS_NO_MEMORY.
  if (png.empty()) return CAIRO_STATUS_NO_MEMORY;
  return WritePngBytes(&stream, png.data(), static_cast<unsigned int>(png.size()));
}

int SyncFile(FILE* file)
{
  // Flushes the OS buffers of the handle behind the FILE; on failure it sets errno to EIO and
  // returns -1, as fsync does.
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fileno(file)))) ? 0 : (errno = EIO, -1);
}
#else
cairo_status_t WriteSurfacePng(cairo_surface_t* surface, PngStream& stream)
{
  return cairo_surface_write_to_png_stream(surface, WritePngBytes, &stream);
}

int SyncFile(FILE* file)
{
  return fsync(fileno(file));
}
#endif

void SetError(std::string* error, const std::string& text)
{
  // The error text is optional; a null pointer discards it.
  if (error) *error = text;
}
} // namespace

CairoCanvas::CairoCanvas(int widthPx, int heightPx)
{
  CreateSurface(widthPx, heightPx);
}

CairoCanvas::~CairoCanvas()
{
  cairo_destroy(mContext);
  cairo_surface_destroy(mSurface);
}

// The new surface and context are built before the old ones are released, so a size that fails
// throws and leaves the previous surface and its pixels in place.
void CairoCanvas::CreateSurface(int widthPx, int heightPx)
{
  if (widthPx < 1 || heightPx < 1)
    throw std::runtime_error("drawing surface size must be at least 1 x 1 pixels");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPx, heightPx);
  cairo_t* context = cairo_create(surface);
  // cairo reports failure through the status of the objects it returns, so both are checked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_status(context) != CAIRO_STATUS_SUCCESS)
  {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    throw std::runtime_error("cairo cannot create a drawing surface of that size");
  }
  cairo_destroy(mContext);
  cairo_surface_destroy(mSurface);
  mSurface = surface;
  mContext = context;
  mWidthPx = widthPx;
  mHeightPx = heightPx;
}

void CairoCanvas::Resize(int widthPx, int heightPx)
{
  // The old pixels are not carried over; the new surface starts cleared.
  CreateSurface(widthPx, heightPx);
}

void CairoCanvas::SetSourceColor(const IColor& color, float alpha)
{
  cairo_set_source_rgba(mContext, Channel(color.R), Channel(color.G), Channel(color.B),
                        Opacity(color, alpha));
}

void CairoCanvas::Clear(const IColor& color)
{
  cairo_save(mContext);
  // The SOURCE operator replaces pixels, alpha included, instead of blending over them; restore
  // brings back the previous operator.
  cairo_set_operator(mContext, CAIRO_OPERATOR_SOURCE);
  SetSourceColor(color, 1.f);
  cairo_paint(mContext);
  cairo_restore(mContext);
}

// Builds a path in editor units with makePath, then fills it (strokeWidth 0) or strokes it.
template <typename MakePath>
void CairoCanvas::PaintShape(const IColor& color, float alpha, float strokeWidth, MakePath makePath)
{
  // save and restore keep the scale and source from leaking into later drawing; fill and stroke
  // consume the path.
  cairo_save(mContext);
  // Path coordinates are in editor units: at draw scale 2, a rectangle 10 units wide covers 20
  // pixels.
  cairo_scale(mContext, mDrawScale, mDrawScale);
  makePath();
  SetSourceColor(color, alpha);
  if (strokeWidth > 0.f)
  {
    // The line width is applied under the scale above, so thickness 1 at scale 2 strokes 2 pixels.
    cairo_set_line_width(mContext, strokeWidth);
    cairo_stroke(mContext);
  }
  else
    cairo_fill(mContext);
  cairo_restore(mContext);
}

void CairoCanvas::FillRect(const IColor& color, const IRECT& bounds, float alpha)
{
  PaintShape(color, alpha, 0.f,
             [&] { cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H()); });
}

void CairoCanvas::RoundRectPath(const IRECT& bounds, float cornerRadius)
{
  // The radius is clamped to half the shorter side: 15 on a 40 x 20 rectangle becomes 10, giving
  // fully round ends, and a negative radius becomes 0.
  const double r = std::clamp(double(cornerRadius), 0.0, 0.5 * std::min(bounds.W(), bounds.H()));
  const double pi = 3.14159265358979323846;
  // A new sub-path keeps the first arc from being joined by a line to any earlier current point.
  cairo_new_sub_path(mContext);
  cairo_arc(mContext, bounds.R - r, bounds.T + r, r, -0.5 * pi, 0.0);
  cairo_arc(mContext, bounds.R - r, bounds.B - r, r, 0.0, 0.5 * pi);
  cairo_arc(mContext, bounds.L + r, bounds.B - r, r, 0.5 * pi, pi);
  cairo_arc(mContext, bounds.L + r, bounds.T + r, r, pi, 1.5 * pi);
  cairo_close_path(mContext);
}

void CairoCanvas::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, float alpha)
{
  if (bounds.Empty()) return;
  PaintShape(color, alpha, 0.f, [&] { RoundRectPath(bounds, cornerRadius); });
}

void CairoCanvas::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, float thickness,
                                float alpha)
{
  // A zero, negative or NaN thickness draws nothing, since PaintShape would take a width of 0 as a
  // fill.
  if (bounds.Empty() || !(thickness > 0.f)) return;
  PaintShape(color, alpha, thickness, [&] { RoundRectPath(bounds, cornerRadius); });
}

void CairoCanvas::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                               float y3, float alpha)
{
  PaintShape(color, alpha, 0.f,
             [&]
             {
               cairo_move_to(mContext, x1, y1);
               cairo_line_to(mContext, x2, y2);
               cairo_line_to(mContext, x3, y3);
               cairo_close_path(mContext);
             });
}

void CairoCanvas::SetDrawScale(float pixelsPerUnit)
{
  // Cached frames are rendered at a given draw scale, so they are dropped only when the scale
  // really changes.
  if (pixelsPerUnit == mDrawScale) return;
  mDrawScale = pixelsPerUnit;
  mScaledFrames.clear();
}

cairo_surface_t* CairoCanvas::ScaledFrameSurface(const IBitmap& bitmap, int index, double offsetX,
                                                 double offsetY)
{
  const APIBitmap* image = bitmap.GetAPIBitmap();
  // The key holds the image, the strip layout, the frame and the sub-pixel offsets, since each of
  // them changes the scaled pixels.
  const ScaledFrameKey key{image, bitmap.N(), bitmap.GetFramesAreHorizontal(), index, offsetX, offsetY};
  if (const auto found = mScaledFrames.find(key); found != mScaledFrames.end())
    return found->second.surface.get();

  const int frameW = bitmap.FrameWidthPx();
  const int frameH = bitmap.FrameHeightPx();
  // In a horizontal strip 300 pixels wide with 3 frames, frameW is 100 and frame index 2 starts at
  // x = 200.
  const double frameX = bitmap.GetFramesAreHorizontal() ? double(index) * frameW : 0.0;
  const double frameY = bitmap.GetFramesAreHorizontal() ? 0.0 : double(index) * frameH;
  // At draw scale 1.5 and image scale 2, one image pixel covers 0.75 device pixels.
  const double pixelsPerImagePixel = double(mDrawScale) / double(image->GetScale());
  // The size includes the fractional offset, rounded up: offset 0.4 plus 100 * 0.75 gives
  // ceil(75.4) = 76.
  const int widthPx = int(std::ceil(offsetX + frameW * pixelsPerImagePixel));
  const int heightPx = int(std::ceil(offsetY + frameH * pixelsPerImagePixel));
  // A zero or negative draw scale leaves no pixels to draw.
  if (widthPx < 1 || heightPx < 1) return nullptr;

  SurfacePtr scaled(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPx, heightPx));
  if (cairo_surface_status(scaled.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // A sub-surface samples nothing of the neighbouring frames when the frame is filtered.
  SurfacePtr frame(cairo_surface_create_for_rectangle(image->GetSurface(), frameX, frameY, frameW, frameH));
  cairo_t* cr = cairo_create(scaled.get());
  cairo_translate(cr, offsetX, offsetY);
  cairo_scale(cr, pixelsPerImagePixel, pixelsPerImagePixel);
  cairo_set_source_surface(cr, frame.get(), 0.0, 0.0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0.0, 0.0, frameW, frameH);
  // The clip keeps the paint inside the scaled frame's own rectangle.
  cairo_clip(cr);
  cairo_paint(cr);
  // The context status also covers a failed cairo_create, since cairo returns a context in an
  // error state rather than null.
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // A failed render is not cached, so the next draw tries it again.
  if (!drawn) return nullptr;

  cairo_surface_t* result = scaled.get();
  // The entry holds the shared image, so the image pointer in its key stays valid for as long as
  // the entry exists; the returned pointer is owned by the cache.
  mScaledFrames.emplace(key, ScaledFrame{bitmap.GetSharedAPIBitmap(), std::move(scaled)});
  return result;
}

void CairoCanvas::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, float alpha)
{
  if (bitmap.GetAPIBitmap() == nullptr || bitmap.FrameWidthPx() < 1 || bitmap.FrameHeightPx() < 1) return;
  // The 1-based frame is clamped to 1..N and made 0-based, so frame 0 draws the first frame.
  const int index = std::clamp(frame, 1, bitmap.N()) - 1;
  // Filtering a strip down to the draw scale costs far more than copying the result, so each frame
  // is filtered once per sub-pixel position and then copied at a whole pixel.
  const double leftPx = (bounds.MW() - 0.5 * bitmap.FW()) * mDrawScale;
  // The frame is centred in bounds and converted to pixels: MW 50, FW 21 and scale 1.5 give a left
  // edge at 59.25, so the origin is 59 and the offset 0.25.
  const double topPx = (bounds.MH() - 0.5 * bitmap.FH()) * mDrawScale;
  const double originX = std::floor(leftPx);
  const double originY = std::floor(topPx);
  cairo_surface_t* scaled = ScaledFrameSurface(bitmap, index, leftPx - originX, topPx - originY);
  if (scaled == nullptr) return;

  cairo_save(mContext);
  // The cached surface is already at device size, so it is painted unscaled at a whole-pixel
  // origin.
  cairo_set_source_surface(mContext, scaled, originX, originY);
  cairo_rectangle(mContext, originX, originY, cairo_image_surface_get_width(scaled),
                  cairo_image_surface_get_height(scaled));
  cairo_clip(mContext);
  cairo_paint_with_alpha(mContext, std::clamp(double(alpha), 0.0, 1.0));
  cairo_restore(mContext);
}

bool CairoCanvas::LoadFont(const std::string& fontID, const unsigned char* data, size_t size)
{
  std::shared_ptr<const TrueTypeFont> font = TrueTypeFont::Load(data, size);
  if (!font) return false;
  // A font that fails to load leaves any earlier font under this ID in place; a successful load
  // replaces it.
  mFonts[fontID] = std::move(font);
  return true;
}

IRECT CairoCanvas::MeasureText(const IText& text, std::string_view str) const
{
  const auto found = mFonts.find(text.mFont);
  if (found == mFonts.end()) return IRECT();
  const TextExtent extent = found->second->Measure(str, text.mSize);
  // Measured at text.mSize in editor units; a font ID that is not loaded gives an empty rectangle.
  return IRECT(0.f, 0.f, extent.width, extent.ascent + extent.descent);
}

void CairoCanvas::DrawText(const IText& text, std::string_view str, const IRECT& bounds, float alpha)
{
  const auto found = mFonts.find(text.mFont);
  if (found == mFonts.end() || str.empty()) return;
  const TrueTypeFont& font = *found->second;
  const stbtt_fontinfo& info = font.Info();

  // Glyphs are rasterised at the device size and placed in pixels, so text stays sharp at any scale.
  const float sizePx = text.mSize * mDrawScale;
  // Converts font units to pixels at the scaled size, for both kerning and advances below.
  const float scale = font.ScaleForSize(sizePx);
  const TextExtent extent = font.Measure(str, sizePx);
  const IRECT px(bounds.L * mDrawScale, bounds.T * mDrawScale, bounds.R * mDrawScale, bounds.B * mDrawScale);

  double x = px.L;
  if (text.mAlign == EAlign::Center)
    x = px.MW() - 0.5 * extent.width;
  else if (text.mAlign == EAlign::Far)
    x = px.R - extent.width;
  // With px.T 0, px.B 40, ascent 12 and descent 4, Top puts the baseline at 12, Middle at 20 - 8 +
  // 12 = 24 and Bottom at 36.
  double baseline = px.T + extent.ascent;
  if (text.mVAlign == EVAlign::Middle)
    baseline = px.MH() - 0.5 * (extent.ascent + extent.descent) + extent.ascent;
  else if (text.mVAlign == EVAlign::Bottom)
    baseline = px.B - extent.descent;

  cairo_save(mContext);
  // The rotation is in degrees, about the centre of the bounds.
  if (text.mAngle != 0.f)
  {
    cairo_translate(mContext, px.MW(), px.MH());
    cairo_rotate(mContext, double(text.mAngle) * 3.14159265358979323846 / 180.0);
    cairo_translate(mContext, -px.MW(), -px.MH());
  }
  SetSourceColor(text.mFGColor, alpha);

  const double baselineFloor = std::floor(baseline);
  // The baseline is split into a whole pixel and a fraction; stb renders the fraction into the
  // glyph, so cairo never resamples it.
  const float shiftY = float(baseline - baselineFloor);
  int previous = 0;
  for (size_t pos = 0; pos < str.size();)
  {
    // NextCodePoint is the only step that advances pos; the loop ends when it reaches the end of
    // the string.
    const int glyph = stbtt_FindGlyphIndex(&info, int(NextCodePoint(str, pos)));
    // The first glyph gets no kerning, and none is applied after a glyph of index 0.
    if (previous != 0) x += double(stbtt_GetGlyphKernAdvance(&info, previous, glyph)) * scale;
    previous = glyph;

    const double xFloor = std::floor(x);
    const float shiftX = float(x - xFloor);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, shiftX, shiftY, &x0, &y0, &x1, &y1);
    // A glyph with an empty box, such as a space, draws nothing but still advances x.
    if (x1 > x0 && y1 > y0)
    {
      cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
      if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS)
      {
        cairo_surface_flush(mask);
        stbtt_MakeGlyphBitmapSubpixel(&info, cairo_image_surface_get_data(mask), x1 - x0, y1 - y0,
                                      cairo_image_surface_get_stride(mask), scale, scale, shiftX, shiftY,
                                      glyph);
        cairo_surface_mark_dirty(mask);
        // The A8 coverage masks the current source colour at the whole-pixel pen position plus the
        // glyph box offset.
        cairo_mask_surface(mContext, mask, xFloor + x0, baselineFloor + y0);
      }
      cairo_surface_destroy(mask);
    }
    int advance = 0;
    int leftSideBearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &leftSideBearing);
    // The fractional pen position carries over to the next glyph's sub-pixel shift.
    x += double(advance) * scale;
  }
  cairo_restore(mContext);
}

uint32_t CairoCanvas::GetPixel(int x, int y) const
{
  // A coordinate outside the surface returns 0 instead of reading memory.
  if (x < 0 || y < 0 || x >= mWidthPx || y >= mHeightPx) return 0;
  // The flush makes pending drawing visible in the pixel data before it is read.
  cairo_surface_flush(mSurface);
  const unsigned char* row =
      cairo_image_surface_get_data(mSurface) + size_t(y) * size_t(cairo_image_surface_get_stride(mSurface));
  uint32_t value = 0;
  // The value is cairo's native-endian premultiplied ARGB word; memcpy reads it without an
  // alignment requirement.
  std::memcpy(&value, row + size_t(x) * 4, sizeof value);
  return value;
}

bool CairoCanvas::WritePng(const std::string& path, std::string* error) const
{
  if (path.empty())
  {
    SetError(error, "no output path given");
    return false;
  }
  std::string temporary;
  // The PNG is written to a staging file beside the target and renamed over it at the end, so a
  // failure does not overwrite the target with a partial image.
  const int fd = CreateStagingFile(path, temporary);
  if (fd < 0)
  {
    SetError(error, "cannot create a temporary beside " + path + ": " + std::strerror(errno));
    return false;
  }
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr)
  {
    SetError(error, "cannot write " + temporary + ": " + std::strerror(errno));
    // The descriptor is closed directly because no FILE took it over.
    close(fd);
    RemoveFile(temporary);
    return false;
  }

  cairo_surface_flush(mSurface);
  PngStream stream{file, 0};
  const cairo_status_t status = WriteSurfacePng(mSurface, stream);
  // Success needs both a good cairo status and no failed write; the write errno is preferred for
  // the reason because it is more specific.
  bool ok = status == CAIRO_STATUS_SUCCESS && stream.error == 0;
  std::string reason = stream.error != 0 ? std::strerror(stream.error)
                       : ok              ? std::string()
                                         : std::string(cairo_status_to_string(status));
  // The data is flushed and synced to disk before the rename, so the renamed file already holds
  // the full image.
  if (ok && (std::fflush(file) != 0 || SyncFile(file) != 0))
  {
    ok = false;
    reason = std::strerror(errno);
  }
  // fclose always runs, closing the descriptor too, but its error is reported only when nothing
  // failed earlier.
  if (std::fclose(file) != 0 && ok)
  {
    ok = false;
    reason = std::strerror(errno);
  }
  if (ok && RenameOver(temporary, path) != 0)
  {
    ok = false;
    reason = std::strerror(errno);
  }
  // On any failure the staging file is removed, and the message names the final path.
  if (!ok)
  {
    RemoveFile(temporary);
    SetError(error, "cannot write " + path + ": " + reason);
  }
  return ok;
}
} // namespace iplug::igraphics
