#pragma once
// Stand-in for the plug-in framework kit: the plug-in base shared by the plug-in formats, with the
// editor's road to the host and the idle timer.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/iplug/IPlugConfig.h"
#include "platform/iplug/IPlugPluginBase.h"
#include "platform/iplug/IPlugTimer.h"

namespace iplug
{

class IPlugAPIBase : public IPluginBase
{
public:
  // Idle timer period in milliseconds.
  static constexpr uint32_t kIdleTimerPeriodMs = 20;

  // Starts the idle timer on the constructing thread's run loop.
  explicit IPlugAPIBase(const PluginConfig& config);
  // Stops and deletes the idle timer first.
  ~IPlugAPIBase() override;

  // The editor road: ApplyEditorParamValue.
  void SetParamFromEditor(int32_t paramIdx, double normalizedValue) override;
  // Stores the value, asks the host to set it (InformHostOfParamValue), then calls the hook.
  void ApplyEditorParamValue(int32_t paramIdx, double normalizedValue);
  // Asks the host to take a parameter's normalised value (touch, set, release). Nothing here.
  virtual void InformHostOfParamValue(int32_t paramIdx, double normalizedValue);

  // One tick of the idle timer (constructing thread): applies what other threads asked of the open
  // editor (ApplyEditorRequests), then hands every value that the host changed since the last tick
  // to it. The editor is touched only when the editor's thread is this one: the host creates the
  // instance and opens its editor on its main thread.
  void OnIdleTick();

protected:
  // Stops and deletes the idle timer; a format's destructor calls it first, so that no tick reaches
  // an object whose parts are being destroyed. Any thread.
  void StopIdleTimer();
  // A value from the host that the editor has yet to show. Any thread but the audio thread.
  void QueueParamForEditor(int32_t paramIdx);

private:
  std::unique_ptr<std::atomic<bool>[]> mParamChangedForEditor;
  std::unique_ptr<Timer> mIdleTimer;
};

} // namespace iplug
