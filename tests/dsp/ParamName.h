#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// A number as part of a test name, which allows letters, digits and underscores only:
// 44100 -> "44100", -0.5 -> "Minus0_5", 1e-39 -> "1eMinus39", infinity -> "Inf"; after the prefix.
inline std::string NameOf(double value, const std::string& prefix = "")
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  char name[96];
  int n = 0;
  for (const char* c = text; *c != '\0'; ++c)
  {
    if (*c == '-')
      for (const char* m = "Minus"; *m != '\0'; ++m)
        name[n++] = *m;
    else if (*c == '.')
      name[n++] = '_';
    else if (*c != '+')
      name[n++] =
          (c == text || c[-1] == '-') && (*c == 'i' || *c == 'n') ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
  return prefix + std::string(name, static_cast<size_t>(n));
}

// Name generator for rows that carry their own name.
template <class Row> std::string RowName(const testing::TestParamInfo<Row>& info)
{
  return info.param.name;
}
