#pragma once
// Parameter values given on the command line by the names the host sees.

#include <string>

class HostInstance;

// NAME=VALUE, the value in the parameter's own unit.
struct ParamSetting
{
  std::string mName;
  double mValue = 0.0;
};

// A finite number (subnormals included), all of text but blanks around it; throws HostError naming
// what otherwise.
double ParseNumber(const std::string& text, const std::string& what);

// NAME=VALUE, blanks around the name and the value ignored; throws HostError naming the option
// otherwise.
ParamSetting ParseParamSetting(const std::string& text, const std::string& option);

// The parameter's identifier and the normalised value (v - min) / (max - min), computed in double;
// throws HostError for an unknown name or a value outside the parameter's range, printed exactly.
struct ResolvedParamSetting
{
  std::string mParameterId;
  double mNormalized = 0.0;
};
ResolvedParamSetting ResolveParamSetting(const ParamSetting& setting, const HostInstance& instance);
