// Stand-in for the framework's font stash (the NanoVG font role): a TrueType font rasterised by
// stb_truetype.
#include "platform/iplug/igraphics/TrueTypeFont.h"

#include <stb_truetype.h>

#include <climits>

namespace iplug::igraphics
{
std::shared_ptr<const TrueTypeFont> TrueTypeFont::Load(const unsigned char* data, size_t size)
{
  // Rejects null data, anything under 12 bytes and sizes beyond int range.
  if (data == nullptr || size < 12 || size > size_t(INT_MAX)) return nullptr;
  std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
  // The bytes are copied before initialisation because stbtt_fontinfo keeps pointing into the data
  // it was given, which must live as long as the font. Only the first font of a collection (index
  // 0) is used.
  font->mData.assign(data, data + size);
  font->mInfo = std::make_unique<stbtt_fontinfo>();
  const int offset = stbtt_GetFontOffsetForIndex(font->mData.data(), 0);
  if (offset < 0 || stbtt_InitFont(font->mInfo.get(), font->mData.data(), offset) == 0) return nullptr;
  int lineGap = 0;
  stbtt_GetFontVMetrics(font->mInfo.get(), &font->mAscent, &font->mDescent, &lineGap);
  return font;
}

TrueTypeFont::~TrueTypeFont() = default;

float TrueTypeFont::ScaleForSize(float size) const
{
  return stbtt_ScaleForPixelHeight(mInfo.get(), size);
}

TextExtent TrueTypeFont::Measure(std::string_view utf8, float size) const
{
  // Advances and kerning are summed in integer font units and scaled once at the end. Empty text
  // still gets its ascent and descent.
  const float scale = ScaleForSize(size);
  TextExtent extent;
  extent.ascent = float(mAscent) * scale;
  // stb's descent is negative, so it is negated to give a positive depth.
  extent.descent = -float(mDescent) * scale;
  int previous = 0;
  int advanceUnits = 0;
  for (size_t pos = 0; pos < utf8.size();)
  {
    const int glyph = stbtt_FindGlyphIndex(mInfo.get(), int(NextCodePoint(utf8, pos)));
    // Glyph 0, the missing glyph, as the previous glyph skips kerning for that pair.
    if (previous != 0) advanceUnits += stbtt_GetGlyphKernAdvance(mInfo.get(), previous, glyph);
    int advance = 0;
    int leftSideBearing = 0;
    stbtt_GetGlyphHMetrics(mInfo.get(), glyph, &advance, &leftSideBearing);
    advanceUnits += advance;
    previous = glyph;
  }
  extent.width = float(advanceUnits) * scale;
  return extent;
}

// Requires pos < utf8.size(). Example: E2 82 AC sets cp to 2, then 0x82, then 0x20AC.
char32_t NextCodePoint(std::string_view utf8, size_t& pos)
{
  constexpr char32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(utf8[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0)
  {
    extra = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  }
  else if ((lead & 0xF0) == 0xE0)
  {
    extra = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  }
  else if ((lead & 0xF8) == 0xF0)
  {
    extra = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  }
  else
    return kReplacement;
  for (int i = 0; i < extra; ++i)
  {
    // On a bad continuation, pos stays on that byte, so the next call reads it as a new lead.
    if (pos >= utf8.size() || (static_cast<unsigned char>(utf8[pos]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(utf8[pos++]) & 0x3F);
  }
  // Overlong forms, values past U+10FFFF and surrogates all become U+FFFD.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}
} // namespace iplug::igraphics
