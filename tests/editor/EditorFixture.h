// A plug-in instance with an open editor, and mouse input given in editor units.
#pragma once

#include "core/ModuleEntry.h"
#include "core/Tulvo.h"
#include "editor/EditorGraphics.h"
#include "editor/EditorLayout.h"
#include "platform/iplug/igraphics/IBitmapControls.h"
#include "platform/iplug/igraphics/IGraphics.h"
#include "platform/win/WinResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editor_test
{
using namespace iplug::igraphics;

// Records the hook and the host requests, in order.
class SpyTulvo : public Tulvo
{
public:
  SpyTulvo() : Tulvo(iplug::CreationInfo{}) {}

  void OnParamChange(int32_t paramIdx) override
  {
    Tulvo::OnParamChange(paramIdx);
    mEvents.push_back("hook " + std::to_string(paramIdx));
  }
  void InformHostOfParamValue(int32_t paramIdx, double normalizedValue) override
  {
    Tulvo::InformHostOfParamValue(paramIdx, normalizedValue);
    mEvents.push_back("host " + std::to_string(paramIdx));
  }
  double Value(int32_t paramIdx) const { return ParamAt(paramIdx)->ParamValue(); }
  // A value from the host, by AAX identifier, on the host road.
  void SetFromHost(int32_t paramIdx, double value)
  {
    ApplyHostParamValue(ParamIdAt(paramIdx), ParamAt(paramIdx)->ToNormalized(value));
  }

  std::vector<std::string> mEvents;
};

// The editor's images and font are linked into this test program.
inline void UseProgramResources()
{
  gModuleHandle.store(MainProgramHandle(), std::memory_order_relaxed);
}

inline void Press(IGraphics& g, float x, float y, const IMouseMod& mod = {})
{
  g.OnMouseDown(x * g.WindowScale(), y * g.WindowScale(), mod);
}

// Moves the held pointer from (x, y) by (dX, dY) editor units in `steps` equal movements.
inline void DragBy(IGraphics& g, float x, float y, float dX, float dY, int steps = 1,
                   const IMouseMod& mod = {})
{
  for (int i = 1; i <= steps; ++i)
  {
    const float s = g.WindowScale();
    const float px = x + dX * float(i) / float(steps);
    const float py = y + dY * float(i) / float(steps);
    g.OnMouseDrag(px * s, py * s, dX / float(steps) * s, dY / float(steps) * s, mod);
  }
}

inline void Release(IGraphics& g, float x, float y)
{
  g.OnMouseUp(x * g.WindowScale(), y * g.WindowScale(), IMouseMod{});
}

// The control of row i of kEditorControls (the background comes first).
inline IControl* ControlOfRow(IGraphics& g, int row)
{
  return g.GetControl(row + 1);
}

// The row of kEditorControls bound to param, or -1.
inline int RowOf(ParamIndex param)
{
  for (int row = 0; row < int(kEditorControls.size()); ++row)
    if (kEditorControls[size_t(row)].param == param) return row;
  return -1;
}

class EditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    UseProgramResources();
    mGraphics = OpenEditorOf(mPlug);
    ASSERT_NE(mGraphics, nullptr);
  }
  void TearDown() override { CloseEditorOf(mPlug); }

  static IGraphics* OpenEditorOf(SpyTulvo& plug) { return plug.OpenEditor(nullptr); }
  static void CloseEditorOf(SpyTulvo& plug) { plug.CloseEditor(); }

  IGraphics& G() { return *mGraphics; }

  SpyTulvo mPlug;
  IGraphics* mGraphics = nullptr;
};
} // namespace editor_test
