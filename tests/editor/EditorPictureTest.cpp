// The laid-out editor drawn at scales 0.5, 1 and 2 and written as PNG pictures.
#include "editor/EditorLayout.h"
#include "tests/TestNames.h"
#include "tests/editor/EditorFixture.h"

#include "platform/iplug/igraphics/APIBitmap.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace editor_test
{
namespace
{
// How many pixels of a region in editor units differ between two drawings.
int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
  // Counts positions whose colours differ; both vectors come from the same rectangle at the same
  // scale, so their lengths match.
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i)
    n += a[i] != b[i];
  return n;
}

std::vector<uint32_t> Region(const IGraphics& g, const IRECT& r)
{
  std::vector<uint32_t> pixels;
  // The rectangle is in editor units; scaling and truncating picks the canvas pixels it covers, so
  // a 40-unit span at scale 0.5 covers 20 pixel columns.
  const float s = g.WindowScale();
  for (int y = int(r.T * s); y < int(r.B * s); ++y)
    for (int x = int(r.L * s); x < int(r.R * s); ++x)
      pixels.push_back(g.GetCanvas().GetPixel(x, y));
  return pixels;
}

class EditorPictureTest : public EditorTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(EditorPictureTest, PictureHasTheScaledSizeAndAKnobRegionFollowsItsValue)
{
  const float scale = GetParam();
  G().Resize(136, 640, scale);
  const IRECT knob = ControlOfRow(G(), RowOf(kHighGain))->GetRECT();
  const IRECT elsewhere = ControlOfRow(G(), RowOf(kPresenceGain))->GetRECT();

  G().Draw();
  const auto knobBefore = Region(G(), knob);
  const auto elsewhereBefore = Region(G(), elsewhere);
  mPlug.ParamAt(kHighGain)->Set(10);
  // The value goes to the control as the delegate would send it; OnFrame must then redraw and
  // return true.
  G().SetControlValueFromDelegate(kHighGain, 1.0);
  EXPECT_TRUE(G().OnFrame(0.0));
  EXPECT_GT(DifferingPixels(knobBefore, Region(G(), knob)), 20);
  // Only the knob's area may change: the presence knob's pixels must stay identical.
  EXPECT_EQ(DifferingPixels(elsewhereBefore, Region(G(), elsewhere)), 0);

  const auto dir = std::filesystem::temp_directory_path() / "tulvo-editor-pictures";
  std::filesystem::create_directories(dir);
  // The file name carries ten times the scale: 0.5 gives editor-5.png and 2 gives editor-20.png.
  const std::string path = (dir / ("editor-" + std::to_string(int(scale * 10)) + ".png")).string();
  std::string error;
  ASSERT_TRUE(G().GetCanvas().WritePng(path, &error)) << error;
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(file), {});
  // Decoding the written file proves the PNG can be read back and has the scaled size, 136 x 640
  // units times the scale.
  const auto read = APIBitmap::Decode(bytes.data(), bytes.size(), 1);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetWidth(), int(136 * scale));
  EXPECT_EQ(read->GetHeight(), int(640 * scale));
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorPictureTest, ::testing::Values(0.5f, 1.0f, 2.0f),
                         [](const auto& info) { return "Scale" + test_names::Number(info.param); });
} // namespace
} // namespace editor_test
