/*
 * Checks the editor's images and font as held in a separately loaded test module: they are found
 * only through that module's handle and only by a lookup run inside it, names and types match
 * without case, and the program's own table does not shadow them. The font and the image strips
 * are loaded and measured as well. Calls into the module go through the exports of
 * ResourceTestModule, whose strip loader keeps one cache for the whole run, so decode counts carry
 * over between tests. The last tests drive BitmapResourceName and BitmapResourceCache directly,
 * against a WinResourceTable of entries in this program's memory that the null handle finds.
 */
#include "tests/editor/ModuleResourceRows.h"
#include "tests/editor/ResourceTestModule.h"

#include "platform/iplug/igraphics/APIBitmap.h"
#include "platform/iplug/igraphics/BitmapResources.h"
#include "platform/iplug/igraphics/TrueTypeFont.h"
#include "platform/win/WinResources.h"
#include "tests/TestNames.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace iplug::igraphics;

namespace
{
bool FindInModule(HINSTANCE module, const char* name, const char* type)
{
  const unsigned char* data = nullptr;
  size_t size = 0;
  return TestModuleFindResource(module, name, type, &data, &size);
}

TEST(ModuleResources, FoundOnlyUnderTheHandleOfTheModuleThatHoldsThem)
{
  const HINSTANCE module = TestModuleHandle();
  ASSERT_NE(module, nullptr);
  const HINSTANCE program = MainProgramHandle();
  ASSERT_NE(program, nullptr);
  ASSERT_NE(program, module);
  int dummy = 0;
  // A valid pointer cast to a handle that is no module's load address.
  const auto foreign = reinterpret_cast<HINSTANCE>(&dummy); // an address, not a load address

  for (const ResourceRow& row : kModuleResources)
  {
    SCOPED_TRACE(row.name);
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(TestModuleFindResource(module, row.name, row.type, &data, &size));
    EXPECT_GT(size, 1000u);
    // Maps the returned pointer back to its containing module, showing the bytes lie inside the
    // module's image.
    EXPECT_EQ(ModuleHandleOf(data), module);
    EXPECT_FALSE(FindInModule(nullptr, row.name, row.type)) << "the host executable holds no resources";
    EXPECT_FALSE(FindInModule(program, row.name, row.type));
    EXPECT_FALSE(FindInModule(foreign, row.name, row.type));
    // The executable's own lookup cannot see into the module either.
    WinResourceData out;
    // The same call succeeds through TestModuleFindResource, so success depends on where the
    // lookup runs and not only on the handle passed.
    EXPECT_FALSE(FindModuleResource(module, row.name, row.type, out));
  }
}

TEST(ModuleResources, ResourcesOfTheSameNameInTheProgramDoNotHideTheModules)
{
  static const unsigned char kProgramBytes[] = "not the module's image";
  const WinResourceEntry entries[] = {{"BG@2X.PNG", "PNG", kProgramBytes, sizeof kProgramBytes},
                                      {"ROBOTO-REGULAR.TTF", "TTF", kProgramBytes, sizeof kProgramBytes}};
  // Program-side entries under two of the module's names, found by the program's own lookup while
  // the table exists.
  const WinResourceTable table(entries, 2);
  for (const ResourceRow& row : {kModuleResources[0], kModuleResources[6]})
  {
    SCOPED_TRACE(row.name);
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(TestModuleFindResource(TestModuleHandle(), row.name, row.type, &data, &size));
    EXPECT_EQ(ModuleHandleOf(data), TestModuleHandle());
    // Larger than the program's bytes, so the module's own resource was returned, not the table
    // entry.
    EXPECT_GT(size, sizeof kProgramBytes);
    WinResourceData own;
    ASSERT_TRUE(FindModuleResource(nullptr, row.name, row.type, own));
    // With the null handle the program finds its own entry, so the two copies coexist without
    // either hiding the other.
    EXPECT_EQ(own.data, kProgramBytes);
  }
}

TEST(ModuleResources, NamesAndTypesMatchWithoutCaseButNotAcrossTypes)
{
  const HINSTANCE module = TestModuleHandle();
  for (const SpelledLookupRow& row : kSpelledLookups)
    EXPECT_EQ(FindInModule(module, row.name, row.type), row.found) << row.name << " " << row.type;
}

TEST(ModuleResources, FontIsATrueTypeFontWithTheGlyphsTheEditorShows)
{
  const unsigned char* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(TestModuleFindResource(TestModuleHandle(), "ROBOTO-REGULAR.TTF", "TTF", &data, &size));
  const auto font = TrueTypeFont::Load(data, size);
  ASSERT_TRUE(font);
  // Lower bounds only, enough to show real glyph metrics at size 14, the bubble text size the
  // layout test expects.
  const TextExtent extent = font->Measure("OS - OFF 1.4kHz -15dB", 14.f);
  EXPECT_GT(extent.width, 100.f);
  EXPECT_GT(extent.ascent, 10.f);
  EXPECT_GT(extent.descent, 2.f);
}

// widthPx and heightPx are those of the @2X image; a frame in editor units is half its pixel size,
// with frames stacked vertically: BKNOB's 2288 pixels over 11 frames give 208 per frame, 104
// units.
struct StripRow
{
  const char* fileName;
  int frames;
  int widthPx;
  int heightPx;
  float frameWidth;  // editor units
  float frameHeight; // editor units
};

const StripRow kStrips[] = {
    {"BG.png", 1, 272, 1280, 136.f, 640.f},     {"BY.png", 2, 80, 96, 40.f, 24.f},
    {"BKNOB.png", 11, 208, 2288, 104.f, 104.f}, {"SKNOB.png", 5, 208, 1040, 104.f, 104.f},
    {"OVER.png", 2, 48, 96, 24.f, 24.f},        {"DRV.png", 101, 50, 5050, 25.f, 25.f},
};

class StripAtScreenScale : public testing::TestWithParam<float>
{
};

TEST_P(StripAtScreenScale, EveryStripIsTheDoubleResolutionImageWithItsFrames)
{
  for (const StripRow& row : kStrips)
  {
    SCOPED_TRACE(row.fileName);
    // Loaded with target scale 0, so the test's screen scale decides which scale is asked for
    // first.
    const TestModuleStrip strip = TestModuleLoadStrip(row.fileName, row.frames, GetParam());
    ASSERT_TRUE(strip.valid);
    EXPECT_EQ(strip.widthPx, row.widthPx);
    EXPECT_EQ(strip.heightPx, row.heightPx);
    // Scale 2 even at screen scales 1, 1.5 and 3, since no other resolution is held and the loader
    // falls back to it.
    EXPECT_EQ(strip.scale, 2);
    EXPECT_EQ(strip.frames, row.frames);
    EXPECT_EQ(strip.heightPx % row.frames, 0);
    EXPECT_FLOAT_EQ(strip.frameWidth, row.frameWidth);
    EXPECT_FLOAT_EQ(strip.frameHeight, row.frameHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenScales, StripAtScreenScale, testing::Values(1.f, 1.5f, 2.f, 3.f),
                         [](const auto& info) { return "ScreenScale" + test_names::Number(info.param); });

// start absorbs whatever the shared module cache decoded before. Repeating a name and scale
// decodes nothing, a new name decodes once, and the same name at a new scale decodes again, so the
// cache is keyed by both.
TEST(ModuleResources, EachStripIsDecodedOncePerNameAndScale)
{
  // Screen scales 4 and 5 are used by no other test, so these loads start uncached.
  const int start = TestModuleLoadStrip("BKNOB.png", 11, 4.f).decodeCount;
  EXPECT_EQ(TestModuleLoadStrip("BKNOB.png", 11, 4.f).decodeCount, start);
  EXPECT_EQ(TestModuleLoadStrip("SKNOB.png", 5, 4.f).decodeCount, start + 1);
  EXPECT_EQ(TestModuleLoadStrip("SKNOB.png", 5, 4.f).decodeCount, start + 1);
  EXPECT_EQ(TestModuleLoadStrip("BKNOB.png", 11, 5.f).decodeCount, start + 2);
  EXPECT_FALSE(TestModuleLoadStrip("MISSING.png", 1, 4.f).valid);
}

// The @<scale>X suffix goes before the last dot (a.b.png), is appended when there is no dot, may
// have more than one digit and is left out at scale 1; the whole name is upper-cased.
TEST(BitmapResourceNames, ScaledNamesAreUpperCaseWithTheScaleBeforeTheExtension)
{
  const struct
  {
    const char* fileName;
    int scale;
    const char* expected;
  } rows[] = {
      {"BG.png", 1, "BG.PNG"},
      {"BG.png", 2, "BG@2X.PNG"},
      {"Roboto-Regular.ttf", 3, "ROBOTO-REGULAR@3X.TTF"},
      {"a.b.png", 2, "A.B@2X.PNG"},
      {"NOEXT", 2, "NOEXT@2X"},
      {"knob.png", 12, "KNOB@12X.PNG"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(BitmapResourceName(row.fileName, row.scale), row.expected) << row.fileName << " " << row.scale;
}

// PNG bytes of a square of `sizePx`, kept in the test program's own memory so that the program's handle
// finds them.
unsigned char gProgramPngs[4][512];

// Encodes a fully transparent square of sizePx pixels into buffer and returns the bytes written.
// The callback returns a write error rather than pass capacity, which ends the stream, so a PNG
// too large for the buffer leaves only its first bytes.
size_t WriteSquarePng(unsigned char* buffer, size_t capacity, int sizePx)
{
  struct Sink
  {
    unsigned char* data;
    size_t capacity;
    size_t used;
  } sink{buffer, capacity, 0};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sizePx, sizePx);
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length)
      {
        auto* s = static_cast<Sink*>(closure);
        if (s->used + length > s->capacity) return CAIRO_STATUS_WRITE_ERROR;
        std::memcpy(s->data + s->used, data, length);
        s->used += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &sink);
  cairo_surface_destroy(surface);
  return sink.used;
}

TEST(BitmapResourceCache, TriesTheTargetScaleThenThreeTwoAndOne)
{
  // Each image is 2 editor units square at its scale.
  const size_t size1 = WriteSquarePng(gProgramPngs[0], sizeof gProgramPngs[0], 2);
  const size_t size2 = WriteSquarePng(gProgramPngs[1], sizeof gProgramPngs[1], 4);
  const size_t size3 = WriteSquarePng(gProgramPngs[2], sizeof gProgramPngs[2], 6);
  ASSERT_GT(size1 * size2 * size3, 0u);
  const WinResourceEntry entries[] = {
      {"IMG.PNG", "PNG", gProgramPngs[0], size1},     {"IMG@2X.PNG", "PNG", gProgramPngs[1], size2},
      {"IMG@3X.PNG", "PNG", gProgramPngs[2], size3},  {"ONE.PNG", "PNG", gProgramPngs[0], size1},
      {"HIGH@2X.PNG", "PNG", gProgramPngs[1], size2}, {"HIGH@3X.PNG", "PNG", gProgramPngs[2], size3},
      {"BROKEN@3X.PNG", "PNG", gProgramPngs[3], 64},  {"BROKEN@2X.PNG", "PNG", gProgramPngs[1], size2},
  };
  const WinResourceTable table(entries, sizeof entries / sizeof entries[0]);

  // targetScale 0 takes the screen scale rounded up and kept within 1 to 3: 1.2 gives 2, 2.5 gives
  // 3, 4.0 gives 3 and 0.5 gives 1; a nonzero target overrides the screen scale. When that scale
  // is missing or fails to decode, scales 3, 2 and 1 follow: HIGH asked at 1 gives 3, ONE asked at
  // 2 gives 1, BROKEN asked at 3 gives 2.
  const struct
  {
    const char* fileName;
    int targetScale;
    float screenScale;
    int foundScale; // 0: not found
  } rows[] = {
      {"IMG.png", 0, 1.0f, 1},  {"IMG.png", 0, 1.2f, 2},  {"IMG.png", 0, 2.0f, 2},
      {"IMG.png", 0, 2.5f, 3},  {"IMG.png", 0, 4.0f, 3},  {"IMG.png", 1, 3.0f, 1},
      {"IMG.png", 2, 1.0f, 2},  {"IMG.png", 0, 0.5f, 1},  {"ONE.png", 0, 2.0f, 1},
      {"HIGH.png", 0, 1.0f, 3}, {"HIGH.png", 2, 1.0f, 2}, {"BROKEN.png", 3, 1.0f, 2},
      {"NONE.png", 0, 2.0f, 0},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::string(row.fileName) + " target " + std::to_string(row.targetScale) + " screen " +
                 std::to_string(row.screenScale));
    BitmapResourceCache cache;
    // The null handle is the program's lookup, which finds the table's entries; one frame each.
    const IBitmap bitmap = cache.Load(nullptr, row.fileName, 1, false, row.targetScale, row.screenScale);
    if (row.foundScale == 0)
    {
      EXPECT_FALSE(bitmap.IsValid());
      continue;
    }
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetScale(), row.foundScale);
    EXPECT_FLOAT_EQ(bitmap.W(), 2.f);
    EXPECT_FLOAT_EQ(bitmap.H(), 2.f);
  }
}
} // namespace
