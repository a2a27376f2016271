/*
 * Checks iplug::ParseChannelIO on space-separated configurations of the form inputs-outputs. A dot
 * splits one side into buses. Each case gives the configurations kept, in text order, together
 * with four maxima: the largest channel total summed over a side's buses, and the largest bus
 * count per side.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/iplug/IPlugChannelIO.h"
#include "tests/TestNames.h"

namespace
{

using Buses = std::vector<int32_t>;

struct ParseCase
{
  const char* text;
  // Each pair is the expected input and output channel count per bus.
  std::vector<std::pair<Buses, Buses>> configs;
  int32_t maxIn, maxOut, maxInBuses, maxOutBuses;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
  *os << c.text;
}

class ParseChannelIOTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseChannelIOTest, ConfigurationsInOrderWithMaxima)
{
  const ParseCase& c = GetParam();
  const iplug::ChannelIOList list = iplug::ParseChannelIO(c.text);
  ASSERT_EQ(list.mConfigs.size(), c.configs.size());
  for (size_t i = 0; i < c.configs.size(); ++i)
  {
    EXPECT_EQ(list.mConfigs[i].mInputBusChannels, c.configs[i].first) << i;
    EXPECT_EQ(list.mConfigs[i].mOutputBusChannels, c.configs[i].second) << i;
  }
  EXPECT_EQ(list.mMaxInputChannels, c.maxIn);
  EXPECT_EQ(list.mMaxOutputChannels, c.maxOut);
  EXPECT_EQ(list.mMaxInputBuses, c.maxInBuses);
  EXPECT_EQ(list.mMaxOutputBuses, c.maxOutBuses);
}

// "2.1-2" has input buses of 2 and 1 channels, so the maximum input is 3 channels on 2 buses. In
// "0-2 1-2.2" the output side sums to 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseChannelIOTest,
    ::testing::Values(ParseCase{"1-1 2-2", {{{1}, {1}}, {{2}, {2}}}, 2, 2, 1, 1},
                      ParseCase{"2-2 1-1", {{{2}, {2}}, {{1}, {1}}}, 2, 2, 1, 1},
                      ParseCase{"2.1-2", {{{2, 1}, {2}}}, 3, 2, 2, 1},
                      ParseCase{"0-2 1-2.2", {{{0}, {2}}, {{1}, {2, 2}}}, 1, 4, 1, 2},
                      ParseCase{"  1-1   2-2 ", {{{1}, {1}}, {{2}, {2}}}, 2, 2, 1, 1},
                      // Malformed configurations are left out; the others stay.
                      ParseCase{"1-1 x-2 2- -2 2-2 1-1-1 1..1-1", {{{1}, {1}}, {{2}, {2}}}, 2, 2, 1, 1},
                      ParseCase{"", {}, 0, 0, 0, 0}),
    // "1-1 2-2" is named 1to1_2to2.
    [](const auto& info)
    {
      std::string spelled;
      // Each '-' becomes "to" before the text is made into an identifier.
      for (const char* c = info.param.text; *c != '\0'; ++c)
        spelled += *c == '-' ? std::string("to") : std::string(1, *c);
      return test_names::Identifier(spelled);
    });

TEST(ParseChannelIO, NullTextGivesNoConfiguration)
{
  EXPECT_TRUE(iplug::ParseChannelIO(nullptr).mConfigs.empty());
}

} // namespace
