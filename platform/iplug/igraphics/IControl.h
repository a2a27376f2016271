// Stand-in for the framework's editor controls: the control base, which holds a rectangle, a
// normalised value bound to at most one parameter, and a click action.
#pragma once

#include "platform/iplug/igraphics/IGraphicsStructs.h"

#include <functional>
#include <string>

namespace iplug
{
class IParam;
}

namespace iplug::igraphics
{
class IGraphics;
class IGEditorDelegate;
class CairoCanvas;
class IControl;

// No tag, and no parameter.
constexpr int kNoTag = -1;
constexpr int kNoParameter = -1;

// Drag and bubble directions.
enum class EDirection
{
  Vertical = 0,
  Horizontal = 1
};

// Mouse buttons and modifier keys held during an event: left, right, Shift, Ctrl, Alt.
struct IMouseMod
{
  bool L = true;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;
};

// What a control runs after each change of its value made in the editor.
using IActionFunction = std::function<void(IControl*)>;

// Every control lives on the editor's thread and belongs to the graphics context it was added to.
// Coordinates are editor units of the unscaled editor.
class IControl
{
public:
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter);
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void Draw(CairoCanvas& canvas) = 0;
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  // Called once, when the control is attached to a context.
  virtual void OnInit();
  virtual bool IsHit(float x, float y) const { return !mIgnoreMouse && mRECT.Contains(x, y); }

  const IRECT& GetRECT() const { return mRECT; }
  int GetParamIdx() const { return mParamIdx; }
  // The parameter bound to the control's value, or null (no parameter, or not attached yet).
  const IParam* GetParam() const;
  int GetTag() const { return mTag; }
  const std::string& GetGroup() const { return mGroup; }
  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const { return mDelegate; }

  // Normalised 0 to 1.
  double GetValue() const { return mValue; }
  // Shows a value without passing it on and without the click action (values from the delegate).
  void SetValueFromDelegate(double normalizedValue);
  // A change made in the editor: the value is shown, passed to the delegate (the host and the
  // parameter-change hook), then the click action runs.
  void SetValueFromUserInput(double normalizedValue);

  // Keeps a copy of the action; returns the control.
  IControl* SetClickAction(IActionFunction action);
  const IActionFunction& GetClickAction() const { return mClickAction; }

  bool GetMouseIsOver() const { return mMouseIsOver; }
  void SetMouseIsOver(bool over) { mMouseIsOver = over; }
  void SetDirty();

protected:
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }

private:
  friend class IGraphics;
  void Attach(IGraphics& graphics, IGEditorDelegate& delegate, int tag, const char* group);

  IRECT mRECT;
  int mParamIdx;
  int mTag = kNoTag;
  std::string mGroup;
  double mValue = 0.0;
  bool mMouseIsOver = false;
  bool mIgnoreMouse = false;
  IActionFunction mClickAction;
  IGraphics* mGraphics = nullptr;
  IGEditorDelegate* mDelegate = nullptr;
};
} // namespace iplug::igraphics
