#include "host/EditorCommand.h"

#include <cairo.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/EditorEvents.h"
#include "host/EditorHostView.h"
#include "host/HostError.h"
#include "host/HostInstance.h"
#include "host/HostModule.h"
#include "host/OutputFile.h"
#include "host/ParamSettings.h"
#include "host/X11EditorWindow.h"
#include "platform/aax/AAX_IEffectGUI.h"

namespace
{
using Clock = std::chrono::steady_clock;

// The editor's scale range.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 2.0;
// How often the host wakes the editor object's timers.
constexpr auto kWakeupPeriod = std::chrono::milliseconds(4);
// A picture is taken once the editor has drawn nothing new for this long (its
// fades are over), at the latest after kSettleLimit.
constexpr auto kSettledAfter = std::chrono::milliseconds(120);
constexpr auto kSettleLimit = std::chrono::seconds(3);
// Offsets in the state chunk's editor size record.
constexpr size_t kStateWidthOffset = 0;
constexpr size_t kStateScaleOffset = 8;
constexpr size_t kStateEditorRecordBytes = 12;

volatile sig_atomic_t gStopRequested = 0;

void RequestStop(int)
{
  gStopRequested = 1;
}

struct Options
{
  std::string mModulePath;
  std::string mOutPath;
  bool mWindow = false;
  std::optional<double> mSeconds;
  std::optional<double> mScale;
  std::vector<ParamSetting> mSettings;
  std::vector<EditorMouseEvent> mEvents;
};

Options ParseOptions(int argc, char** argv)
{
  Options options;
  for (int i = 0; i < argc; ++i)
  {
    const std::string option = argv[i];
    if (option == "--window")
    {
      options.mWindow = true;
      continue;
    }
    if (i + 1 >= argc) throw HostError("editor: \"" + option + "\" is not an option or lacks its value");
    const std::string value = argv[++i];
    if (option == "--module")
      options.mModulePath = value;
    else if (option == "--out")
      options.mOutPath = value;
    else if (option == "--set")
      options.mSettings.push_back(ParseParamSetting(value, "--set"));
    else if (option == "--scale")
    {
      const double scale = ParseNumber(value, "--scale");
      if (scale < kMinScale || scale > kMaxScale) throw HostError("--scale: " + value + " is outside 0.5..2");
      options.mScale = scale;
    }
    else if (option == "--seconds")
    {
      const double seconds = ParseNumber(value, "--seconds");
      if (seconds <= 0.0) throw HostError("--seconds: " + value + " is not a positive time");
      options.mSeconds = seconds;
    }
    else if (option == "--events")
    {
      std::string error;
      std::optional<std::vector<EditorMouseEvent>> events = ParseEditorEvents(value, error);
      if (!events) throw HostError("--events: " + error);
      options.mEvents.insert(options.mEvents.end(), events->begin(), events->end());
    }
    else
      throw HostError("editor: unknown option \"" + option + "\"");
  }
  if (options.mWindow == !options.mOutPath.empty())
    throw HostError("editor: give either --out FILE.png or --window");
  if (options.mSeconds && !options.mWindow) throw HostError("--seconds: only with --window");
  if (options.mWindow && !options.mEvents.empty()) throw HostError("--events: only with --out");
  if (!options.mWindow) OutputTarget(options.mOutPath);
  return options;
}

uint32_t ModifierBits(bool shift, bool ctrl)
{
  return (shift ? kAAX_ViewModifier_Shift : 0u) | (ctrl ? kAAX_ViewModifier_Ctrl : 0u);
}

// The editor object of the module, attached to a view of the host's for as long
// as it lives.
class OpenEditor
{
public:
  OpenEditor(const HostCollection& description, HostInstance& instance) : mInstance(instance)
  {
    const auto create = description.mCreateCallbacks.find(kAAX_ProcPtrID_Create_EffectGUI);
    if (create == description.mCreateCallbacks.end())
      throw HostError("the module registered no editor creation procedure");
    mGui = static_cast<AAX_IEffectGUI*>(create->second());
    if (mGui == nullptr) throw HostError("the module's editor creation procedure made no editor");
    AAX_ViewContainer container{nullptr, &mView};
    if (mGui->Initialize(instance.Effect()) != AAX_SUCCESS ||
        mGui->SetViewContainer(&container) != AAX_SUCCESS)
    {
      Close();
      throw HostError("the module's editor did not open in the host's view");
    }
  }
  ~OpenEditor() { Close(); }
  OpenEditor(const OpenEditor&) = delete;
  OpenEditor& operator=(const OpenEditor&) = delete;

  // One wake-up of the editor object's timers, then the answers to the
  // instance's requests.
  void Wake()
  {
    mGui->TimerWakeup();
    mInstance.AnswerRequests();
  }
  // Wakes the editor until it has shown a frame and then drawn nothing new for
  // a while.
  void Settle()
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
      if ((frames > 0 && now - lastFrame >= kSettledAfter) || now - start >= kSettleLimit) return;
      std::this_thread::sleep_for(kWakeupPeriod);
    }
  }
  // Window pixels per editor unit, from the view's size and the editor's own
  // size record.
  float PixelsPerUnit()
  {
    int32_t widthPx = 0, heightPx = 0;
    mGui->GetViewSize(&widthPx, &heightPx);
    const std::vector<uint8_t> state = mInstance.SaveState();
    int32_t widthUnits = 0;
    if (state.size() >= kStateEditorRecordBytes)
      std::memcpy(&widthUnits, state.data() + kStateWidthOffset, sizeof widthUnits);
    return widthUnits > 0 && widthPx > 0 ? float(widthPx) / float(widthUnits) : 1.f;
  }
  // The scale through the host's road for it, a state whose editor size record
  // carries it.
  void SetScale(float scale)
  {
    std::vector<uint8_t> state = mInstance.SaveState();
    if (state.size() < kStateEditorRecordBytes) throw HostError("the instance's state holds no editor size");
    std::memcpy(state.data() + kStateScaleOffset, &scale, sizeof scale);
    mInstance.RestoreState(state, "--scale");
  }

  EditorHostView& View() { return mView; }

