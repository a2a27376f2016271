#include "core/Tulvo.h"

#include "core/ParamSettings.h"
#include "core/Params.h"
#include "core/PluginConfig.h"
#if !defined(NO_IGRAPHICS)
#include "editor/EditorGraphics.h"
#endif

// The base is built from the configuration (the parameter objects, the preset slot, 48000 Hz, no
// latency, the idle timer); mProcessor's constructor then sets up the smoothers, the offset, the
// half-band filters, the settings at their start values and the ten Biquad records.
Tulvo::Tulvo(const iplug::CreationInfo& info) : iplug::IPlugAAX(info, MakePluginConfig())
{
  SetUpParams(*this);

#if !defined(NO_IGRAPHICS)
  // Last, the editor's function objects: the factory, then the layout.
  mEditorFactoryFunc = EditorFactoryFunction{this};
  mEditorLayoutFunc = EditorLayoutFunction{};
#endif
}

Tulvo::~Tulvo() = default;

void Tulvo::OnParamChange(int32_t paramIdx)
{
  if (uint32_t(paramIdx) >= uint32_t(kParamCount)) return;
  // The value is read under the lock, so the last call to write is the one that read last.
  std::lock_guard<std::mutex> lock(mParamChangeMutex);
  ApplyParamToSettings(paramIdx, ParamAt(paramIdx)->ParamValue(), mProcessor);
}

void Tulvo::ProcessAudioBlock(const double* const* inputs, double* const* outputs, int32_t nFrames) noexcept
{
  mProcessor.ProcessAudioBlock(mProcessorHost, inputs, outputs, nFrames);
}

void Tulvo::ResetProcessing() noexcept
{
  mProcessor.ResetProcessing();
}
