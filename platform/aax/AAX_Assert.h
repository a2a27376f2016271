#pragma once
// Stand-in for the AAX SDK's assertion report and the host-services object it goes to.

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IHostServices.h"

// Set by ACFStartup, cleared by ACFShutdown; null before and after.
void AAX_SetHostServices(AAX_IHostServices* hostServices) noexcept;
AAX_IHostServices* AAX_GetHostServices() noexcept;

// Hands the report to the host services; does nothing without them. The host's answer is dropped.
void ReportAssertionToHost(const char* sourcePath, int32_t line, const char* expression, int32_t flags);
