// The editor inside a module linked as the plug-in's is: its images and font are found under the
// handle that the module entry recorded, and nowhere else.
#include "tests/editor/EditorProbeModule.h"

#include <gtest/gtest.h>

namespace
{
TEST(EditorInModule, FindsItsImagesAndFontUnderTheModulesHandle)
{
  const EditorProbe probe = ProbeEditorResources();
  ASSERT_NE(probe.moduleHandle, nullptr);
  EXPECT_EQ(probe.recordedHandle, probe.moduleHandle);
  EXPECT_EQ(probe.resourceModule, probe.moduleHandle);
  EXPECT_EQ(probe.stripsFound, 8) << "background and seven controls";
  EXPECT_TRUE(probe.fontFound);
  // A null handle means the host executable, which holds none of them.
  EXPECT_EQ(probe.stripsFoundWithoutModule, 0);
}
} // namespace
