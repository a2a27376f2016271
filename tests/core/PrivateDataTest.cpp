// The host's private-data block carries the instance to the render procedure.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/Tulvo.h"
#include "tests/core/TestHost.h"

namespace
{

// Field index of the private-data pointer within the render information, the field the host asks
// the instance to fill.
constexpr AAX_CFieldIndex kPrivateDataField = AAX_FIELD_INDEX(iplug::AAX_SIPlugRenderInfo, mPrivateData);

// Renders one stereo block through RenderAllInstances with the given private data.
std::array<float, 64> RenderWith(iplug::AAX_SIPlugPrivateData* privateData)
{
  std::array<float, 64> in{};
  in.fill(0.25f);
  // -9 is a sentinel: a sample still at -9 afterwards was never written.
  std::array<float, 64> out{};
  out.fill(-9.0f);
  // Both channels share one input buffer and one output buffer.
  RenderThroughCallback(privateData, {in.data(), in.data()}, {out.data(), out.data()}, 64);
  return out;
}

TEST(PrivateData, InstanceWritesItselfIntoTheBlockThatRenderingFinds)
{
  HostedInstance<Tulvo> host(48000.0);
  // Aligned, zeroed raw storage, so the test sees only what ResetFieldData writes.
  alignas(iplug::AAX_SIPlugPrivateData) unsigned char block[sizeof(iplug::AAX_SIPlugPrivateData)] = {};
  ASSERT_EQ(host->ResetFieldData(kPrivateDataField, block, sizeof(block)), AAX_SUCCESS);
  auto* privateData = reinterpret_cast<iplug::AAX_SIPlugPrivateData*>(block);
  EXPECT_EQ(privateData->mPlug, &*host);

  // The processing wrote every output sample: the block reached the instance.
  const std::array<float, 64> out = RenderWith(privateData);
  for (float sample : out)
    EXPECT_NE(sample, -9.0f);
}

TEST(PrivateData, BlockTooSmallOrNullIsRefused)
{
  HostedInstance<Tulvo> host(48000.0);
  unsigned char block[sizeof(iplug::AAX_SIPlugPrivateData)];
  // Filled with 0xAB so any write by the refused call would show.
  std::memset(block, 0xAB, sizeof(block));
  EXPECT_EQ(host->ResetFieldData(kPrivateDataField, block, sizeof(block) - 1), AAX_ERROR_INVALID_ARGUMENT);
  for (unsigned char byte : block)
    EXPECT_EQ(byte, 0xAB);
  EXPECT_EQ(host->ResetFieldData(kPrivateDataField, nullptr, sizeof(block)), AAX_ERROR_NULL_ARGUMENT);
}

TEST(PrivateData, WithoutInstanceNothingIsRendered)
{
  // A block no instance wrote into, then no block at all: the output keeps its sentinel.
  iplug::AAX_SIPlugPrivateData empty;
  const std::array<float, 64> out = RenderWith(&empty);
  for (float sample : out)
    EXPECT_EQ(sample, -9.0f);
  const std::array<float, 64> none = RenderWith(nullptr);
  for (float sample : none)
    EXPECT_EQ(sample, -9.0f);
}

} // namespace
