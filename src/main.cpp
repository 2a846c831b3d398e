// Program entry.
#include "app/entry.h"

int main(int argc, char** argv) { return kx::RunProgram(argc, argv); }
