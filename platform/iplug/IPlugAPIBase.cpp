// Stand-in for the plug-in framework kit: the plug-in base shared by the plug-in formats, with the
// editor's road to the host and the idle timer.

#include "platform/iplug/IPlugAPIBase.h"

namespace iplug
{

// The base class is constructed before this initialiser runs, so NParams() is already the
// parameter count and the flag array gets one entry per parameter object.
IPlugAPIBase::IPlugAPIBase(const PluginConfig& config)
    : IPluginBase(config), mParamChangedForEditor(new std::atomic<bool>[size_t(NParams())])
{
  // Each flag is cleared explicitly, so the first idle tick sends nothing to the editor.
  for (int32_t i = 0; i < NParams(); ++i)
    mParamChangedForEditor[size_t(i)].store(false, std::memory_order_relaxed);
  // The timer is created last, once the flags it reads exist; the lambda captures this, which is
  // why StopIdleTimer must run before members go away.
  mIdleTimer = Timer::Create([this](Timer&) { OnIdleTick(); }, kIdleTimerPeriodMs);
}

IPlugAPIBase::~IPlugAPIBase()
{
  StopIdleTimer();
}

void IPlugAPIBase::StopIdleTimer()
{
  mIdleTimer.reset();
}

void IPlugAPIBase::SetParamFromEditor(int32_t paramIdx, double normalizedValue)
{
  ApplyEditorParamValue(paramIdx, normalizedValue);
}

void IPlugAPIBase::ApplyEditorParamValue(int32_t paramIdx, double normalizedValue)
{
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  param->SetNormalized(normalizedValue);
  // The host receives the stored, constrained value rather than the raw one. For example, a
  // stepped 0..10 parameter given 0.33 stores 3 and reports 0.3.
  InformHostOfParamValue(paramIdx, param->GetNormalized());
  NotifyParamChange(paramIdx, kUI, 0);
}

void IPlugAPIBase::InformHostOfParamValue(int32_t, double) {}

void IPlugAPIBase::QueueParamForEditor(int32_t paramIdx)
{
  if (paramIdx >= 0 && paramIdx < NParams())
    mParamChangedForEditor[size_t(paramIdx)].store(true, std::memory_order_release);
}

void IPlugAPIBase::OnIdleTick()
{
  ApplyEditorRequests();
  // The exchange reads and clears a flag in one step, so a queue that lands between the two is not
  // lost. Several queues between ticks produce one send of the current value.
  for (int32_t i = 0; i < NParams(); ++i)
    if (mParamChangedForEditor[size_t(i)].exchange(false, std::memory_order_acq_rel))
      SendParameterValueFromDelegate(i, ParamAt(i)->GetNormalized(), true);
}

} // namespace iplug
