#include "host/HostModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "host/HostError.h"
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IHostServices.h"

HostModule::HostModule(const std::string& path) : mPath(path)
{
  if (!std::filesystem::exists(path)) throw HostError("module not found: " + path);
  mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (mLibrary == nullptr)
  {
    const char* reason = dlerror();
    throw HostError("cannot load module " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
  }
  try
  {
    auto startup = reinterpret_cast<AAX_Result (*)(AAX_IHostServices*)>(Symbol("ACFStartup"));
    auto registerPlugin = reinterpret_cast<AAX_Result (*)(AAX_ICollection*)>(Symbol("ACFRegisterPlugin"));
    mShutdown = reinterpret_cast<AAX_Result (*)()>(Symbol("ACFShutdown"));
    if (const AAX_Result result = startup(&mHostServices); result != AAX_SUCCESS)
      throw HostError("module start-up failed with code " + std::to_string(result));
    if (const AAX_Result result = registerPlugin(&mCollection); result != AAX_SUCCESS)
      throw HostError("module registration failed with code " + std::to_string(result));
    if (mCollection.mComponents.empty() ||
        mCollection.mCreateCallbacks.count(kAAX_ProcPtrID_Create_EffectParameters) == 0)
      throw HostError("module registered no effect that can be created: " + path);
  }
  catch (...)
  {
    if (mShutdown != nullptr) mShutdown();
    dlclose(mLibrary);
    throw;
  }
}

HostModule::~HostModule()
{
  mShutdown();
  dlclose(mLibrary);
}

void* HostModule::Symbol(const char* name) const
{
  void* symbol = dlsym(mLibrary, name);
  if (symbol == nullptr) throw HostError(std::string("module lacks the export ") + name + ": " + mPath);
  return symbol;
}

std::string HostModule::DefaultPath()
{
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return "module/Tulvo.so";
  const fs::path beside = program.parent_path() / "Tulvo.so";
  if (fs::exists(beside)) return beside.string();
  return (program.parent_path().parent_path() / "module" / "Tulvo.so").string();
}
