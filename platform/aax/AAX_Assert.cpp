// Stand-in for the AAX SDK's assertion report and the host-services object it goes to.
#include "platform/aax/AAX_Assert.h"

#include <atomic>

namespace
{
// Written on the host's startup and shutdown calls, read by registration on another host thread.
std::atomic<AAX_IHostServices*> gHostServices{nullptr};
} // namespace

void AAX_SetHostServices(AAX_IHostServices* hostServices) noexcept
{
  gHostServices.store(hostServices);
}

AAX_IHostServices* AAX_GetHostServices() noexcept
{
  return gHostServices.load();
}

void ReportAssertionToHost(const char* sourcePath, int32_t line, const char* expression, int32_t flags)
{
  if (AAX_IHostServices* hostServices = gHostServices.load())
    hostServices->HandleAssertFailure(sourcePath, line, expression, flags);
}
