// The editor's images and font as a module holds them: resource names and types.
#pragma once

struct ResourceRow
{
  const char* name;
  const char* type;
};

inline constexpr ResourceRow kModuleResources[] = {
    {"BG@2X.PNG", "PNG"},   {"BKNOB@2X.PNG", "PNG"}, {"SKNOB@2X.PNG", "PNG"},       {"BY@2X.PNG", "PNG"},
    {"OVER@2X.PNG", "PNG"}, {"DRV@2X.PNG", "PNG"},   {"ROBOTO-REGULAR.TTF", "TTF"},
};

// Lookups by other spellings: names and types match without regard to ASCII case, but not across
// types, and only whole names match.
struct SpelledLookupRow
{
  const char* name;
  const char* type;
  bool found;
};

inline constexpr SpelledLookupRow kSpelledLookups[] = {
    {"bg@2x.png", "png", true},
    {"Roboto-Regular.ttf", "TTF", true},
    {"BG@2X.PNG", "TTF", false},
    {"ROBOTO-REGULAR.TTF", "PNG", false},
    {"BG.PNG", "PNG", false}, // only the double-resolution images are held
    {"BG@2X.PN", "PNG", false},
    {"BG@2X.PNGX", "PNG", false},
};
