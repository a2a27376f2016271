/*
 * Fake host services for the tests: the controller reports a fixed sample rate and counts latency
 * reports, and the automation delegate appends every touch, set-value and release request to
 * mRequests in call order.
 */
#include "tests/core/TestHost.h"

AAX_Result TestController::GetSampleRate(double* sampleRateHz) const
{
  *sampleRateHz = mSampleRateHz;
  return AAX_SUCCESS;
}

AAX_Result TestController::SetSignalLatency(int32_t latencySamples)
{
  mLatency.store(latencySamples);
  mLatencyReports.fetch_add(1);
  return AAX_SUCCESS;
}

AAX_Result TestAutomationDelegate::PostTouchRequest(AAX_CParamID parameterId)
{
  mRequests.push_back({Request::kTouch, parameterId, 0.0});
  return AAX_SUCCESS;
}

AAX_Result TestAutomationDelegate::PostSetValueRequest(AAX_CParamID parameterId, double normalizedValue)
{
  mRequests.push_back({Request::kSetValue, parameterId, normalizedValue});
  return AAX_SUCCESS;
}

AAX_Result TestAutomationDelegate::PostReleaseRequest(AAX_CParamID parameterId)
{
  mRequests.push_back({Request::kRelease, parameterId, 0.0});
  return AAX_SUCCESS;
}

// Replays set-value requests not yet answered; mAnswered moves past every request, so a second
// call sends none twice.
void TestAutomationDelegate::AnswerSetValueRequests(AAX_IEffectParameters& instance)
{
  for (; mAnswered < mRequests.size(); ++mAnswered)
    if (mRequests[mAnswered].mKind == Request::kSetValue)
      instance.SetParameterNormalizedValue(mRequests[mAnswered].mParameterId.c_str(),
                                           mRequests[mAnswered].mValue);
}
