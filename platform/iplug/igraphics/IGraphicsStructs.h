// Stand-in for the framework's editor value types: rectangles, colours and text styles.
#pragma once

#include <string>

namespace iplug::igraphics
{
// A rectangle in editor units: left, top, right, bottom, y growing downwards.
struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return !(R > L && B > T); }
  // Left and top edges inside, right and bottom edges outside.
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool operator==(const IRECT&) const = default;
};

// A colour: alpha, red, green, blue, each 0 to 255.
struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor&) const = default;
};

enum class EAlign
{
  Near,
  Center,
  Far
};

enum class EVAlign
{
  Top,
  Middle,
  Bottom
};

// A text style; the defaults are the framework's default style. mSize is the height from the font's
// ascender to its descender in editor units (as the framework's font stash sizes fonts), mAngle a
// clockwise rotation in degrees about the centre of the text's bounds.
struct IText
{
  float mSize = 14.f;
  IColor mFGColor{255, 0, 0, 0};
  std::string mFont = "Roboto-Regular";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;
};
} // namespace iplug::igraphics
