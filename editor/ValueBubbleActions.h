#pragma once
// The click actions that show a control's parameter text in the editor's value bubble.

#include "platform/iplug/igraphics/IGraphicsStructs.h"

namespace iplug::igraphics
{
class IControl;
}

// The bubble's content area is never smaller than this (editor units); only its size matters.
inline constexpr iplug::igraphics::IRECT kValueBubbleMinContentBounds{0.f, 0.f, 50.f, 20.f};

// Anchored at the middle of the control's right edge, bubble to the right. Editor thread.
void ShowValueBubbleHorizontal(iplug::igraphics::IControl* control);
// Anchored at the middle of the control's top edge, bubble above. Editor thread.
void ShowValueBubbleVertical(iplug::igraphics::IControl* control);
