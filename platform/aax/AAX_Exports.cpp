// Stand-in for the AAX SDK's module entry points and registration routine.
#include "platform/aax/AAX_Exports.h"

#include "platform/aax/AAX_Assert.h"
#include "platform/aax/AAX_Exception.h"

namespace
{
// Runs the body of an entry point so that no exception reaches the host.
template <typename Body> AAX_Result ResultOf(Body body) noexcept
{
  try
  {
    return body();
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
} // namespace

AAX_Result AAXRegisterPlugin(AAX_ICollection* collection) noexcept
{
  if (!collection) return AAX_ERROR_NULL_OBJECT;
  return ResultOf([collection] { return DescribePlugin(collection); });
}

AAX_Result ACFRegisterPlugin(AAX_ICollection* collection) noexcept
{
  return AAXRegisterPlugin(collection);
}

AAX_Result ACFStartup(AAX_IHostServices* hostServices) noexcept
{
  return ResultOf(
      [hostServices]
      {
        AAX_SetHostServices(hostServices);
        return AAX_SUCCESS;
      });
}

AAX_Result ACFShutdown() noexcept
{
  return ResultOf(
      []
      {
        AAX_SetHostServices(nullptr);
        return AAX_SUCCESS;
      });
}

AAX_Result ACFGetClassFactory(AAX_CTypeID, void** factory) noexcept
{
  return ResultOf(
      [factory]
      {
        if (!factory) return AAX_ERROR_NULL_ARGUMENT;
        *factory = nullptr;
        return AAX_ERROR_UNIMPLEMENTED;
      });
}

// No count of live objects is kept: the host releases every instance before it unloads the module.
AAX_Result ACFCanUnloadNow() noexcept
{
  return ResultOf([] { return AAX_SUCCESS; });
}

AAX_Result ACFGetSDKVersion(uint64_t* version) noexcept
{
  return ResultOf(
      [version]
      {
        if (!version) return AAX_ERROR_NULL_ARGUMENT;
        *version = kAAXSDKVersion;
        return AAX_SUCCESS;
      });
}

AAX_Result ACFRegisterComponent(AAX_CTypeID, void*) noexcept
{
  return ResultOf([] { return AAX_ERROR_UNIMPLEMENTED; });
}
