// The editor's images and font as real resources of a DLL, found under its handle by the loader's
// resource functions, next to resources of the same names in this program.
#include "platform/win/WinResources.h"
#include "tests/editor/ModuleResourceRows.h"

#include <gtest/gtest.h>

#include <cstring>

extern "C" bool TestModuleFindResource(HINSTANCE module, const char* name, const char* type,
                                       const unsigned char** data, size_t* size);
extern "C" HINSTANCE TestModuleHandle();

namespace
{
// The text of tests/windows/ProgramResource.txt, which this program holds under two of those names.
constexpr char kProgramText[] = "This program's own resource, not the module's.\n";

bool FindInModule(HINSTANCE module, const char* name, const char* type)
{
  const unsigned char* data = nullptr;
  size_t size = 0;
  return TestModuleFindResource(module, name, type, &data, &size);
}
} // namespace

TEST(ModuleResources, FoundUnderTheModuleHandleWithTheirSignature)
{
  const HINSTANCE module = TestModuleHandle();
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module, GetModuleHandleW(L"tulvo_resource_test_module.dll"));
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static const unsigned char kTrueType[] = {0, 1, 0, 0};
  for (const ResourceRow& row : kModuleResources)
  {
    SCOPED_TRACE(row.name);
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(TestModuleFindResource(module, row.name, row.type, &data, &size));
    EXPECT_GT(size, 1000u);
    EXPECT_EQ(ModuleHandleOf(data), module);
    const bool png = std::strcmp(row.type, "PNG") == 0;
    EXPECT_EQ(std::memcmp(data, png ? kPng : kTrueType, png ? sizeof kPng : sizeof kTrueType), 0);
    // Under the same handle, the program's own lookup finds the same bytes.
    WinResourceData fromProgram;
    ASSERT_TRUE(FindModuleResource(module, row.name, row.type, fromProgram));
    EXPECT_EQ(fromProgram.data, data);
    EXPECT_EQ(fromProgram.size, size);
  }
}

TEST(ModuleResources, ResourcesOfTheSameNameInTheProgramDoNotHideTheModules)
{
  const HINSTANCE module = TestModuleHandle();
  for (const ResourceRow& row : {kModuleResources[0], kModuleResources[6]})
  {
    SCOPED_TRACE(row.name);
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(TestModuleFindResource(module, row.name, row.type, &data, &size));
    EXPECT_EQ(ModuleHandleOf(data), module);
    EXPECT_GT(size, sizeof kProgramText);
    // A null handle and the program's handle both mean the program.
    for (const HINSTANCE program : {HINSTANCE(nullptr), MainProgramHandle()})
    {
      WinResourceData own;
      ASSERT_TRUE(FindModuleResource(program, row.name, row.type, own));
      EXPECT_EQ(ModuleHandleOf(own.data), MainProgramHandle());
      ASSERT_EQ(own.size, sizeof kProgramText - 1);
      EXPECT_EQ(std::memcmp(own.data, kProgramText, own.size), 0);
    }
  }
  // Names the program does not hold are not found under its handle.
  EXPECT_FALSE(FindInModule(nullptr, "BKNOB@2X.PNG", "PNG"));
  EXPECT_FALSE(FindInModule(MainProgramHandle(), "DRV@2X.PNG", "PNG"));
}

TEST(ModuleResources, NamesAndTypesMatchWithoutCaseButNotAcrossTypes)
{
  const HINSTANCE module = TestModuleHandle();
  for (const SpelledLookupRow& row : kSpelledLookups)
    EXPECT_EQ(FindInModule(module, row.name, row.type), row.found) << row.name << " " << row.type;
  WinResourceData out;
  EXPECT_FALSE(FindModuleResource(module, nullptr, "PNG", out));
  EXPECT_FALSE(FindModuleResource(module, "BG@2X.PNG", nullptr, out));
}
