// Program entry.
#include "app/entry.h"
#include "sqlexec/registerwindows.h"

int main(int argc, char** argv) {
  kx::sqlexec::RegisterWindows();
  return kx::RunProgram(argc, argv);
}
