// Stand-in for the AAX SDK's module entry points and registration routine.
#include "platform/aax/AAX_Exports.h"

#include "platform/aax/AAX_Assert.h"
#include "platform/aax/AAX_Exception.h"

AAX_Result AAXRegisterPlugin(AAX_ICollection* collection)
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
}

AAX_Result ACFRegisterPlugin(AAX_ICollection* collection)
{
  return AAXRegisterPlugin(collection);
}

AAX_Result ACFStartup(AAX_IHostServices* hostServices)
{
  AAX_SetHostServices(hostServices);
  return AAX_SUCCESS;
}

AAX_Result ACFShutdown()
{
  AAX_SetHostServices(nullptr);
  return AAX_SUCCESS;
}

AAX_Result ACFGetClassFactory(AAX_CTypeID, void** factory)
{
  if (!factory) return AAX_ERROR_NULL_ARGUMENT;
  *factory = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

// No count of live objects is kept: the host releases every instance before it unloads the module.
AAX_Result ACFCanUnloadNow()
{
  return AAX_SUCCESS;
}

AAX_Result ACFGetSDKVersion(uint64_t* version)
{
  if (!version) return AAX_ERROR_NULL_ARGUMENT;
  *version = kAAXSDKVersion;
  return AAX_SUCCESS;
}

AAX_Result ACFRegisterComponent(AAX_CTypeID, void*)
{
  return AAX_ERROR_UNIMPLEMENTED;
}
