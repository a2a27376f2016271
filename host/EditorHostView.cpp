#include "host/EditorHostView.h"

#include <cstring>

// Copies the frame row by row into a packed buffer, dropping the stride's padding (width 100 and
// stride 416 keep 400 bytes a row); a null, empty or too-narrow frame is ignored and not counted.
void EditorHostView::Present(const uint8_t* pixels, int32_t widthPx, int32_t heightPx, int32_t strideBytes)
{
  if (pixels == nullptr || widthPx <= 0 || heightPx <= 0 || strideBytes < widthPx * 4) return;
  mWidthPx = widthPx;
  mHeightPx = heightPx;
  const size_t rowBytes = size_t(widthPx) * 4;
  mPixels.resize(rowBytes * size_t(heightPx));
  for (int32_t y = 0; y < heightPx; ++y)
    std::memcpy(mPixels.data() + rowBytes * size_t(y), pixels + size_t(strideBytes) * size_t(y), rowBytes);
  ++mFrameCount;
}
