/*
 * Tests a cairo-backed canvas and its helpers. Frame choice from a value, decoding PNG data into
 * premultiplied bitmaps, drawing frames from vertical strips through a per-scale frame cache,
 * shapes, text with a loaded font, writing PNG files in place of older ones, the Windows PNG
 * encoder and canvas resizing are each checked separately. Test images are drawn with cairo,
 * encoded to PNG in memory and decoded back through APIBitmap::Decode. Pixels are read back as
 * packed native-endian ARGB32 words, and the four helpers below pick their channels out by
 * shifting.
 */
#include "platform/iplug/igraphics/CairoCanvas.h"
#include "platform/iplug/igraphics/PngEncoding.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace iplug::igraphics;

namespace
{
constexpr const char* kFontPath = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

std::vector<unsigned char> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, the stream iterator starts at its end, so the result is an empty
  // vector rather than an error.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Cairo ARGB32 pixels keep alpha in the top byte. For example, 0x80804000 gives alpha 128, red
// 128, green 64 and blue 0.
unsigned Alpha(uint32_t argb)
{
  return argb >> 24;
}
unsigned Red(uint32_t argb)
{
  return (argb >> 16) & 0xFF;
}
unsigned Green(uint32_t argb)
{
  return (argb >> 8) & 0xFF;
}
unsigned Blue(uint32_t argb)
{
  return argb & 0xFF;
}

std::vector<unsigned char> EncodePng(cairo_surface_t* surface)
{
#if defined(_WIN32)
  // No cairo PNG writer without libpng: the module's own.
  cairo_surface_flush(surface);
  // Flushing before reading the raw buffer makes sure pending cairo drawing is in the bytes that
  // get encoded.
  return EncodePremultipliedPng(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
#else
  std::vector<unsigned char> bytes;
  // The callback appends each chunk cairo hands it to the vector passed as the closure. It always
  // reports success, so cairo writes the whole image.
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
#endif
}

// A strip of three 8 x 6 pixel frames stacked top to bottom: opaque red, green, blue.
std::shared_ptr<const APIBitmap> ThreeFrameStrip()
{
  // The height of 18 pixels holds three frames of 6 rows each; frame i fills rows 6i to 6i+6.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 18);
  cairo_t* cr = cairo_create(surface);
  const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
  {
    cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
    cairo_rectangle(cr, 0, 6 * i, 8, 6);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  const std::vector<unsigned char> png = EncodePng(surface);
  cairo_surface_destroy(surface);
  // Resolution 2 makes each 8 x 6 pixel frame 4 x 3 units, as the drawing test checks.
  return APIBitmap::Decode(png.data(), png.size(), 2);
}

// The bounding box of pixels with any coverage, in pixels; empty when there are none.
IRECT InkBounds(const CairoCanvas& canvas)
{
  // The box starts inverted (l and t at the far edges, r and b at -1), so the first inked pixel
  // sets all four sides. R and b are exclusive: a lone pixel at (3, 5) gives IRECT(3, 5, 4, 6).
  int l = canvas.WidthPx(), t = canvas.HeightPx(), r = -1, b = -1;
  for (int y = 0; y < canvas.HeightPx(); ++y)
    for (int x = 0; x < canvas.WidthPx(); ++x)
      if (Alpha(canvas.GetPixel(x, y)) != 0)
      {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + 1);
        b = std::max(b, y + 1);
      }
  // R still at -1 means no pixel had any alpha.
  return r < 0 ? IRECT() : IRECT(float(l), float(t), float(r), float(b));
}

TEST(FrameForValue, NearestStepLimitedToTheStrip)
{
  // Each row gives a value, a frame count and the expected 1-based frame. The value picks the
  // nearest of count - 1 steps: for 5 frames, 0.374 * 4 = 1.496 gives frame 2 and 0.376 * 4 =
  // 1.504 gives frame 3. Values outside 0 to 1 keep to the first or last frame, and counts of 0 or
  // 1 give frame 1.
  const struct
  {
    double value;
    int frames;
    int frame;
  } rows[] = {
      {0.0, 11, 1}, {1.0, 11, 11}, {0.5, 11, 6},  {0.5, 101, 51}, {0.0, 101, 1}, {1.0, 101, 101},
      {0.5, 5, 3},  {0.374, 5, 2}, {0.376, 5, 3}, {0.4999, 2, 1}, {0.5, 2, 2},   {1.0, 2, 2},
      {-0.3, 5, 1}, {1.7, 5, 5},   {0.7, 1, 1},   {0.7, 0, 1},
  };
  for (const auto& row : rows)
    EXPECT_EQ(FrameForValue(row.value, row.frames), row.frame) << row.value << " of " << row.frames;
}

TEST(APIBitmap, DecodesToPremultipliedPixelsAndRejectsOtherData)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  cairo_t* cr = cairo_create(surface);
  // SOURCE replaces instead of blending, so every pixel keeps alpha 0.5 rather than being
  // composited over the clear surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 1, 0.5, 0, 0.5);
  cairo_paint(cr);
  cairo_destroy(cr);
  const std::vector<unsigned char> png = EncodePng(surface);
  cairo_surface_destroy(surface);

  const auto bitmap = APIBitmap::Decode(png.data(), png.size(), 2);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->GetWidth(), 3);
  EXPECT_EQ(bitmap->GetHeight(), 2);
  EXPECT_EQ(bitmap->GetScale(), 2);
  cairo_surface_flush(bitmap->GetSurface());
  uint32_t pixel = 0;
  // The first pixel should be premultiplied: red 1 * 0.5 gives about 128 and green 0.5 * 0.5 gives
  // about 64.
  std::memcpy(&pixel, cairo_image_surface_get_data(bitmap->GetSurface()), 4);
  EXPECT_NEAR(Alpha(pixel), 128, 1);
  EXPECT_NEAR(Red(pixel), 128, 1);
  EXPECT_NEAR(Green(pixel), 64, 1);
  EXPECT_EQ(Blue(pixel), 0u);

