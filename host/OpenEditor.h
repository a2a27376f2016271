#pragma once
// The module's editor object opened in a view of the host's, and the host's mouse events applied to
// it. Used on the host's editor thread only.

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/EditorEvents.h"
#include "host/EditorHostView.h"
#include "host/HostCollection.h"
#include "host/HostInstance.h"
#include "platform/aax/AAX_IEffectGUI.h"

// How often the host wakes the editor object's timers.
constexpr auto kEditorWakeupPeriod = std::chrono::milliseconds(4);

// The view modifier bits of the keys.
uint32_t ModifierBits(bool shift, bool ctrl);

// The editor object of the module, attached to a view of the host's for as long as it lives.
class OpenEditor
{
public:
  // Throws HostError when the module makes no editor or it does not open in the view.
  OpenEditor(const HostCollection& description, HostInstance& instance);
  ~OpenEditor();
  OpenEditor(const OpenEditor&) = delete;
  OpenEditor& operator=(const OpenEditor&) = delete;

  // One wake-up of the editor object's timers, then the answers to the instance's requests.
  void Wake();
  // Wakes the editor until it has shown a frame and then drawn nothing new for a while.
  void Settle();
  // The view's size in window pixels, as the editor object gives it.
  void ViewSizePx(int32_t& widthPx, int32_t& heightPx);
  // Window pixels per editor unit, from the view's size and the editor's own size record.
  float PixelsPerUnit();
  // The scale through the host's road for it, a state whose editor size record carries it.
  void SetScale(float scale);

  EditorHostView& View() { return mView; }

private:
  void Close();

  HostInstance& mInstance;
  EditorHostView mView;
  AAX_IEffectGUI* mGui = nullptr;
};

// Applies the events (in editor units) through the view's input, waking the editor after each.
// Throws HostError when the editor takes no input.
void ApplyEvents(OpenEditor& editor, const std::vector<EditorMouseEvent>& events);
