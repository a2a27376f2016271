/*
 * Parses NAME=VALUE settings and plain numbers from command-line text, then turns a named value
 * into the parameter's identifier and a normalised value from the range the instance publishes.
 */
#include "host/ParamSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "host/HostError.h"
#include "host/HostInstance.h"

namespace
{
// Blanks around a name or a value are no part of it.
std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // The last non-blank cannot be missed once a first was found. Example: "  gain \t" gives "gain".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The shortest text that reads back as the same double.
std::string ExactText(double value)
{
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}
} // namespace

double ParseNumber(const std::string& text, const std::string& what)
{
  const std::string number = Trimmed(text);
  char* end = nullptr;
  // strtod would skip leading whitespace other than the trimmed blanks, such as a newline, so that
  // is refused, as are trailing characters, infinities, NaN and overflow, which strtod gives as
  // HUGE_VAL.
  const double value = std::strtod(number.c_str(), &end);
  // Underflow also reports a range error, yet gives the subnormal (or zero) nearest the text.
  if (number.empty() || std::isspace(static_cast<unsigned char>(number.front())) ||
      end != number.c_str() + number.size() || !std::isfinite(value))
    throw HostError(what + ": \"" + text + "\" is not a number");
  return value;
}

ParamSetting ParseParamSetting(const std::string& text, const std::string& option)
{
  const size_t equals = text.find('=');
  ParamSetting setting;
  if (equals != std::string::npos) setting.mName = Trimmed(text.substr(0, equals));
  // Without '=' the name stays empty and the throw comes before equals + 1 is used. Only the first
  // '=' splits, so "a=b=1" fails on the value "b=1".
  if (setting.mName.empty()) throw HostError(option + ": expected NAME=VALUE, got \"" + text + "\"");
  setting.mValue = ParseNumber(text.substr(equals + 1), option + " " + setting.mName);
  return setting;
}

ResolvedParamSetting ResolveParamSetting(const ParamSetting& setting, const HostInstance& instance)
{
  const HostParameter parameter = instance.ParameterNamed(setting.mName);
  if (setting.mValue < parameter.mMinimum || setting.mValue > parameter.mMaximum)
  {
    throw HostError("value " + ExactText(setting.mValue) + " of \"" + setting.mName +
                    "\" is outside its range " + ExactText(parameter.mMinimum) + ".." +
                    ExactText(parameter.mMaximum));
  }
  // Example: range -24..24 and value 6 give (6 + 24) / 48 = 0.625; both ends of the range are
  // accepted.
  return {parameter.mId, (setting.mValue - parameter.mMinimum) / (parameter.mMaximum - parameter.mMinimum)};
}