  // Only the PNG signature's first bytes are present and the rest is zeros, so this must be
  // refused as not being an image.
  const unsigned char junk[64] = {0x89, 'P', 'N', 'G'};
  EXPECT_FALSE(APIBitmap::Decode(junk, sizeof junk, 2));
  EXPECT_FALSE(APIBitmap::Decode(nullptr, 0, 2));
  // A resolution of 0 is refused even with valid PNG data.
  EXPECT_FALSE(APIBitmap::Decode(png.data(), png.size(), 0));
}

TEST(CairoCanvas, DrawsTheChosenFrameAtItsSizeCentredWithAlpha)
{
  const IBitmap strip(ThreeFrameStrip(), 3, false);
  ASSERT_TRUE(strip.IsValid());
  EXPECT_FLOAT_EQ(strip.FW(), 4.f);
  EXPECT_FLOAT_EQ(strip.FH(), 3.f);

  const struct
  {
    int frame;
    float alpha;
    unsigned r, g, b, a;
  } rows[] = {
      {1, 1.f, 255, 0, 0, 255}, {2, 1.f, 0, 255, 0, 255}, {3, 1.f, 0, 0, 255, 255},
      {0, 1.f, 255, 0, 0, 255}, {9, 1.f, 0, 0, 255, 255}, {2, 0.5f, 0, 128, 0, 128},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.frame);
    // Scale 2: each image pixel (at resolution 2) covers one surface pixel; the frame is 8 x 6 pixels,
    // centred in a 10 x 10 unit rectangle at (2, 2): pixels (10, 11) to (18, 17).
    CairoCanvas canvas(40, 40);
    canvas.SetDrawScale(2.f);
    canvas.DrawBitmap(strip, IRECT(2, 2, 12, 12), row.frame, row.alpha);
    // Pixel (14, 14) lies inside the expected frame area of x 10 to 18 and y 11 to 17.
    const uint32_t centre = canvas.GetPixel(14, 14);
    EXPECT_NEAR(Red(centre), row.r, 1);
    EXPECT_NEAR(Green(centre), row.g, 1);
    EXPECT_NEAR(Blue(centre), row.b, 1);
    EXPECT_NEAR(Alpha(centre), row.a, 1);
    EXPECT_EQ(InkBounds(canvas), IRECT(10, 11, 18, 17)) << "no bleeding from the neighbouring frames";
  }
}