private:
  void Close()
  {
    if (mGui == nullptr) return;
    mGui->SetViewContainer(nullptr);
    mGui->Uninitialize();
    mGui->Release();
    mGui = nullptr;
  }

  HostInstance& mInstance;
  EditorHostView mView;
  AAX_IEffectGUI* mGui = nullptr;
};

void ApplyEvents(OpenEditor& editor, const std::vector<EditorMouseEvent>& events)
{
  float x = 0.f, y = 0.f; // the pointer, in window pixels
  uint32_t pressMods = 0; // keys given with the press stay held until the release
  for (const EditorMouseEvent& event : events)
  {
    AAX_IViewInput* input = editor.View().Input();
    if (input == nullptr) throw HostError("the editor takes no input from the host's view");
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

cairo_status_t WriteToStagedFile(void* closure, const unsigned char* data, unsigned int length)
{
  try
  {
    static_cast<StagedFile*>(closure)->Write(data, length);
    return CAIRO_STATUS_SUCCESS;
  }
  catch (const HostError&)
  {
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

// Writes the view's last frame staged beside the path, renamed over it when complete, so that a
// failure leaves no partial picture.
void WritePicture(const EditorHostView& view, const std::string& path)
{
  if (view.Pixels().empty()) throw HostError("the editor showed nothing to write to " + path);
  std::vector<uint8_t> pixels = view.Pixels();
  StagedFile staged(path);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels.data(), CAIRO_FORMAT_ARGB32, view.WidthPx(), view.HeightPx(), view.StrideBytes());
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WriteToStagedFile, &staged);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw HostError(path + ": cannot write the picture (" + cairo_status_to_string(status) + ")");
  CommitAll({&staged});
}

// The editor in an X11 window until the window closes, a stop signal arrives or
// the time is up.
void ShowWindow(OpenEditor& editor, std::optional<double> seconds)
{
  EditorHostView& view = editor.View();
  editor.Settle();
  X11EditorWindow window;
  X11EditorWindow::Input input;
  const auto mods = [](X11EditorWindow::Mods m) { return ModifierBits(m.shift, m.ctrl); };
  input.press = [&](float x, float y, X11EditorWindow::Mods m)
  {
    if (AAX_IViewInput* in = view.Input()) in->OnMouseDown(x, y, mods(m));
  };
  input.drag = [&](float x, float y, float dX, float dY, X11EditorWindow::Mods m)
  {
    if (AAX_IViewInput* in = view.Input()) in->OnMouseDrag(x, y, dX, dY, mods(m));
  };
  input.release = [&](float x, float y, X11EditorWindow::Mods m)
  {
    if (AAX_IViewInput* in = view.Input()) in->OnMouseUp(x, y, mods(m));
  };
  input.over = [&](float x, float y, X11EditorWindow::Mods m)
  {
    if (AAX_IViewInput* in = view.Input()) in->OnMouseOver(x, y, mods(m));
  };
  input.out = [&]
  {
    if (AAX_IViewInput* in = view.Input()) in->OnMouseOut();
  };
  std::string error;
  if (!window.Open("Tulvo", view.WidthPx(), view.HeightPx(), std::move(input), error))
    throw HostError("--window: " + error);

  struct sigaction action
  {
  };
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const Clock::time_point end = seconds ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                             std::chrono::duration<double>(*seconds))
                                        : Clock::time_point::max();
  uint64_t shown = 0;
  std::printf("window: 0x%lx\n", window.WindowId());
  std::fflush(stdout);
  while (!gStopRequested && Clock::now() < end)
  {
    editor.Wake();
    if (view.FrameCount() != shown || window.TakeExposed())
    {
      shown = view.FrameCount();
      window.Present(view.Pixels().data(), view.WidthPx(), view.HeightPx(), view.StrideBytes());
    }
    if (!window.HandleEventsUntil(Clock::now() + kWakeupPeriod)) break;
  }
}

void PrintValues(const HostInstance& instance)
{
  for (const HostParameter& parameter : instance.Parameters())
  {
    const double normalized = instance.Normalized(parameter.mId);
    std::printf("%s = %.10g (%s)\n", parameter.mName.c_str(),
                parameter.mMinimum + normalized * (parameter.mMaximum - parameter.mMinimum),
                instance.DisplayText(parameter.mId).c_str());
  }
}
} // namespace

int RunEditorCommand(int argc, char** argv)
{
  const Options options = ParseOptions(argc, argv);
  HostModule module(options.mModulePath.empty() ? HostModule::DefaultPath() : options.mModulePath);
  const HostComponent* component = module.Description().ComponentForChannels(2);
  if (component == nullptr) throw HostError("the module has no stereo component");
  HostInstance instance(module.Description(), *component, 48000.0);
  for (const ParamSetting& setting : options.mSettings)
  {
    const ResolvedParamSetting resolved = ResolveParamSetting(setting, instance);
    instance.SetNormalized(resolved.mParameterId, resolved.mNormalized);
  }
  {
    OpenEditor editor(module.Description(), instance);
    if (options.mScale) editor.SetScale(float(*options.mScale));
    editor.Settle();
    if (options.mWindow)
      ShowWindow(editor, options.mSeconds);
    else
    {
      ApplyEvents(editor, options.mEvents);
      editor.Settle();
      WritePicture(editor.View(), options.mOutPath);
    }
  }
  PrintValues(instance);
  return 0;
}
