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
