// Zimrona: a Hebrew letter-completion game for pupils. The program takes no arguments.
#include "platform/terminal_console.h"
#include "shell/program.h"

int main() {
  return RunOnTerminal(RunZimrona);
}
