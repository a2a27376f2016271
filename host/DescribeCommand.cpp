/*
 * Prints a loaded module's description: effect id, names, category, maker and version. Then comes
 * one line per component with its stem formats, four-character ids, latency and bypass flag. Last
 * comes one line per parameter, read from a temporary instance on the first component at 48 kHz.
 */
#include <cstdio>

#include "host/Commands.h"
#include "host/HostError.h"
#include "host/HostInstance.h"
#include "host/HostModule.h"

namespace
{
const char* KindText(AAX_EParameterKind kind)
{
  switch (kind)
  {
  case AAX_eParameterKind_Integer:
    return "integer";
  case AAX_eParameterKind_Boolean:
    return "boolean";
  default:
    // Any other kind prints as double.
    return "double";
  }
}
} // namespace

int RunDescribeCommand(int argc, char** argv)
{
  std::string modulePath;
  for (int i = 0; i < argc; ++i)
  {
    const std::string option = argv[i];
    // The only option takes a value, so a trailing --module without one falls to the error branch.
    if (option == "--module" && i + 1 < argc)
      modulePath = argv[++i];
    else
      throw HostError("describe: unexpected argument \"" + option + "\"");
  }
  HostModule module(modulePath.empty() ? HostModule::DefaultPath() : modulePath);
  const HostCollection& d = module.Description();

  std::printf("effect: %s\n", d.mEffectId.c_str());
  for (const std::string& name : d.mEffectNames)
    std::printf("name: %s\n", name.c_str());
  std::printf("category: 0x%08X%s\n", unsigned(d.mCategory),
              (d.mCategory & AAX_ePlugInCategory_EQ) ? " (EQ)" : "");
  std::printf("maker: %s\n", d.mMakerName.c_str());
  std::printf("version: 0x%08X\n", unsigned(d.mPackageVersion));
  for (size_t c = 0; c < d.mComponents.size(); ++c)
  {
    const HostComponent& component = *d.mComponents[c];
    std::printf(
        "component %zu: input stem 0x%08X, output stem 0x%08X, native %s, AudioSuite %s, manufacturer %s, "
        "product %s, latency %d, bypass %s\n",
        c, unsigned(component.Property(AAX_eProperty_InputStemFormat, 0)),
        unsigned(component.Property(AAX_eProperty_OutputStemFormat, 0)),
        FourCharText(uint32_t(component.Property(AAX_eProperty_PlugInID_Native, 0))).c_str(),
        FourCharText(uint32_t(component.Property(AAX_eProperty_PlugInID_AudioSuite, 0))).c_str(),
        FourCharText(uint32_t(component.Property(AAX_eProperty_ManufacturerID, 0))).c_str(),
        FourCharText(uint32_t(component.Property(AAX_eProperty_ProductID, 0))).c_str(),
        int(component.Property(AAX_eProperty_LatencyContribution, 0)),
        component.Property(AAX_eProperty_CanBypass, 0) != 0 ? "allowed" : "not allowed");
  }

  // The parameters exist for the host once an instance is initialised.
  const HostComponent& first = *d.mComponents.front();
  // Made only to list the parameters; it is destroyed when the command returns.
  HostInstance instance(d, first, 48000.0);
  for (const HostParameter& p : instance.Parameters())
  {
    // Maps the normalised default onto the plain range: minimum 0, maximum 10 and normalised
    // default 0.25 print 2.5.
    const double defaultValue = p.mMinimum + p.mDefaultNormalized * (p.mMaximum - p.mMinimum);
    std::printf("parameter \"%s\": id \"%s\", %s, %g..%g, default %g, %s, shows \"%s\"\n", p.mName.c_str(),
                p.mId.c_str(), KindText(p.mKind), p.mMinimum, p.mMaximum, defaultValue,
                p.mAutomatable ? "automatable" : "not automatable", instance.DisplayText(p.mId).c_str());
  }
  return 0;
}
