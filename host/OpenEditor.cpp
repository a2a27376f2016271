/*
 * Opens the module's editor object in the host's EditorHostView, drives its timers and turns the
 * host's mouse events from editor units into window pixels. Each wake-up also answers the
 * instance's pending set-value requests, so changes the editor raises reach the instance before
 * the next step. Reading and setting the scale go through the instance's state chunk, whose first
 * 12 bytes hold the editor's size record.
 */
#include "host/OpenEditor.h"

#include <cstring>
#include <thread>

#include "host/HostError.h"

namespace
{
using Clock = std::chrono::steady_clock;

// A picture is taken once the editor has drawn nothing new for this long (its fades are over), at
// the latest after kSettleLimit.
constexpr auto kSettledAfter = std::chrono::milliseconds(120);
constexpr auto kSettleLimit = std::chrono::seconds(3);
// Offsets in the state chunk's editor size record.
constexpr size_t kStateWidthOffset = 0;
// The record holds an int32 width at offset 0 and a float scale at offset 8; a state shorter than
// 12 bytes carries no record.
constexpr size_t kStateScaleOffset = 8;
constexpr size_t kStateEditorRecordBytes = 12;
} // namespace

uint32_t ModifierBits(bool shift, bool ctrl)
{
  return (shift ? kAAX_ViewModifier_Shift : 0u) | (ctrl ? kAAX_ViewModifier_Ctrl : 0u);
}

OpenEditor::OpenEditor(const HostCollection& description, HostInstance& instance) : mInstance(instance)
{
  const auto create = description.mCreateCallbacks.find(kAAX_ProcPtrID_Create_EffectGUI);
  if (create == description.mCreateCallbacks.end())
    throw HostError("the module registered no editor creation procedure");
  mGui = static_cast<AAX_IEffectGUI*>(create->second());
  if (mGui == nullptr) throw HostError("the module's editor creation procedure made no editor");
  AAX_ViewContainer container{nullptr, &mView};
  // A constructor that throws runs no destructor, so Close uninitialises and releases the editor
  // object here before the throw.
  if (mGui->Initialize(instance.Effect()) != AAX_SUCCESS || mGui->SetViewContainer(&container) != AAX_SUCCESS)
  {
    Close();
    throw HostError("the module's editor did not open in the host's view");
  }
}

OpenEditor::~OpenEditor()
{
  Close();
}

void OpenEditor::Wake()
{
  mGui->TimerWakeup();
  mInstance.AnswerRequests();
}

void OpenEditor::Settle()
{
  const Clock::time_point start = Clock::now();
  uint64_t frames = mView.FrameCount();
  Clock::time_point lastFrame = start;
  for (;;)
  {
    Wake();
    const Clock::time_point now = Clock::now();
    if (mView.FrameCount() != frames)
    {
      frames = mView.FrameCount();
      lastFrame = now;
    }
    // An editor that never draws a frame is waited on for the full 3 seconds. Example: with the
    // last new frame at 500 ms, the loop returns at the first wake-up at or after 620 ms.
    if ((frames > 0 && now - lastFrame >= kSettledAfter) || now - start >= kSettleLimit) return;
    std::this_thread::sleep_for(kEditorWakeupPeriod);
  }
}

void OpenEditor::ViewSizePx(int32_t& widthPx, int32_t& heightPx)
{
  widthPx = 0;
  heightPx = 0;
  mGui->GetViewSize(&widthPx, &heightPx);
}

float OpenEditor::PixelsPerUnit()
{
  int32_t widthPx = 0, heightPx = 0;
  ViewSizePx(widthPx, heightPx);
  const std::vector<uint8_t> state = mInstance.SaveState();
  int32_t widthUnits = 0;
  if (state.size() >= kStateEditorRecordBytes)
    std::memcpy(&widthUnits, state.data() + kStateWidthOffset, sizeof widthUnits);
  // Example: a view 1200 pixels wide with a width record of 600 units gives 2.0; a missing record
  // or a zero size gives 1.
  return widthUnits > 0 && widthPx > 0 ? float(widthPx) / float(widthUnits) : 1.f;
}

void OpenEditor::SetScale(float scale)
{
  std::vector<uint8_t> state = mInstance.SaveState();
  if (state.size() < kStateEditorRecordBytes) throw HostError("the instance's state holds no editor size");
  std::memcpy(state.data() + kStateScaleOffset, &scale, sizeof scale);
  mInstance.RestoreState(state, "--scale");
}

void OpenEditor::Close()
{
  // A null object means Close already ran, so the destructor after a failed open does nothing
  // more.
  if (mGui == nullptr) return;
  mGui->SetViewContainer(nullptr);
  mGui->Uninitialize();
  mGui->Release();
  mGui = nullptr;
}

void ApplyEvents(OpenEditor& editor, const std::vector<EditorMouseEvent>& events)
{
  float x = 0.f, y = 0.f; // the pointer, in window pixels
  uint32_t pressMods = 0; // keys given with the press stay held until the release
  for (const EditorMouseEvent& event : events)
  {
    AAX_IViewInput* input = editor.View().Input();
    if (input == nullptr) throw HostError("the editor takes no input from the host's view");
    // Read again for every event because the wake-up after the previous event may have resized the
    // view.
    const float s = editor.PixelsPerUnit();
    const uint32_t mods = ModifierBits(event.shift, event.ctrl);
    switch (event.kind)
    {
    case EditorMouseEvent::Kind::Press:
      x = event.x * s;
      y = event.y * s;
      pressMods = mods;
      input->OnMouseDown(x, y, mods);
      break;
    case EditorMouseEvent::Kind::Drag:
      // Drag coordinates are offsets from the previous position. Example: a press at (10, 20) with
      // 2 pixels per unit puts the pointer at (20, 40); a drag of (3, -1) moves it to (26, 38)
      // with a delta of (6, -2).
      x += event.x * s;
      y += event.y * s;
      input->OnMouseDrag(x, y, event.x * s, event.y * s, pressMods | mods);
      break;
    case EditorMouseEvent::Kind::Release:
      input->OnMouseUp(x, y, pressMods);
      pressMods = 0;
      break;
    }
    editor.Wake();
  }
}
