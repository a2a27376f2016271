#pragma once
// The host's view for the editor: keeps the last pixels the editor presented and passes the
// pointer's input to the editor attached to it.

#include <cstdint>
#include <vector>

#include "platform/aax/AAX_IEffectGUI.h"

// Used on the host's editor thread only.
class EditorHostView final : public AAX_IHostView
{
public:
  void SetInput(AAX_IViewInput* input) override { mInput = input; }
  void Present(const uint8_t* pixels, int32_t widthPx, int32_t heightPx, int32_t strideBytes) override;

  // The attached editor, or null.
  AAX_IViewInput* Input() const { return mInput; }
  // How many frames have been presented so far.
  uint64_t FrameCount() const { return mFrameCount; }
  // The last frame: premultiplied ARGB32, rows of WidthPx() * 4 bytes; empty before the first.
  const std::vector<uint8_t>& Pixels() const { return mPixels; }
  int32_t WidthPx() const { return mWidthPx; }
  int32_t HeightPx() const { return mHeightPx; }
  int32_t StrideBytes() const { return mWidthPx * 4; }

private:
  AAX_IViewInput* mInput = nullptr;
  std::vector<uint8_t> mPixels;
  int32_t mWidthPx = 0;
  int32_t mHeightPx = 0;
  uint64_t mFrameCount = 0;
};
