/*
 * Runs the editor command. ParseOptions checks the argument combinations. Then a stereo instance
 * is made at 48 kHz, given any --set values, and opened in an editor. The editor either plays
 * parsed mouse events and writes its last frame as a PNG staged beside the output path, or, off
 * Windows, is shown in an X11 window that forwards mouse input until it closes, a signal arrives
 * or the time runs out. Parameter values print after the editor closes.
 */
#include "host/EditorCommand.h"

#if defined(_WIN32)
#include "platform/iplug/igraphics/PngEncoding.h"
#else
#include <cairo.h>
#include <signal.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/EditorEvents.h"
#include "host/EditorHostView.h"
#include "host/HostError.h"
#include "host/HostInstance.h"
#include "host/HostModule.h"
#include "host/OpenEditor.h"
#include "host/OutputFile.h"
#include "host/ParamSettings.h"
#if !defined(_WIN32)
#include "host/X11EditorWindow.h"
#endif
#include "platform/aax/AAX_IEffectGUI.h"

namespace
{
using Clock = std::chrono::steady_clock;

// The editor's scale range.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 2.0;
#if !defined(_WIN32)
// Written only by the signal handler and polled by the window loop, hence volatile sig_atomic_t.
volatile sig_atomic_t gStopRequested = 0;

void RequestStop(int)
{
  gStopRequested = 1;
}
#endif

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
    // Every option but --window takes a value, so an unknown option as the last argument is
    // reported as lacking its value.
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
      // Repeated --events lists are appended in order and play as one.
      options.mEvents.insert(options.mEvents.end(), events->begin(), events->end());
    }
    else
      throw HostError("editor: unknown option \"" + option + "\"");
  }
  // True exactly when both or neither of --window and --out were given.
  if (options.mWindow == !options.mOutPath.empty())
    throw HostError("editor: give either --out FILE.png or --window");
  if (options.mSeconds && !options.mWindow) throw HostError("--seconds: only with --window");
  if (options.mWindow && !options.mEvents.empty()) throw HostError("--events: only with --out");
  if (!options.mWindow) OutputTarget(options.mOutPath);
  return options;
}

#if defined(_WIN32)
// The view's last frame staged beside the path, renamed over it when complete. cairo's PNG writer
// needs libpng, which the Windows build lacks: the same pixels through stb.
void WritePicture(const EditorHostView& view, const std::string& path)
{
  if (view.Pixels().empty()) throw HostError("the editor showed nothing to write to " + path);
  const std::vector<unsigned char> png = iplug::igraphics::EncodePremultipliedPng(
      view.Pixels().data(), view.WidthPx(), view.HeightPx(), view.StrideBytes());
  if (png.empty()) throw HostError(path + ": cannot write the picture (it cannot be encoded)");
  StagedFile staged(path);
  staged.Write(png.data(), png.size());
  CommitAll({&staged});
}

// This build opens no window.
void ShowWindow(OpenEditor&, std::optional<double>)
{
  throw HostError("--window: this build opens no window");
}
#else
// The staged picture and the first failure of a write to it, with its reason.
struct PictureSink
{
  StagedFile& mFile;
  std::optional<HostError> mError;
};

// Cairo's C code calls this, so a HostError is caught here, its reason kept in the sink and a
// write-error status returned.
cairo_status_t WriteToStagedFile(void* closure, const unsigned char* data, unsigned int length)
{
  auto* sink = static_cast<PictureSink*>(closure);
  try
  {
    sink->mFile.Write(data, length);
    return CAIRO_STATUS_SUCCESS;
  }
  catch (const HostError& error)
  {
    sink->mError = error;
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

// Writes the view's last frame staged beside the path, renamed over it when complete, so that a
// failure leaves no partial picture.
void WritePicture(const EditorHostView& view, const std::string& path)
{
  if (view.Pixels().empty()) throw HostError("the editor showed nothing to write to " + path);
  // Copied because cairo_image_surface_create_for_data takes a non-const pointer, and the view's
  // pixels are const here.
  std::vector<uint8_t> pixels = view.Pixels();
  StagedFile staged(path);
  PictureSink sink{staged, std::nullopt};
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels.data(), CAIRO_FORMAT_ARGB32, view.WidthPx(), view.HeightPx(), view.StrideBytes());
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WriteToStagedFile, &sink);
  // The surface only borrows the pixels, so it is destroyed while the copy still lives.
  cairo_surface_destroy(surface);
  if (sink.mError) throw *sink.mError;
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
    // The input is looked up on every event, and events are dropped while the view has none.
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
  // SIGINT and SIGTERM only set the flag, so the loop ends normally and the editor closes through
  // its destructor.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // Without --seconds the deadline is the clock's maximum, so only the window or a signal ends the
  // loop.
  const Clock::time_point end = seconds ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                             std::chrono::duration<double>(*seconds))
                                        : Clock::time_point::max();
  uint64_t shown = 0;
  // The window id is printed and flushed first, so a process reading stdout can find the window at
  // once.
  std::printf("window: 0x%lx\n", window.WindowId());
  std::fflush(stdout);
  while (!gStopRequested && Clock::now() < end)
  {
    editor.Wake();
    // Presents only when the editor drew a new frame or the window was exposed, so an idle editor
    // costs no copies.
    if (view.FrameCount() != shown || window.TakeExposed())
    {
      shown = view.FrameCount();
      window.Present(view.Pixels().data(), view.WidthPx(), view.HeightPx(), view.StrideBytes());
    }
    // Handles events for at most one wake-up period before the editor is woken again.
    if (!window.HandleEventsUntil(Clock::now() + kEditorWakeupPeriod)) break;
  }
}
#endif

void PrintValues(const HostInstance& instance)
{
  for (const HostParameter& parameter : instance.Parameters())
  {
    // The plain value is derived from the normalised one, with the instance's display text beside
    // it.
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
  // Only a two-channel component is used, whatever else the module offers.
  const HostComponent* component = module.Description().ComponentForChannels(2);
  if (component == nullptr) throw HostError("the module has no stereo component");
  HostInstance instance(module.Description(), *component, 48000.0);
  for (const ParamSetting& setting : options.mSettings)
  {
    // Settings are resolved against this instance and applied before the editor opens, so its
    // first frame shows them.
    const ResolvedParamSetting resolved = ResolveParamSetting(setting, instance);
    instance.SetNormalized(resolved.mParameterId, resolved.mNormalized);
  }
  {
    // The braces close the editor before PrintValues, so values changed by clicks or events are
    // read after it is gone.
    OpenEditor editor(module.Description(), instance);
    if (options.mScale) editor.SetScale(float(*options.mScale));
    editor.Settle();
    if (options.mWindow)
      ShowWindow(editor, options.mSeconds);
    else
    {
      ApplyEvents(editor, options.mEvents);
      // Settled after the events so that their redraws reach the frame that is written.
      editor.Settle();
      WritePicture(editor.View(), options.mOutPath);
    }
  }
  PrintValues(instance);
  return 0;
}