// A strip of three 40 x 20 pixel frames with detail finer than one pixel at the smaller scales:
// stripes of varying colour and transparency that differ from frame to frame.
std::shared_ptr<const APIBitmap> DetailedStrip()
{
  // Three frames of 20 rows each, stacked in a 60-row surface.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 60);
  cairo_t* cr = cairo_create(surface);
  for (int frame = 0; frame < 3; ++frame)
    for (int x = 0; x < 40; ++x)
    {
      // Red cycles with x, green changes per frame, blue mixes x and frame, and alpha steps
      // through 1/7 to 7/7.
      cairo_set_source_rgba(cr, (x % 3) / 2.0, frame / 2.0, ((x + frame) % 5) / 4.0, (x % 7 + 1) / 7.0);
      // Each column starts x % 4 rows below the frame top, giving stair-step edges that need
      // filtering at fractional scales.
      cairo_rectangle(cr, x, 20 * frame + (x % 4), 1, 20 - (x % 4));
      cairo_fill(cr);
    }
  cairo_destroy(cr);
  const std::vector<unsigned char> png = EncodePng(surface);
  cairo_surface_destroy(surface);
  return APIBitmap::Decode(png.data(), png.size(), 2);
}

// The frame filtered straight from the image onto the surface at its place.
void DrawFrameDirectly(cairo_surface_t* target, const IBitmap& strip, const IRECT& bounds, int index,
                       float drawScale)
{
  const APIBitmap& image = *strip.GetAPIBitmap();
  const int w = strip.FrameWidthPx();
  const int h = strip.FrameHeightPx();
  // The sub-surface starts at row index * h, so only that frame's rows are sampled.
  cairo_surface_t* frame = cairo_surface_create_for_rectangle(image.GetSurface(), 0, double(index) * h, w, h);
  cairo_t* cr = cairo_create(target);
  // The transforms run in this order: units to surface pixels, then the move that centres the
  // frame in bounds in units, then image pixels down to units. One frame pixel therefore covers
  // drawScale / image scale surface pixels.
  cairo_scale(cr, drawScale, drawScale);
  cairo_translate(cr, bounds.MW() - 0.5 * strip.FW(), bounds.MH() - 0.5 * strip.FH());
  cairo_scale(cr, 1.0 / image.GetScale(), 1.0 / image.GetScale());
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, w, h);
  // Clipping to the frame's own w x h keeps filtering from spreading past the frame's edges.
  cairo_clip(cr);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(frame);
}

unsigned LargestChannelDifference(const CairoCanvas& canvas, cairo_surface_t* reference)
{
  cairo_surface_flush(reference);
  const unsigned char* data = cairo_image_surface_get_data(reference);
  const int stride = cairo_image_surface_get_stride(reference);
  unsigned largest = 0;
  for (int y = 0; y < canvas.HeightPx(); ++y)
    for (int x = 0; x < canvas.WidthPx(); ++x)
    {
      uint32_t expected = 0;
      // The reference is read row by row at its stride, while the canvas is read through GetPixel.
      // Each of the four bytes of each pixel is compared.
      std::memcpy(&expected, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      const uint32_t drawn = canvas.GetPixel(x, y);
      for (int shift = 0; shift < 32; shift += 8)
      {
        const int a = int((drawn >> shift) & 0xFF);
        const int b = int((expected >> shift) & 0xFF);
        largest = std::max(largest, unsigned(std::abs(a - b)));
      }
    }
  return largest;
}

// Frames come from the canvas's cache of frames filtered at the draw scale; what it draws may differ
// from filtering the image onto the surface at every drawing by no more than rounding.
TEST(CairoCanvas, FramesFromTheScaleCacheMatchFilteringTheImageAtEveryDrawing)
{
  const IBitmap strip(DetailedStrip(), 3, false);
  ASSERT_TRUE(strip.IsValid());
  // The second place has fractional edges, to exercise sub-pixel positions.
  const IRECT places[] = {{7, 13, 27, 23}, {3.3f, 5.7f, 23.3f, 15.7f}, {16, 9, 36, 19}};
  for (float drawScale : {0.5f, 0.75f, 1.f, 2.f, 4.f})
    for (const IRECT& place : places)
      for (int frame : {1, 3, 2, 1})
      {
        SCOPED_TRACE(testing::Message()
                     << "scale " << drawScale << " at " << place.L << ", " << place.T << " frame " << frame);
        CairoCanvas canvas(160, 160);
        canvas.SetDrawScale(drawScale);
        // Frame 2 is drawn first to fill the cache at this place. The clear then makes sure only
        // the second drawing is compared.
        canvas.DrawBitmap(strip, place, 2);
        canvas.Clear(IColor(0, 0, 0, 0));
        canvas.DrawBitmap(strip, place, frame);
        cairo_surface_t* reference = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 160);
        DrawFrameDirectly(reference, strip, place, frame - 1, drawScale);
        EXPECT_LE(LargestChannelDifference(canvas, reference), 1u);
        cairo_surface_destroy(reference);
      }
}

