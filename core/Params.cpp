/*
 * Sets up the seven parameters through the delegate's ParamAt. Each integer parameter except
 * Bypass gets one display text per whole value, taken from the arrays in Params.h.
 */
#include "core/Params.h"

#include "platform/iplug/IPlugEditorDelegate.h"

namespace
{

template <size_t N> void AddDisplayTexts(iplug::IParam& param, const std::array<const char*, N>& texts)
{
  // Entry i is shown for the value i; N comes from the array, so every entry of the table is
  // attached.
  for (size_t i = 0; i < N; ++i)
    param.AddDisplayText(double(i), texts[i]);
}

} // namespace

void SetUpParams(iplug::IEditorDelegate& delegate)
{
  iplug::IParam& lowGain = *delegate.ParamAt(kLowGain);
  // The whole values 0..10 index the eleven entries of kGainDisplayTexts and kGainStepsDb, and 5
  // is the "0dB" entry.
  lowGain.InitIntParam("Low Gain", 5, 0, 10, "", 0, "");
  AddDisplayTexts(lowGain, kGainDisplayTexts);

  iplug::IParam& highGain = *delegate.ParamAt(kHighGain);
  highGain.InitIntParam("High Gain", 5, 0, 10, "", 0, "");
  AddDisplayTexts(highGain, kGainDisplayTexts);

  iplug::IParam& presenceFreq = *delegate.ParamAt(kPresenceFreq);
  presenceFreq.InitIntParam("Presence Frequency", 0, 0, 4, "", 0, "");
  AddDisplayTexts(presenceFreq, kPresenceFreqDisplayTexts);

  iplug::IParam& presenceGain = *delegate.ParamAt(kPresenceGain);
  presenceGain.InitIntParam("Presence Gain", 0, 0, 4, "", 0, "");
  AddDisplayTexts(presenceGain, kPresenceGainDisplayTexts);

  // Bypass gets no display texts.
  delegate.ParamAt(kBypass)->InitIntParam("Bypass", 0, 0, 1, "", 0, "");

  iplug::IParam& oversample = *delegate.ParamAt(kOversample);
  oversample.InitIntParam("Oversample", 0, 0, 1, "", 0, "");
  AddDisplayTexts(oversample, kOversampleDisplayTexts);

  // Not stepped: the step of 0.1 dB sets only the display precision.
  delegate.ParamAt(kDrive)->InitDoubleParam("Drive", 0.0, -24.0, 24.0, 0.1, "dB", 0, "",
                                            iplug::IParam::ShapeLinear{}, iplug::IParam::kUnitCodeGeneric,
                                            nullptr);
}
