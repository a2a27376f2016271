#pragma once
// The editor's layout: corner handle, background, value bubble, font and the seven controls bound to
// the parameters. Coordinates are editor units of the unscaled 136 x 640 editor.

#include <array>

#include "core/Params.h"
#include "platform/iplug/igraphics/IGraphicsStructs.h"

namespace iplug::igraphics
{
class IGraphics;
class IControl;
} // namespace iplug::igraphics

enum class EditorControlKind
{
  Switch,
  Knob
};

using EditorClickAction = void (*)(iplug::igraphics::IControl*);

// One control of the editor. The rectangle is (x, y, x + frame width, y + frame height), the frame
// size coming from the strip. Knobs drag vertically.
struct EditorControlRow
{
  const char* element;
  EditorControlKind kind;
  const char* imageName;
  int frames;
  float x;
  float y;
  ParamIndex param;
  double gearing;                // knobs only
  EditorClickAction clickAction; // null: none
};

// In the order the layout adds them (and so the order of drawing; hit order is the reverse).
extern const std::array<EditorControlRow, 7> kEditorControls;

struct EditorLayoutConstants
{
  float cornerResizerSize;
  iplug::igraphics::IColor cornerColor;
  iplug::igraphics::IColor cornerMouseOverColor;
  iplug::igraphics::IColor cornerDragColor;
  const char* backgroundImage;
  const char* fontID;
  const char* fontFile;
};

inline constexpr EditorLayoutConstants kEditorLayout{
    20.f, {10, 0, 0, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}, "BG.png", "Roboto-Regular", "Roboto-Regular.ttf"};

// Fills a new graphics context: corner handle, background, mouse-over tracking, multi-touch flag,
// value bubble, font, then the controls of kEditorControls in order. Checks no result. Editor thread.
void LayoutEditor(iplug::igraphics::IGraphics* graphics);