TEST(CairoCanvas, ANewDrawScaleFiltersTheFramesAnew)
{
  const IBitmap strip(DetailedStrip(), 3, false);
  CairoCanvas canvas(160, 160);
  canvas.SetDrawScale(1.f);
  canvas.DrawBitmap(strip, IRECT(10, 10, 30, 20), 1);
  canvas.DrawBitmap(strip, IRECT(10, 10, 30, 20), 1);
  canvas.DrawBitmap(strip, IRECT(40, 10, 60, 20), 1);
  // The third drawing is 30 units to the right, a whole-pixel offset at scale 1. Per the message,
  // it shares the one cache entry.
  EXPECT_EQ(canvas.ScaledFrameCount(), 1u) << "one place, one whole-pixel offset";
  canvas.SetDrawScale(3.f);
  // Setting a new draw scale empties the frame cache.
  EXPECT_EQ(canvas.ScaledFrameCount(), 0u);
  canvas.Clear(IColor(0, 0, 0, 0));
  canvas.DrawBitmap(strip, IRECT(10, 10, 30, 20), 1);
  // The 20 x 10 unit frame is centred in a 20 x 10 unit box, so it covers units (10, 10) to (30,
  // 20). At scale 3 that is pixels (30, 30) to (90, 60).
  EXPECT_EQ(InkBounds(canvas), IRECT(30, 30, 90, 60));
}

TEST(CairoCanvas, ShapesCoverTheirScaledArea)
{
  CairoCanvas canvas(60, 60);
  canvas.SetDrawScale(2.f);
  canvas.FillRect(IColor(255, 255, 0, 0), IRECT(1, 1, 5, 4));
  // At scale 2, the unit rectangle (1, 1, 5, 4) covers pixels (2, 2) to (10, 8).
  EXPECT_EQ(InkBounds(canvas), IRECT(2, 2, 10, 8));

  canvas.Clear(IColor(0, 0, 0, 0));
  // The rectangle covers 40 x 40 pixels at alpha 0.5. Pixel (0, 0) lies outside the radius-5
  // corner arc, and (20, 20) is its middle.
  canvas.FillRoundRect(IColor(255, 0, 0, 255), IRECT(0, 0, 20, 20), 5.f, 0.5f);
  EXPECT_EQ(Alpha(canvas.GetPixel(0, 0)), 0u) << "the corner is rounded off";
  EXPECT_NEAR(Alpha(canvas.GetPixel(20, 20)), 128, 1);
  EXPECT_NEAR(Blue(canvas.GetPixel(20, 20)), 128, 1);

  canvas.Clear(IColor(0, 0, 0, 0));
  // The vertices reach 40 pixels at scale 2. Pixel (5, 5) lies inside the hypotenuse x + y = 40,
  // while (35, 35) lies beyond it.
  canvas.FillTriangle(IColor(255, 0, 0, 0), 0, 0, 20, 0, 0, 20);
  EXPECT_EQ(Alpha(canvas.GetPixel(5, 5)), 255u);
  EXPECT_EQ(Alpha(canvas.GetPixel(35, 35)), 0u);

  canvas.Clear(IColor(0, 0, 0, 0));
  // With radius 0 and width 1, pixel (10, 20) is on the left edge at unit x 5. Pixel (30, 30) is
  // unit (15, 15), inside the frame.
  canvas.DrawRoundRect(IColor(255, 0, 0, 0), IRECT(5, 5, 25, 25), 0.f, 1.f);
  EXPECT_GT(Alpha(canvas.GetPixel(10, 20)), 0u);
  EXPECT_EQ(Alpha(canvas.GetPixel(30, 30)), 0u) << "a stroked rectangle is hollow";
}

