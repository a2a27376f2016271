/*
 * Builds the editor from a table of seven controls. LayoutEditor first sets up the context's
 * resizer, background, mouse-over tracking, multi-touch, value bubble and font. It then walks the
 * table in order, loading each row's image strip and making a vertically dragged knob or a switch
 * bound to the row's parameter.
 */
#include "editor/EditorLayout.h"

#include "editor/ValueBubbleActions.h"
#include "platform/iplug/igraphics/IBitmapControls.h"
#include "platform/iplug/igraphics/IGraphics.h"

using namespace iplug::igraphics;

// Frames is how many frames each strip is cut into. Gearing only reaches knob construction, so the
// switch rows' 0.0 is never read.
const std::array<EditorControlRow, 7> kEditorControls = {{
    {"BypassSwitch", EditorControlKind::Switch, "BY.png", 2, 82.f, 614.f, kBypass, 0.0, nullptr},
    {"LowGainKnob", EditorControlKind::Knob, "BKNOB.png", 11, 16.f, 479.f, kLowGain, 2.0,
     ShowValueBubbleVertical},
    {"HighGainKnob", EditorControlKind::Knob, "BKNOB.png", 11, 16.f, 343.f, kHighGain, 2.0,
     ShowValueBubbleVertical},
    {"PresenceFreqKnob", EditorControlKind::Knob, "SKNOB.png", 5, 16.f, 201.f, kPresenceFreq, 1.0,
     ShowValueBubbleVertical},
    {"PresenceGainKnob", EditorControlKind::Knob, "SKNOB.png", 5, 16.f, 64.f, kPresenceGain, 1.0,
     ShowValueBubbleVertical},
    {"OversampleSwitch", EditorControlKind::Switch, "OVER.png", 2, 8.f, 12.f, kOversample, 0.0,
     ShowValueBubbleHorizontal},
    {"DriveKnob", EditorControlKind::Knob, "DRV.png", 101, 7.f, 608.f, kDrive, 4.0,
     ShowValueBubbleHorizontal},
}};

void LayoutEditor(IGraphics* graphics)
{
  graphics->AddCornerResizer(EUIResizerMode::Scale, false, kEditorLayout.cornerColor,
                             kEditorLayout.cornerMouseOverColor, kEditorLayout.cornerDragColor,
                             kEditorLayout.cornerResizerSize);
  graphics->AddBackground(kEditorLayout.backgroundImage);
  graphics->TrackMouseOver();
  graphics->SetMultiTouch(graphics->HasPlatformMultiTouch());
  graphics->AddValueBubble(IText());
  graphics->LoadFontResource(kEditorLayout.fontID, kEditorLayout.fontFile);

  for (const EditorControlRow& row : kEditorControls)
  {
    // Rows that share a strip name each load it again.
    const IBitmap strip = graphics->LoadBitmapResource(row.imageName, row.frames, false, 0);
    IControl* control = nullptr;
    if (row.kind == EditorControlKind::Knob)
      control = new IBKnobControl(row.x, row.y, strip, row.param, EDirection::Vertical, row.gearing);
    else
      control = new IBSwitchControl(row.x, row.y, strip, row.param);
    // The context takes the control. The returned pointer is used only to attach a click action,
    // which rows with a null action skip.
    IControl* added = graphics->AddControl(control, kNoTag, "");
    if (row.clickAction) added->SetClickAction(row.clickAction);
  }
}
