// The editor command of a host built without the editor's graphics layer (the Windows build).
#include "host/EditorCommand.h"

#include "host/HostError.h"

int RunEditorCommand(int, char**)
{
  throw HostError("this build has no editor");
}
