// `tulvo-host editor --out`: pictures of the editor opened through the module's editor object, the
// mouse events, and bad input.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include "tests/host/editor/ChildProcess.h"

namespace
{
using host_test::ProcessResult;
using host_test::RunProgram;

// Pixels are stored row by row, one 32-bit word each as cairo's image surface stores them, so
// At(x, y) reads index y * width + x.
struct Picture
{
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Rows are copied one at a time because the surface stride can exceed width * 4. A file that
// cannot be read gives width and height 0 and no pixels. cairo returns an error surface rather
// than null, so the destroy still pairs with the create.
Picture ReadPng(const std::string& path)
{
  Picture picture;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
  {
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        picture.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
  }
  cairo_surface_destroy(surface);
  return picture;
}

// Pixels that differ inside the rectangle (editor units, scaled).
int DifferingPixels(const Picture& a, const Picture& b, float scale, float l, float t, float r, float bottom)
{
  // Edges are scaled and then truncated: at scale 0.5 the range 16..120 covers pixel columns 8
  // through 59.
  int n = 0;
  for (int y = int(t * scale); y < int(bottom * scale); ++y)
    for (int x = int(l * scale); x < int(r * scale); ++x)
      n += a.At(x, y) != b.At(x, y);
  return n;
}

// The value the command printed for a parameter ("Name = value (text)").
double PrintedValue(const std::string& out, const std::string& name)
{
  const size_t at = out.find(name + " = ");
  if (at == std::string::npos) return NAN;
  // The parse starts just past the three characters of " = ". When no number follows, strtod gives
  // 0.
  return std::strtod(out.c_str() + at + name.size() + 3, nullptr);
}

std::vector<std::string> FilesIn(const std::string& dir)
{
  std::vector<std::string> names;
  // readdir gives no particular order, so callers that compare lists either sort them or expect a
  // single entry.
  if (DIR* d = opendir(dir.c_str()))
  {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

class EditorCommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp rewrites the XXXXXX in this writable buffer, so the folder name is unique for each
    // test.
    char dir[] = "/tmp/tulvo-editor-command-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    mDir = dir;
  }
  void TearDown() override
  {
    for (const std::string& name : FilesIn(mDir))
      std::remove((mDir + "/" + name).c_str());
    rmdir(mDir.c_str());
  }

  ProcessResult Editor(std::vector<std::string> args)
  {
    // Every call runs the host binary's editor command, with the test's arguments following it.
    args.insert(args.begin(), {TULVO_HOST_PATH, "editor"});
    return RunProgram(args);
  }
  std::string Path(const std::string& name) const { return mDir + "/" + name; }

  std::string mDir;
};

TEST_F(EditorCommandTest, PictureAtEachScaleHasTheScaledSizeAndShowsTheKnobsValue)
{
  for (const float scale : {0.5f, 1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    const std::string s = std::to_string(scale);
    const ProcessResult low = Editor({"--out", Path("low.png"), "--scale", s, "--set", "Low Gain=0"});
    const ProcessResult high = Editor({"--out", Path("high.png"), "--scale", s, "--set", "Low Gain=10"});
    ASSERT_EQ(low.exitCode, 0) << low.err;
    ASSERT_EQ(high.exitCode, 0) << high.err;
    EXPECT_EQ(PrintedValue(high.out, "Low Gain"), 10.0);

    const Picture a = ReadPng(Path("low.png"));
    const Picture b = ReadPng(Path("high.png"));
    // The editor is 136 x 640 units, so scale 0.5 gives 68 x 320 and scale 2 gives 272 x 1280.
    EXPECT_EQ(a.width, int(std::lround(136 * scale)));
    EXPECT_EQ(a.height, int(std::lround(640 * scale)));
    ASSERT_EQ(b.width, a.width);
    ASSERT_EQ(b.height, a.height);
    // The low-gain knob (16, 479, 120, 583) changes; the high-gain knob above it does not.
    EXPECT_GT(DifferingPixels(a, b, scale, 16, 479, 120, 583), 0);
    EXPECT_EQ(DifferingPixels(a, b, scale, 16, 343, 120, 447), 0);
  }
}

TEST_F(EditorCommandTest, MouseEventsSetTheParametersThroughTheEditor)
{
  struct Case
  {
    const char* setting;
    const char* events;
    const char* parameter;
    double expected;
  };
  // Drive sweeps 48 dB over 100 units. A 50-unit drag up from -24 gives 0, and with Shift 100
  // units give 4.8 dB, which is -19.2. Ctrl held on the press gives the same fine step over two
  // drags. Presence Frequency moves 2 steps for 52 of its 104 units.
  const Case cases[] = {
      // Drive: 100 units sweep -24..24 dB, a tenth of that with Shift.
      {"Drive=-24", "press 19,620; drag 0,-50; release", "Drive", 0.0},
      {"Drive=-24", "press 19,620; drag 0,-100 shift; release", "Drive", -19.2},
      // Keys given with the press stay held through the drag.
      {"Drive=-24", "press 19,620 shift; drag 0,-100; release", "Drive", -19.2},
      {"Drive=-24", "press 19,620 ctrl; drag 0,-50; drag 0,-50; release", "Drive", -19.2},
      // Presence frequency: 104 units for its five steps.
      {"Presence Frequency=0", "press 68,250; drag 0,-52; release", "Presence Frequency", 2.0},
      {"Bypass=0", "press 100,626; release", "Bypass", 1.0},
      {"Oversample=1", "press 20,24; release", "Oversample", 0.0},
      // A subnormal coordinate is a number.
      {"Oversample=1", "press 20,24; drag 1e-39,0; release", "Oversample", 0.0},
      // At (120, 630) the corner handle takes the press, not the bypass switch.
      {"Bypass=0", "press 120,630; release", "Bypass", 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.events);
    // Each case first sets its parameter with --set, so the result does not depend on the default
    // value.
    const ProcessResult r = Editor({"--out", Path("e.png"), "--set", c.setting, "--events", c.events});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The tolerance takes up the rounding of values such as -19.2 printed from floats.
    EXPECT_NEAR(PrintedValue(r.out, c.parameter), c.expected, 1e-4) << r.out;
  }
}

TEST_F(EditorCommandTest, CornerDragScalesThePicture)
{
  // The press lands near the bottom-right corner of the 136 x 640 editor, and the drag adds half
  // of each dimension.
  const ProcessResult r =
      Editor({"--out", Path("big.png"), "--events", "press 126,630; drag 68,320; release"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture p = ReadPng(Path("big.png"));
  // Only bounds are checked, because the exact scale comes from the drag handling: larger than 1,
  // at most 2.
  EXPECT_GT(p.width, 136);
  EXPECT_LE(p.width, 272);
  // Only the scale changes: the shape stays 136 x 640.
  EXPECT_NEAR(double(p.height) / double(p.width), 640.0 / 136.0, 0.02);
}

TEST_F(EditorCommandTest, BadInputFailsWithOneLineAndWritesNoPicture)
{
  struct Case
  {
    std::vector<std::string> args;
  };
  const std::string out = Path("bad.png");
  // The cases cover an unknown event word, a point without y, a drag with no press, scales outside
  // 0.5 to 2 or not a number, an unknown parameter, a missing parent folder, an unknown option,
  // and no arguments at all.
  const Case cases[] = {
      {{"--out", out, "--events", "press 10,10; wiggle 3,3"}},
      {{"--out", out, "--events", "press 10"}},
      {{"--out", out, "--events", "drag 0,-10"}},
      {{"--out", out, "--scale", "0.4"}},
      {{"--out", out, "--scale", "2.5"}},
      {{"--out", out, "--scale", "nan"}},
      {{"--out", out, "--set", "Loudness=3"}},
      {{"--out", mDir + "/missing-folder/bad.png"}},
      {{"--out", out, "--window"}},
      {{}},
  };
  for (const Case& c : cases)
  {
    std::string joined;
    for (const std::string& a : c.args)
      joined += a + " ";
    SCOPED_TRACE(joined);
    const ProcessResult r = Editor(c.args);
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.err.empty());
    // The error must be exactly one line, with its only newline at the end.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
    // The folder must stay empty, so neither a picture nor a staging file may be left behind.
    EXPECT_TRUE(FilesIn(mDir).empty());
  }
}
TEST_F(EditorCommandTest, PictureGoesOnlyToARegularFileOrANewPath)
{
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  // Through a link, so that a host that replaced the device would replace only the link.
  ASSERT_EQ(symlink("/dev/null", Path("device").c_str()), 0);
  for (const char* name : {"folder", "fifo", "device"})
  {
    SCOPED_TRACE(name);
    const ProcessResult r = Editor({"--out", Path(name)});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  struct stat st
  {
  };
  // The fifo and the link must survive untouched, not be replaced by a regular file.
  ASSERT_EQ(lstat(Path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat(Path("device").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  rmdir(Path("folder").c_str());
}

TEST_F(EditorCommandTest, PictureTakesEveryNameTheFolderAllows)
{
  const long limit = pathconf(mDir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 16);
  // With a limit of 255, the names are 249 and 255 characters long, each ending in ".png".
  for (const size_t length : {size_t(limit) - 6, size_t(limit)})
  {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'p') + ".png";
    const ProcessResult r = Editor({"--out", Path(name)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadPng(Path(name)).width, 136);
    // Only the picture remains, so any staging name that would exceed the limit must not be left
    // either.
    EXPECT_EQ(FilesIn(mDir), std::vector<std::string>{name});
    std::remove(Path(name).c_str());
  }
}

TEST_F(EditorCommandTest, PictureIsStagedInAnUnpredictableTemporary)
{
  // A link planted where a temporary named after the process would go, to a file of someone else's.
  const std::string victim = Path("victim");
  {
    std::FILE* file = std::fopen(victim.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("kept", file);
    std::fclose(file);
  }
  const std::string out = Path("e.png");
  host_test::Child child({TULVO_HOST_PATH, "editor", "--out", out});
  // The planted name follows the output path plus ".tmp" plus the child's pid.
  const std::string plantedName = "e.png.tmp" + std::to_string(child.Pid());
  const std::string planted = Path(plantedName);
  ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
  const ProcessResult r = child.Finish(0, 30.0);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadPng(out).width, 136);
  std::FILE* file = std::fopen(victim.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof(text), file), 4u);
  std::fclose(file);
  // The victim still holds its four bytes, so nothing was written through the link.
  EXPECT_STREQ(text, "kept");
  struct stat st
  {
  };
  // The planted link itself is left in place rather than removed or replaced.
  EXPECT_EQ(lstat(planted.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Nothing else is left beside the picture.
  std::vector<std::string> names = FilesIn(mDir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"e.png", plantedName, "victim"}));
}
} // namespace
