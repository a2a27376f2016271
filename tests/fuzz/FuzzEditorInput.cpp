// The editor's event string and input: the host's event parser with its events applied to the open
// editor, or raw mouse calls of any coordinates and keys; the parameters and the editor's size stay
// within bounds.
#include <cmath>
#include <memory>
#include <string_view>

#include "tests/fuzz/FuzzHost.h"

namespace
{
// Raw calls per input at most, as each wakes the editor.
constexpr int kMaxCalls = 64;

// One instance with its editor open for the whole run; each input starts from the first state.
struct Session
{
  HostInstance mInstance{fuzz::Module().Description(), fuzz::Component(2), 48000.0};
  OpenEditor mEditor{fuzz::Module().Description(), mInstance};
  std::vector<uint8_t> mStart = mInstance.SaveState();
};

Session& TheSession()
{
  static const std::unique_ptr<Session> session = std::make_unique<Session>();
  return *session;
}

void CheckEditor(Session& session)
{
  fuzz::CheckOpenEditor(session.mEditor, session.mInstance);
  fuzz::CheckParameters(session.mInstance);
  fuzz::CheckState(session.mInstance, session.mInstance.SaveState());
}

void ApplyRawCalls(Session& session, fuzz::Input& input)
{
  for (int call = 0; call < kMaxCalls && !input.Empty(); ++call)
  {
    AAX_IViewInput* view = session.mEditor.View().Input();
    if (view == nullptr) fuzz::Fail("the open editor takes no input");
    const uint8_t kind = input.Take<uint8_t>();
    const float x = input.Take<float>();
    const float y = input.Take<float>();
    const uint32_t mods = input.Take<uint8_t>();
    switch (kind % 5)
    {
    case 0:
      view->OnMouseDown(x, y, mods);
      break;
    case 1:
      view->OnMouseDrag(x, y, input.Take<float>(), input.Take<float>(), mods);
      break;
    case 2:
      view->OnMouseUp(x, y, mods);
      break;
    case 3:
      view->OnMouseOver(x, y, mods);
      break;
    default:
      view->OnMouseOut();
      break;
    }
    session.mEditor.Wake();
    CheckEditor(session);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Session& session = TheSession();
  session.mInstance.RestoreState(session.mStart, "the first state");
  session.mEditor.Wake();
  fuzz::Input input(data, size);
  if (input.Take<uint8_t>() & 1)
    ApplyRawCalls(session, input);
  else
  {
    const std::vector<uint8_t> rest = input.Rest();
    std::string error;
    const std::optional<std::vector<EditorMouseEvent>> events =
        ParseEditorEvents(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), error);
    if (!events)
    {
      if (error.empty()) fuzz::Fail("the event parser refused the text without saying why");
      return 0;
    }
    for (const EditorMouseEvent& event : *events)
      if (!std::isfinite(event.x) || !std::isfinite(event.y))
        fuzz::Fail("an event with a coordinate that is not finite");
    ApplyEvents(session.mEditor, *events);
    CheckEditor(session);
  }
  // A press left held ends here, as the pointer leaves.
  if (AAX_IViewInput* view = session.mEditor.View().Input()) view->OnMouseUp(0.f, 0.f, 0);
  session.mEditor.Wake();
  CheckEditor(session);
  return 0;
}