class CanvasText : public testing::Test
{
protected:
  // Each test gets the font loaded before it runs. A failed load ends the test at SetUp.
  void SetUp() override
  {
    const std::vector<unsigned char> font = ReadFile(kFontPath);
    ASSERT_TRUE(mCanvas.LoadFont("Roboto-Regular", font.data(), font.size()));
  }

  // The canvas is 200 x 100 pixels at the default draw scale.
  CairoCanvas mCanvas{200, 100};
  IText mStyle; // the default style: Roboto-Regular 14, black, centred
};

// The size is the height from ascender to descender, as the framework's font stash sizes fonts, not
// the em: at an em of 14 "OS - OFF" would be about 54 units wide and 16.4 high.
TEST_F(CanvasText, MeasuresInEditorUnitsAtAnyDrawScale)
{
  const IRECT narrow = mCanvas.MeasureText(mStyle, "0dB");
  const IRECT wide = mCanvas.MeasureText(mStyle, "OS - OFF");
  EXPECT_NEAR(narrow.W(), 20.9f, 0.2f);
  EXPECT_NEAR(wide.W(), 46.0f, 0.2f);
  EXPECT_NEAR(mCanvas.MeasureText(mStyle, "-24.0 dB").W(), 43.7f, 0.2f);
  EXPECT_FLOAT_EQ(wide.H(), 14.f);
  mCanvas.SetDrawScale(2.f);
  // Measurements are in units, so a larger draw scale leaves them unchanged.
  EXPECT_EQ(mCanvas.MeasureText(mStyle, "OS - OFF"), wide);
  IText big = mStyle;
  big.mSize = 28.f;
  EXPECT_NEAR(mCanvas.MeasureText(big, "OS - OFF").W(), 2.f * wide.W(), 0.01f);
  // An empty string has zero width but keeps the line height of any other text.
  EXPECT_EQ(mCanvas.MeasureText(mStyle, ""), IRECT(0, 0, 0, mCanvas.MeasureText(mStyle, "x").H()));
}

