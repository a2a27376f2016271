/*
 * Loads the plug-in module as a shared library, starts it with the host's services and has it
 * register into the host's collection. The helpers in the anonymous namespace hide the difference
 * between the Windows loader and dlopen, so the class calls only OpenLibrary, LibrarySymbol and
 * CloseLibrary. The constructor unloads the library before each throw, and the destructor calls
 * the shutdown export before unloading.
 */
#include "host/HostModule.h"

#if defined(_WIN32)
#include "platform/win/Windows.h"
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <climits>
#include <filesystem>

#include "host/HostError.h"
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IHostServices.h"
#include "platform/win/FileNames.h"

namespace
{
#if defined(_WIN32)
constexpr const char* kModuleFileName = "Tulvo.dll";

// Null with `reason` set when the loader refuses the file.
void* OpenLibrary(const std::string& path, std::string& reason)
{
  const HMODULE module = LoadLibraryW(FilePathFromUtf8(path).c_str());
  if (module == nullptr) reason = "error " + std::to_string(GetLastError());
  return module;
}

void* LibrarySymbol(void* library, const char* name)
{
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library)
{
  FreeLibrary(static_cast<HMODULE>(library));
}

std::filesystem::path ProgramPath(std::error_code& error)
{
  std::wstring path(MAX_PATH, L'\0');
  for (;;)
  {
    // A return equal to the buffer's size means the name was cut off, so the buffer doubles and
    // the call repeats. Example: a 300-character path first fills the 260-character buffer, then
    // fits in 520.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0)
    {
      error = std::error_code(int(GetLastError()), std::system_category());
      return {};
    }
    if (length < path.size()) return std::filesystem::path(path.substr(0, length));
    path.resize(path.size() * 2);
  }
}
#else
constexpr const char* kModuleFileName = "Tulvo.so";

void* OpenLibrary(const std::string& path, std::string& reason)
{
  // RTLD_NOW resolves the module's undefined symbols at load time, so a missing dependency fails
  // here with dlerror's reason rather than at a later call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
  {
    const char* error = dlerror();
    reason = error != nullptr ? error : "unknown reason";
  }
  return library;
}

void* LibrarySymbol(void* library, const char* name)
{
  return dlsym(library, name);
}

void CloseLibrary(void* library)
{
  dlclose(library);
}

std::filesystem::path ProgramPath(std::error_code& error)
{
  return std::filesystem::read_symlink("/proc/self/exe", error);
}
#endif
} // namespace

HostModule::HostModule(const std::string& path) : mPath(path)
{
  if (!std::filesystem::exists(FilePathFromUtf8(path))) throw HostError("module not found: " + path);
  std::string reason;
  mLibrary = OpenLibrary(path, reason);
  if (mLibrary == nullptr) throw HostError("cannot load module " + path + ": " + reason);
  try
  {
    // All three exports are looked up before start-up runs. If one is missing, Symbol throws while
    // mShutdown may still be null, and the catch then only unloads.
    auto startup = reinterpret_cast<AAX_Result (*)(AAX_IHostServices*)>(Symbol("ACFStartup"));
    auto registerPlugin = reinterpret_cast<AAX_Result (*)(AAX_ICollection*)>(Symbol("ACFRegisterPlugin"));
    mShutdown = reinterpret_cast<AAX_Result (*)()>(Symbol("ACFShutdown"));
    if (const AAX_Result result = startup(&mHostServices); result != AAX_SUCCESS)
      throw HostError("module start-up failed with code " + std::to_string(result));
    if (const AAX_Result result = registerPlugin(&mCollection); result != AAX_SUCCESS)
      throw HostError("module registration failed with code " + std::to_string(result));
    // Without a component and an effect-parameters creation procedure no HostInstance could be
    // made, so the module is refused here.
    if (mCollection.mComponents.empty() ||
        mCollection.mCreateCallbacks.count(kAAX_ProcPtrID_Create_EffectParameters) == 0)
      throw HostError("module registered no effect that can be created: " + path);
  }
  catch (...)
  {
    // Once the shutdown export was found, it is called even when start-up itself failed.
    if (mShutdown != nullptr) mShutdown();
    CloseLibrary(mLibrary);
    throw;
  }
}

HostModule::~HostModule()
{
  mShutdown();
  CloseLibrary(mLibrary);
}

void* HostModule::Symbol(const char* name) const
{
  void* symbol = LibrarySymbol(mLibrary, name);
  if (symbol == nullptr) throw HostError(std::string("module lacks the export ") + name + ": " + mPath);
  return symbol;
}

std::string HostModule::DefaultPath()
{
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path program = ProgramPath(error);
  if (error) return std::string("module/") + kModuleFileName;
  // Example: for a program at /a/bin/host this tries /a/bin/ first, then returns the path under
  // /a/module/ without checking it; the constructor reports it if missing.
  const fs::path beside = program.parent_path() / kModuleFileName;
  if (fs::exists(beside)) return Utf8FromFilePath(beside);
  return Utf8FromFilePath(program.parent_path().parent_path() / "module" / kModuleFileName);
}
