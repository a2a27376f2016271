// Stand-in for the framework's font stash (the NanoVG font role): a TrueType font rasterised by
// stb_truetype.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

struct stbtt_fontinfo;

namespace iplug::igraphics
{
// Horizontal metrics of a text at one size, in the unit of that size (pixels or editor units).
struct TextExtent
{
  float width = 0.f;   // sum of the advances, kerning included
  float ascent = 0.f;  // above the baseline, positive
  float descent = 0.f; // below the baseline, positive
};

class TrueTypeFont
{
public:
  // Keeps its own copy of the file; null when the data is not a TrueType font.
  static std::shared_ptr<const TrueTypeFont> Load(const unsigned char* data, size_t size);

  ~TrueTypeFont();
  TrueTypeFont(const TrueTypeFont&) = delete;
  TrueTypeFont& operator=(const TrueTypeFont&) = delete;

  // Scale from font units to a text of `size`, the height from the font's ascender to its descender,
  // as the framework's font stash sizes its fonts (so an em is somewhat smaller than the size).
  float ScaleForSize(float size) const;
  TextExtent Measure(std::string_view utf8, float size) const;

  const stbtt_fontinfo& Info() const { return *mInfo; }

private:
  TrueTypeFont() = default;

  std::vector<unsigned char> mData;
  std::unique_ptr<stbtt_fontinfo> mInfo;
  int mAscent = 0;  // font units
  int mDescent = 0; // font units, negative below the baseline
};

// Decodes the next code point of UTF-8 text at `pos` and advances it; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
} // namespace iplug::igraphics
