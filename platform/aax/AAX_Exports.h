#pragma once
// Stand-in for the AAX SDK's module entry points and registration routine.

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IHostServices.h"

#if defined(_WIN32)
#define AAX_EXPORT extern "C" __declspec(dllexport)
#else
#define AAX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Version that ACFGetSDKVersion reports for this library.
constexpr uint64_t kAAXSDKVersion = 0x0002000000000000ull;

// The seven exports of an AAX module. The host calls ACFStartup first (it may pass null host
// services) and ACFShutdown last. No exception leaves them: one that arises inside becomes an error
// result (see AAXRegisterPlugin).
AAX_EXPORT AAX_Result ACFRegisterPlugin(AAX_ICollection* collection) noexcept;
AAX_EXPORT AAX_Result ACFStartup(AAX_IHostServices* hostServices) noexcept;
AAX_EXPORT AAX_Result ACFShutdown() noexcept;
// This library makes no objects through class factories: *factory becomes null.
AAX_EXPORT AAX_Result ACFGetClassFactory(AAX_CTypeID classId, void** factory) noexcept;
AAX_EXPORT AAX_Result ACFCanUnloadNow() noexcept;
AAX_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version) noexcept;
AAX_EXPORT AAX_Result ACFRegisterComponent(AAX_CTypeID componentId, void* component) noexcept;

// Describes the module's effects to the collection. A failure escaping as an exception becomes a
// result code: AAX::Exception::ResultError its result, anything else (an allocation failure among
// them) AAX_ERROR_UNKNOWN_EXCEPTION.
AAX_Result AAXRegisterPlugin(AAX_ICollection* collection) noexcept;

// Provided by the plug-in.
AAX_Result DescribePlugin(AAX_ICollection* collection);
