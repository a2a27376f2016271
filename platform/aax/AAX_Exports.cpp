// Stand-in for the AAX SDK's module entry points and registration routine.
#include "platform/aax/AAX_Exports.h"

#include "platform/aax/AAX_Assert.h"
#include "platform/aax/AAX_Exception.h"

// No exception reaches the host: a failed AAX call gives its own result, anything else an error.
AAX_Result AAXRegisterPlugin(AAX_ICollection* collection) noexcept
{
  if (!collection) return AAX_ERROR_NULL_OBJECT;
  try
  {
    return DescribePlugin(collection);
  }
  catch (const AAX::Exception::ResultError& error)
  {
    return error.Result();
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result ACFRegisterPlugin(AAX_ICollection* collection) noexcept
{
  return AAXRegisterPlugin(collection);
}

// The exports below call nothing that can throw.
AAX_Result ACFStartup(AAX_IHostServices* hostServices) noexcept
{
  AAX_SetHostServices(hostServices);
  return AAX_SUCCESS;
}

AAX_Result ACFShutdown() noexcept
{
  AAX_SetHostServices(nullptr);
  return AAX_SUCCESS;
}

AAX_Result ACFGetClassFactory(AAX_CTypeID, void** factory) noexcept
{
  if (!factory) return AAX_ERROR_NULL_ARGUMENT;
  *factory = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

// No count of live objects is kept: the host releases every instance before it unloads the module.
AAX_Result ACFCanUnloadNow() noexcept
{
  return AAX_SUCCESS;
}

AAX_Result ACFGetSDKVersion(uint64_t* version) noexcept
{
  if (!version) return AAX_ERROR_NULL_ARGUMENT;
  *version = kAAXSDKVersion;
  return AAX_SUCCESS;
}

AAX_Result ACFRegisterComponent(AAX_CTypeID, void*) noexcept
{
  return AAX_ERROR_UNIMPLEMENTED;
}
