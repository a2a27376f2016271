// Stand-in for the plug-in framework kit: the parser of a plug-in's channel-configuration text.

#include "platform/iplug/IPlugChannelIO.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace iplug
{
namespace
{

// The count is checked after every digit, so it stops at 1024 and can never overflow int32_t.
constexpr int32_t kMaxChannelsPerBus = 1024;

// Reads "n" or "n.n.n"; false when the text has another form or a count is too large.
bool ParseBuses(std::string_view text, std::vector<int32_t>& buses)
{
  if (text.empty()) return false;
  size_t pos = 0;
  while (true)
  {
    // find gives npos when no '.' remains, and min turns that into the end of the text.
    const size_t end = std::min(text.find('.', pos), text.size());
    // An empty piece, as in ".2", "2..1" or "2.", rejects the whole side.
    if (end == pos) return false;
    int32_t count = 0;
    for (size_t i = pos; i < end; ++i)
    {
      const char c = text[i];
      if (c < '0' || c > '9') return false;
      count = count * 10 + (c - '0');
      if (count > kMaxChannelsPerBus) return false;
    }
    buses.push_back(count);
    if (end == text.size()) return true;
    pos = end + 1;
  }
}

} // namespace

int32_t IOConfig::TotalInputChannels() const
{
  return std::accumulate(mInputBusChannels.begin(), mInputBusChannels.end(), int32_t{0});
}

int32_t IOConfig::TotalOutputChannels() const
{
  return std::accumulate(mOutputBusChannels.begin(), mOutputBusChannels.end(), int32_t{0});
}

ChannelIOList ParseChannelIO(const char* text)
{
  ChannelIOList list;
  if (text == nullptr) return list;
  const std::string_view all(text);
  size_t pos = 0;
  // Runs of blanks are stepped over one at a time, so "1-1   2-2" reads the same as "1-1 2-2".
  while (pos < all.size())
  {
    if (all[pos] == ' ')
    {
      ++pos;
      continue;
    }
    const size_t end = std::min(all.find(' ', pos), all.size());
    const std::string_view token = all.substr(pos, end - pos);
    pos = end;

    const size_t dash = token.find('-');
    // Only the first '-' splits the token. In "1-1-1" the output side "1-1" then fails on the '-'
    // character.
    if (dash == std::string_view::npos) continue;
    IOConfig config;
    // Both sides must parse, so "-2" is dropped; a side with no channels is written "0", as in
    // "0-2".
    if (!ParseBuses(token.substr(0, dash), config.mInputBusChannels) ||
        !ParseBuses(token.substr(dash + 1), config.mOutputBusChannels))
      continue;

    // The maxima cover kept configurations only, and an empty list leaves all four at 0. For "1-1
    // 2.1-2", mMaxInputChannels is 3 and mMaxInputBuses is 2.
    list.mMaxInputChannels = std::max(list.mMaxInputChannels, config.TotalInputChannels());
    list.mMaxOutputChannels = std::max(list.mMaxOutputChannels, config.TotalOutputChannels());
    list.mMaxInputBuses = std::max(list.mMaxInputBuses, int32_t(config.mInputBusChannels.size()));
    list.mMaxOutputBuses = std::max(list.mMaxOutputBuses, int32_t(config.mOutputBusChannels.size()));
    list.mConfigs.push_back(std::move(config));
  }
  return list;
}

} // namespace iplug
