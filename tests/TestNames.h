#pragma once
// Readable names for the cases of parameterised tests: letters, digits and underscores only.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace test_names
{
// Every character but a letter or a digit becomes '_'; an empty text is "Empty".
inline std::string Identifier(std::string_view text)
{
  if (text.empty()) return "Empty";
  std::string name(text);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// A number: "2p5" for 2.5, "Minus0p4" for -0.4, "1e300", "1eMinus39", "inf", "Minusinf", "nan";
// after the prefix.
inline std::string Number(double value, const std::string& prefix = "")
{
  if (std::isnan(value)) return prefix + "nan";
  const std::string sign = prefix + (std::signbit(value) ? "Minus" : "");
  if (std::isinf(value)) return sign + "inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", std::fabs(value));
  std::string name;
  for (const char* c = text; *c != '\0'; ++c)
    if (*c == '.')
      name += 'p';
    else if (*c == '-')
      name += "Minus";
    else if (std::isalnum(static_cast<unsigned char>(*c)))
      name += *c;
  return sign + name;
}

// The parameter of a ParamIndex value without blanks ("LowGain"), or "Index" and the number.
inline std::string Param(int32_t index)
{
  static const char* const kNames[] = {"LowGain", "HighGain", "PresenceFrequency", "PresenceGain",
                                       "Drive",   "Bypass",   "Oversample"};
  if (index >= 0 && index < int32_t(std::size(kNames))) return kNames[index];
  return "Index" + Number(double(index));
}

// Name generator for rows that carry their own name.
template <class Row> std::string RowName(const testing::TestParamInfo<Row>& info)
{
  return info.param.name;
}
} // namespace test_names