TEST_F(CanvasText, DrawsCentredInItsBoundsInTheStyleColour)
{
  for (float scale : {0.5f, 1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    mCanvas.SetDrawScale(scale);
    mCanvas.Clear(IColor(0, 0, 0, 0));
    const IRECT bounds(10, 5, 90, 45);
    mCanvas.DrawText(mStyle, "OS - ON", bounds);
    const IRECT ink = InkBounds(mCanvas);
    ASSERT_FALSE(ink.Empty());
    const IRECT measured = mCanvas.MeasureText(mStyle, "OS - ON");
    // The horizontal centre must land within 1.5 pixels. The width tolerance allows for ink
    // extending past or short of the measured advance. The vertical centre's tolerance grows with
    // the scale.
    EXPECT_NEAR(ink.MW(), bounds.MW() * scale, 1.5f);
    EXPECT_NEAR(ink.W(), measured.W() * scale, 2.f + 0.1f * measured.W() * scale);
    EXPECT_NEAR(ink.MH(), bounds.MH() * scale, 2.f * scale + 1.f);
    EXPECT_LT(ink.H(), measured.H() * scale + 1.f);
    unsigned strongest = 0;
    for (int y = int(ink.T); y < int(ink.B); ++y)
      for (int x = int(ink.L); x < int(ink.R); ++x)
      {
        const uint32_t p = mCanvas.GetPixel(x, y);
        // Premultiplied black has zero colour bytes at every coverage, so only alpha may be
        // non-zero.
        EXPECT_EQ(p & 0x00FFFFFFu, 0u) << "black text";
        strongest = std::max(strongest, Alpha(p));
      }
    // At scale 0.5, strokes thinner than a pixel never reach full coverage, hence the lower
    // threshold.
    EXPECT_GE(strongest, scale < 1.f ? 160u : 240u) << "solid strokes";
  }
}

TEST_F(CanvasText, AlignsAndFadesAndSkipsUnknownFonts)
{
  const IRECT bounds(0, 0, 200, 100);
  IText left = mStyle;
  // Near and Top put the ink against the top-left corner of the bounds.
  left.mAlign = EAlign::Near;
  left.mVAlign = EVAlign::Top;
  mCanvas.DrawText(left, "Tulvo", bounds);
  const IRECT nearInk = InkBounds(mCanvas);
  EXPECT_LT(nearInk.L, 3.f);
  EXPECT_LT(nearInk.T, 5.f);

  mCanvas.Clear(IColor(0, 0, 0, 0));
  IText right = mStyle;
  right.mAlign = EAlign::Far;
  right.mVAlign = EVAlign::Bottom;
  mCanvas.DrawText(right, "Tulvo", bounds);
  const IRECT farInk = InkBounds(mCanvas);
  EXPECT_GT(farInk.R, 197.f);
  EXPECT_GT(farInk.B, 95.f);

  mCanvas.Clear(IColor(0, 0, 0, 0));
  // An alpha of 0 draws nothing.
  mCanvas.DrawText(mStyle, "Tulvo", bounds, 0.f);
  EXPECT_TRUE(InkBounds(mCanvas).Empty());

  IText missing = mStyle;
  // This font was never loaded, so drawing leaves the canvas clear and measuring gives an empty
  // rectangle.
  missing.mFont = "Roboto-Bold";
  mCanvas.DrawText(missing, "Tulvo", bounds);
  EXPECT_TRUE(InkBounds(mCanvas).Empty());
  EXPECT_TRUE(mCanvas.MeasureText(missing, "Tulvo").Empty());
  const unsigned char junk[32] = {};
  EXPECT_FALSE(mCanvas.LoadFont("Junk", junk, sizeof junk));
  EXPECT_FALSE(mCanvas.HasFont("Junk"));
}

class PngWriting : public testing::Test
{
protected:
  void SetUp() override
  {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    // Create_directory returns false when the name exists, so random names are tried until a new,
    // empty folder is made. TearDown removes it with everything inside.
    do
      mFolder = (base / ("tulvo-png-" + std::to_string(random()))).string();
    while (!std::filesystem::create_directory(mFolder));
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }
  // Returns only the file names in the folder, so any file left behind besides the target shows up
  // in comparisons.
  std::set<std::string> Entries() const
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::string mFolder;
};

TEST_F(PngWriting, ReplacesAFileWithAPngThatDecodesToTheSurface)
{
  CairoCanvas canvas(30, 20);
  // Opaque, translucent and clear pixels: the file holds their colours un-premultiplied.
  canvas.FillRect(IColor(255, 10, 200, 30), IRECT(0, 0, 30, 10));
  canvas.FillRect(IColor(77, 250, 3, 128), IRECT(0, 10, 20, 20));
  // A pixel with alpha 1 is the hardest case for un-premultiplying and premultiplying again.
  canvas.FillRect(IColor(1, 255, 255, 255), IRECT(20, 10, 25, 20));
  const std::string path = mFolder + "/out.png";
  // An existing file at the path checks that writing replaces it.
  std::ofstream(path) << "an older file";
  std::string error;
  ASSERT_TRUE(canvas.WritePng(path, &error)) << error;
  // The folder must hold only the target afterwards, with no leftover side files.
  EXPECT_EQ(Entries(), std::set<std::string>{"out.png"});
  const std::vector<unsigned char> bytes = ReadFile(path);
  const auto decoded = APIBitmap::Decode(bytes.data(), bytes.size(), 1);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->GetWidth(), 30);
  ASSERT_EQ(decoded->GetHeight(), 20);
  cairo_surface_t* surface = decoded->GetSurface();
  cairo_surface_flush(surface);
  int differing = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
    {
      uint32_t pixel = 0;
      std::memcpy(&pixel,
                  cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4, 4);
      // Premultiplied values must survive the round trip through the un-premultiplied file
      // exactly.
      differing += pixel != canvas.GetPixel(x, y);
    }
  EXPECT_EQ(differing, 0);
#if !defined(_WIN32)
  struct stat info
  {
  };
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The new file must get mode 0644, whatever the replaced file had.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
#endif
}

