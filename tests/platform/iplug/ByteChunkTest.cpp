/*
 * Checks ByteChunk's serialisation: each appended value is packed directly after the last, and a
 * read either takes a whole value lying inside the chunk or reports failure with -1. A further
 * test checks that storage grows in whole granules. The IGEditorDelegate tests check that the kept
 * editor record of width, height and scale is written as twelve bytes, read back, and read as
 * zeros where a record is short.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

#include "platform/iplug/IGEditorDelegate.h"
#include "platform/iplug/IPlugByteChunk.h"
#include "tests/TestNames.h"

namespace
{

using iplug::ByteChunk;

TEST(ByteChunk, AppendsLittleEndianWithoutGaps)
{
  ByteChunk chunk;
  const int32_t i = 0x01020304;
  const float f = 1.0f;
  const double d = 5.0;
  // Put returns the new size: 4, then 4 + 4 = 8, then 8 + 8 = 16.
  EXPECT_EQ(chunk.Put(&i), 4);
  EXPECT_EQ(chunk.Put(&f), 8);
  EXPECT_EQ(chunk.Put(&d), 16);
  const uint8_t expected[16] = {0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40};
  ASSERT_EQ(chunk.Size(), 16);
  EXPECT_EQ(std::memcmp(chunk.GetData(), expected, 16), 0);
}

// expectedPos is the position Get should return, or -1 where it must refuse.
struct ReadCase
{
  int32_t startPos;
  int32_t expectedPos;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
  *os << "at " << c.startPos;
}

class ByteChunkReadTest : public ::testing::TestWithParam<ReadCase>
{
};

// Reading an int32 from a 10-byte chunk.
TEST_P(ByteChunkReadTest, ReadsOnlyWholeValuesInside)
{
  ByteChunk chunk;
  chunk.Resize(10);
  for (int32_t i = 0; i < 10; ++i)
    chunk.GetData()[i] = uint8_t(i + 1);
  int32_t value = 0;
  EXPECT_EQ(chunk.Get(&value, GetParam().startPos), GetParam().expectedPos);
  // The chunk holds bytes 1 to 10, none zero, so a successful read can never give 0, while a
  // refused one must leave the value untouched.
  if (GetParam().expectedPos < 0)
    EXPECT_EQ(value, 0);
  else
    EXPECT_NE(value, 0);
}

// 6 reads bytes 6 to 9, the last whole int32. 7 would need byte 10, 10 starts at the end, -1 lies
// before the start, and INT32_MAX - 1 plus 4 passes the int32 range.
INSTANTIATE_TEST_SUITE_P(Positions, ByteChunkReadTest,
                         ::testing::Values(ReadCase{0, 4}, ReadCase{6, 10}, ReadCase{7, -1}, ReadCase{10, -1},
                                           ReadCase{-1, -1}, ReadCase{INT32_MAX - 1, -1}),
                         [](const auto& info) { return "At" + test_names::Number(info.param.startPos); });

TEST(ByteChunk, GrowsInWholeGranules)
{
  ByteChunk chunk;
  const uint8_t byte = 7;
  chunk.Put(&byte);
  const uint8_t* first = chunk.GetData();
  // Filling exactly one granule must not move the data.
  for (int32_t i = 1; i < ByteChunk::kGrowthGranularity; ++i)
    chunk.Put(&byte);
  EXPECT_EQ(chunk.GetData(), first) << "no reallocation within the first granule";
  EXPECT_EQ(chunk.Size(), ByteChunk::kGrowthGranularity);
}

class EditorStateTest : public ::testing::Test
{
protected:
  iplug::igraphics::IGEditorDelegate mDelegate{0};
};

TEST_F(EditorStateTest, KeptRecordStartsAtZerosAndIsWrittenAsTwelveBytes)
{
  ByteChunk chunk;
  EXPECT_TRUE(mDelegate.WriteEditorState(chunk));
  // Two int32 values and a float make 4 + 4 + 4 = 12 bytes.
  ASSERT_EQ(chunk.Size(), 12);
  for (int32_t i = 0; i < 12; ++i)
    EXPECT_EQ(chunk.GetData()[i], 0);
}

TEST_F(EditorStateTest, ReadingStoresTheRecordAndRoundTrips)
{
  ByteChunk chunk;
  const int32_t width = 136, height = 640;
  const float scale = 1.5f;
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  // The result is the read position after the record, 12.
  EXPECT_EQ(mDelegate.ReadEditorState(chunk, 0), 12);
  EXPECT_EQ(mDelegate.KeptEditorSize().width, 136);
  EXPECT_EQ(mDelegate.KeptEditorSize().height, 640);
  EXPECT_EQ(mDelegate.KeptEditorSize().scale, 1.5f);
  ByteChunk written;
  mDelegate.WriteEditorState(written);
  ASSERT_EQ(written.Size(), 12);
  EXPECT_EQ(std::memcmp(written.GetData(), chunk.GetData(), 12), 0);
}

TEST_F(EditorStateTest, ShortRecordReadsMissingValuesAsZeroAndFails)
{
  ByteChunk full;
  const int32_t width = 136, height = 640;
  const float scale = 2.0f;
  full.Put(&width);
  full.Put(&height);
  full.Put(&scale);
  ByteChunk shortChunk;
  // Six bytes hold the whole width and only half the height.
  shortChunk.PutBytes(full.GetData(), 6);
  EXPECT_EQ(mDelegate.ReadEditorState(shortChunk, 0), -1);
  // The half-read height is stored as 0, not as its partial bytes, and the missing scale is stored
  // as 0 too.
  EXPECT_EQ(mDelegate.KeptEditorSize().width, 136);
  EXPECT_EQ(mDelegate.KeptEditorSize().height, 0);
  EXPECT_EQ(mDelegate.KeptEditorSize().scale, 0.0f);
}

TEST_F(EditorStateTest, EmptyFunctionObjectsMakeNoEditor)
{
  // With no factory set the call gives null, and a layout call with no function set does nothing.
  EXPECT_EQ(mDelegate.CallEditorFactory(), nullptr);
  mDelegate.CallEditorLayout(nullptr);
  int layouts = 0;
  mDelegate.mEditorLayoutFunc = [&](iplug::igraphics::IGraphics*) { ++layouts; };
  mDelegate.CallEditorLayout(nullptr);
  EXPECT_EQ(layouts, 1);
}

} // namespace
