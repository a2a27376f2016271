#pragma once
// The plug-in module loaded with dlopen, started and registered through its exports.

#include <string>

#include "host/HostCollection.h"

class HostModule
{
public:
  // Loads the module, calls ACFStartup and ACFRegisterPlugin. Throws HostError when the module is
  // missing, lacks an export or fails its registration.
  explicit HostModule(const std::string& path);
  // ACFShutdown, then unloads. Every instance must be released before.
  ~HostModule();
  HostModule(const HostModule&) = delete;
  HostModule& operator=(const HostModule&) = delete;

  const HostCollection& Description() const { return mCollection; }
  const std::string& Path() const { return mPath; }

  // The module next to the program, else the build's module folder beside the program's folder.
  static std::string DefaultPath();

private:
  void* Symbol(const char* name) const;

  std::string mPath;
  void* mLibrary = nullptr;
  AAX_Result (*mShutdown)() = nullptr;
  HostServices mHostServices;
  HostCollection mCollection;
};