#if !defined(_WIN32)
TEST_F(PngWriting, TakesEveryNameTheFolderAllows)
{
  CairoCanvas canvas(4, 4);
  // _PC_NAME_MAX is the longest file name this folder accepts.
  const long limit = pathconf(mFolder.c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 16);
  // The names tried are six characters short of the limit and exactly at the limit.
  for (const size_t length : {size_t(limit) - 6, size_t(limit)})
  {
    SCOPED_TRACE(length);
    // The ".png" suffix counts toward the length, so the whole name is `length` characters.
    const std::string name = std::string(length - 4, 'p') + ".png";
    std::string error;
    ASSERT_TRUE(canvas.WritePng(mFolder + "/" + name, &error)) << error;
    EXPECT_EQ(Entries(), std::set<std::string>{name});
    // Removing the file lets the next length's check see only its own name.
    std::remove((mFolder + "/" + name).c_str());
  }
}
#endif

TEST_F(PngWriting, FailureLeavesNoFileBehind)
{
  CairoCanvas canvas(30, 20);
  ASSERT_TRUE(std::filesystem::create_directory(mFolder + "/taken"));
  const std::string paths[] = {
      mFolder + "/missing-folder/out.png", // cannot create the temporary file
      mFolder + "/taken",                  // the final rename fails: a folder is in the way
      "",
  };
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(canvas.WritePng(path, &error));
    EXPECT_FALSE(error.empty());
    // Every failure leaves only the folder created above, with no partial or temporary file.
    EXPECT_EQ(Entries(), std::set<std::string>{"taken"});
  }
}

#if !defined(_WIN32)
TEST_F(PngWriting, FailedWriteGivesItsReasonAndKeepsTheOldFile)
{
  const std::string path = mFolder + "/out.png";
  std::ofstream(path) << "old";
  // Past a file-size limit in a child process: the write fails with EFBIG.
  int reply[2];
  // The pipe carries the child's error text back to the parent.
  ASSERT_EQ(pipe(reply), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of the child
    // being killed.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is 1024 bytes, both soft and hard.
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    CairoCanvas canvas(64, 64);
    // Noise, so that the picture does not compress below the limit.
    unsigned char* pixels = cairo_image_surface_get_data(canvas.GetSurface());
    uint32_t state = 1;
    for (int i = 0; i < 64 * 64 * 4; ++i)
      pixels[i] = uint8_t((state = state * 1664525u + 1013904223u) >> 24) | 0x0F;
    cairo_surface_mark_dirty(canvas.GetSurface());
    std::string error;
    const bool written = canvas.WritePng(path, &error);
    const ssize_t sent = write(reply[1], error.data(), error.size());
    // Exit status 0 means the write failed and its error was sent. _exit leaves without running
    // the copied process's exit handlers.
    _exit(written || sent < 0 ? 1 : 0);
  }
  // Closing the parent's write end lets read return 0 once the child exits.
  close(reply[1]);
  std::string error;
  char buffer[256];
  for (ssize_t n; (n = read(reply[0], buffer, sizeof buffer)) > 0;)
    error.append(buffer, size_t(n));
  close(reply[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The message must name the path and the system text for EFBIG.
  EXPECT_EQ(error, "cannot write " + path + ": " + std::strerror(EFBIG));
  EXPECT_EQ(Entries(), std::set<std::string>{"out.png"});
  // After the failed write, the old file's three bytes remain unchanged.
  EXPECT_EQ(ReadFile(path), (std::vector<unsigned char>{'o', 'l', 'd'}));
}

// The Windows build's PNG encoder against cairo's PNG writer: the same pixels once decoded.
std::vector<unsigned char> DecodeRgba(const std::vector<unsigned char>& png, int& width, int& height)
{
  int channels = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4), stbi_image_free);
  // A failed decode returns an empty vector, which the size assert in the caller catches.
  if (!pixels) return {};
  return std::vector<unsigned char>(pixels.get(), pixels.get() + size_t(width) * size_t(height) * 4);
}

