#pragma once
// The mouse events of `tulvo-host editor --events`, in editor units.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct EditorMouseEvent
{
  enum class Kind
  {
    Press,   // (x, y): where the pointer goes down
    Drag,    // (x, y): how far the held pointer moves
    Release, // at the pointer's position
  };
  Kind kind = Kind::Press;
  float x = 0.f;
  float y = 0.f;
  bool shift = false;
  bool ctrl = false;
};

// Parses events separated by ';': "press X,Y", "drag DX,DY", "release", the first two optionally
// followed by "shift" and/or "ctrl" (keys given with a press stay held until its release). A drag or
// release needs a held pointer and a press a free one.
// Returns nothing and describes the first fault in `error` when the text is not such a list.
std::optional<std::vector<EditorMouseEvent>> ParseEditorEvents(std::string_view text, std::string& error);
