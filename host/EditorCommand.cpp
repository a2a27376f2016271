#include "host/EditorCommand.h"

#include <cstdio>

int RunEditorCommand(int, char**)
{
  std::fprintf(stderr, "tulvo-host: the editor command is not built\n");
  return 2;
}