TEST(PngEncoding, DecodesToCairosPixelsForEveryAlphaAndChannelValue)
{
  // Row a holds alpha a; column c the premultiplied channel c (clamped to a), in red, green and blue
  // shifted against each other, so every pair of alpha and channel value is written.
  constexpr int kSize = 256;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (uint32_t a = 0; a < kSize; ++a)
    for (uint32_t c = 0; c < kSize; ++c)
    {
      // Clamping to alpha keeps each channel a valid premultiplied value. For a = 100 and c = 200:
      // red min(200, 100) = 100, green 285 % 256 = 29, blue min(370 % 256, 100) = 100.
      const auto channel = [&](uint32_t shift) { return std::min((c + shift) % kSize, a); };
      const uint32_t pixel = a << 24 | channel(0) << 16 | channel(85) << 8 | channel(170);
      std::memcpy(data + size_t(a) * size_t(stride) + c * 4, &pixel, 4);
    }
  cairo_surface_mark_dirty(surface);

  int cairoWidth = 0, cairoHeight = 0, width = 0, height = 0;
  // The expected pixels come from cairo's own PNG writer and the actual ones from
  // EncodePremultipliedPng. Both are decoded by stb to straight RGBA.
  const std::vector<unsigned char> expected = DecodeRgba(EncodePng(surface), cairoWidth, cairoHeight);
  const std::vector<unsigned char> actual =
      DecodeRgba(EncodePremultipliedPng(data, kSize, kSize, stride), width, height);
  cairo_surface_destroy(surface);
  ASSERT_EQ(expected.size(), size_t(kSize) * kSize * 4);
  ASSERT_EQ(width, kSize);
  ASSERT_EQ(height, kSize);
  int differing = 0;
  for (size_t i = 0; i < expected.size(); i += 4)
    differing += std::memcmp(&expected[i], &actual[i], 4) != 0;
  EXPECT_EQ(differing, 0);
}
#endif

TEST(PngEncoding, RefusesPixelsItCannotEncode)
{
  const unsigned char pixels[8] = {};
  // Null data and zero width are refused.
  EXPECT_TRUE(EncodePremultipliedPng(nullptr, 1, 1, 4).empty());
  EXPECT_TRUE(EncodePremultipliedPng(pixels, 0, 1, 4).empty());
  // Two pixels need 8 bytes per row. A stride of exactly 8 is accepted.
  EXPECT_TRUE(EncodePremultipliedPng(pixels, 2, 1, 4).empty()) << "a stride shorter than a row";
  EXPECT_FALSE(EncodePremultipliedPng(pixels, 2, 1, 8).empty());
}

TEST(CairoCanvasSize, RejectsSurfacesWithoutPixelsAndKeepsFontsAcrossResizes)
{
  // A zero or negative size makes a surface with no pixels, which throws.
  EXPECT_THROW(CairoCanvas(0, 10), std::runtime_error);
  EXPECT_THROW(CairoCanvas(10, -1), std::runtime_error);
  CairoCanvas canvas(10, 10);
  const std::vector<unsigned char> font = ReadFile(kFontPath);
  ASSERT_TRUE(canvas.LoadFont("Roboto-Regular", font.data(), font.size()));
  canvas.FillRect(IColor(255, 0, 0, 0), IRECT(0, 0, 10, 10));
  // After the resize, the surface starts clear and the fonts stay loaded.
  canvas.Resize(272, 1280);
  EXPECT_EQ(canvas.WidthPx(), 272);
  EXPECT_EQ(canvas.HeightPx(), 1280);
  EXPECT_EQ(canvas.GetPixel(5, 5), 0u) << "a resized surface starts clear";
  EXPECT_TRUE(canvas.HasFont("Roboto-Regular"));
  // A failed resize throws and keeps the 272 x 1280 surface.
  EXPECT_THROW(canvas.Resize(0, 0), std::runtime_error);
  EXPECT_EQ(canvas.WidthPx(), 272) << "a failed resize keeps the surface";
}
} // namespace
