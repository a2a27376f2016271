#include "host/ParamSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/HostError.h"
#include "host/HostInstance.h"

double ParseNumber(const std::string& text, const std::string& what)
{
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
    throw HostError(what + ": \"" + text + "\" is not a number");
  return value;
}

ParamSetting ParseParamSetting(const std::string& text, const std::string& option)
{
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0)
    throw HostError(option + ": expected NAME=VALUE, got \"" + text + "\"");
  ParamSetting setting;
  setting.mName = text.substr(0, equals);
  setting.mValue = ParseNumber(text.substr(equals + 1), option + " " + setting.mName);
  return setting;
}

ResolvedParamSetting ResolveParamSetting(const ParamSetting& setting, const HostInstance& instance)
{
  const HostParameter parameter = instance.ParameterNamed(setting.mName);
  if (setting.mValue < parameter.mMinimum || setting.mValue > parameter.mMaximum)
  {
    char range[96];
    std::snprintf(range, sizeof(range), "%g..%g", parameter.mMinimum, parameter.mMaximum);
    throw HostError("value " + std::to_string(setting.mValue) + " of \"" + setting.mName +
                    "\" is outside its range " + range);
  }
  return {parameter.mId, (setting.mValue - parameter.mMinimum) / (parameter.mMaximum - parameter.mMinimum)};
}
