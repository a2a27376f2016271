/*
 * Click actions that show the bound parameter's value and label in the context's bubble. Each
 * public function turns the control's rectangle into an anchor point and a direction, and the
 * shared helper formats the text and shows it there.
 */
#include "editor/ValueBubbleActions.h"

#include <string>

#include "platform/iplug/IPlugParameter.h"
#include "platform/iplug/igraphics/IGraphics.h"

using iplug::igraphics::EDirection;
using iplug::igraphics::IControl;

namespace
{
void ShowValueBubble(IControl* control, float x, float y, EDirection direction)
{
  iplug::igraphics::IGraphics* graphics = control->GetUI();
  const iplug::IParam* param = control->GetParam();
  // A control bound to no parameter has no text to show.
  if (graphics == nullptr || param == nullptr) return;
  const std::string text = param->FormatValueWithLabel();
  graphics->ShowBubble(control, x, y, text, direction, kValueBubbleMinContentBounds);
}
} // namespace

void ShowValueBubbleHorizontal(IControl* control)
{
  if (control == nullptr) return;
  const iplug::igraphics::IRECT& r = control->GetRECT();
  // The anchor's y is the middle of the rectangle: for top 0 and bottom 40 it is 20.
  ShowValueBubble(control, r.R, (r.T + r.B) * 0.5f, EDirection::Horizontal);
}

void ShowValueBubbleVertical(IControl* control)
{
  if (control == nullptr) return;
  const iplug::igraphics::IRECT& r = control->GetRECT();
  ShowValueBubble(control, (r.L + r.R) * 0.5f, r.T, EDirection::Vertical);
}
