#pragma once
// Stand-in for the Windows API that the module uses: handle and integer types, the DLL entry codes
// and the critical section. A Windows build includes the real header instead.

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// No window functions: their names (DrawText and others) are macros that would rename methods.
#ifndef NOUSER
#define NOUSER
#endif
#include <windows.h>
#else

#include <cstdint>
#include <pthread.h>

struct HINSTANCE__;
// A module's instance handle: its load address.
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using BOOL = int;
using DWORD = uint32_t;
using LPVOID = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI
#define APIENTRY

// Loader notification codes of the DLL entry.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// Re-entrant on the owning thread, as a Windows critical section is.
struct CRITICAL_SECTION
{
  pthread_mutex_t mMutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// What a loading program sees of the critical sections when it defines the observer below.
enum class CriticalSectionEvent : int
{
  kInitialize,
  kEnter, // reported once the section is held
  kLeave, // reported while the section is still held
  kDelete,
};

// Optional observer, defined (with default visibility) by a program that loads modules and wants to
// watch their critical sections; it stays reachable after a module is unloaded, as the system's own
// bookkeeping would. Absent, nothing is reported.
extern "C" __attribute__((weak, visibility("default"))) void
TulvoObserveCriticalSection(CriticalSectionEvent event, const CRITICAL_SECTION* section);

#endif
