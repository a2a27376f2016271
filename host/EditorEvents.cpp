/*
 * Turns the text of `--events` into a checked list of mouse events. The text is cut at each ';',
 * and each piece is trimmed and split into words. The first word chooses the kind, and a held/free
 * state carried across pieces rejects a drag or release without a press, and a press while one is
 * held.
 */
#include "host/EditorEvents.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace
{
// Only space, tab, newline and carriage return count as blanks here, unlike std::isspace.
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

// Runs of blanks of any length separate words, so "press  1,2" and "press 1,2" give the same two
// words; the words are views into s.
std::vector<std::string_view> SplitWords(std::string_view s)
{
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size())
  {
    while (i < s.size() && IsBlank(s[i]))
      ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i]))
      ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// A finite number, subnormals included (their range error is no fault), and nothing else: no
// white space before it either.
bool ParseFloat(std::string_view s, float& out)
{
  // strtof needs a terminated string, so the view is copied first.
  const std::string text(s);
  // strtof would skip leading white space itself, so it is refused here; end must reach the last
  // character, so "1.5x" fails, and isfinite rejects "inf", "nan" and values that overflow.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool ParsePair(std::string_view s, float& a, float& b)
{
  // Only the first comma splits, so "1,2,3" fails because "2,3" is not one number.
  const size_t comma = s.find(',');
  return comma != std::string_view::npos && ParseFloat(s.substr(0, comma), a) &&
         ParseFloat(s.substr(comma + 1), b);
}
} // namespace

std::optional<std::vector<EditorMouseEvent>> ParseEditorEvents(std::string_view text, std::string& error)
{
  std::vector<EditorMouseEvent> events;
  bool held = false;
  size_t pos = 0;
  // Using <= also handles the piece after the last ';', or the whole text when there is none;
  // empty text or ";;" gives an empty list, not an error.
  while (pos <= text.size())
  {
    size_t end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (item.empty()) continue;

    const std::vector<std::string_view> words = SplitWords(item);
    std::string quoted(1, '\'');
    quoted.append(item).push_back('\'');
    EditorMouseEvent event;
    // Words from this index on may only be modifiers: after the X,Y for a press or drag, right
    // after the word for a release.
    size_t modifiersFrom = 2;
    if (words[0] == "press" || words[0] == "drag")
    {
      event.kind = words[0] == "press" ? EditorMouseEvent::Kind::Press : EditorMouseEvent::Kind::Drag;
      if (words.size() < 2 || !ParsePair(words[1], event.x, event.y))
      {
        error = "event " + quoted + " needs two numbers X,Y";
        return std::nullopt;
      }
    }
    else if (words[0] == "release")
    {
      event.kind = EditorMouseEvent::Kind::Release;
      modifiersFrom = 1;
    }
    else
    {
      error = "unknown event " + quoted + " (events are press X,Y; drag DX,DY; release)";
      return std::nullopt;
    }

    // Repeated modifiers are accepted; a release takes none, so "release shift" fails.
    for (size_t i = modifiersFrom; i < words.size(); ++i)
    {
      if (event.kind != EditorMouseEvent::Kind::Release && words[i] == "shift")
        event.shift = true;
      else if (event.kind != EditorMouseEvent::Kind::Release && words[i] == "ctrl")
        event.ctrl = true;
      else
      {
        error = "unexpected '" + std::string(words[i]) + "' in event " + quoted;
        return std::nullopt;
      }
    }

    const bool needsHeld = event.kind != EditorMouseEvent::Kind::Press;
    if (needsHeld != held)
    {
      error = "event " + quoted + (needsHeld ? " without a press before it" : " while the pointer is held");
      return std::nullopt;
    }
    // A press turns free into held and a release turns held into free, while a drag keeps the
    // state: "press 1,2; drag 3,0; release" passes, but "press 1,2; press 3,4" fails at the second
    // press.
    if (event.kind != EditorMouseEvent::Kind::Drag) held = !held;
    events.push_back(event);
  }
  return events;
}
