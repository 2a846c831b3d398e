#pragma once

namespace kx {
// Sets up the application, creates the main window and runs the event loop.
int RunProgram(int argc, char** argv);
}  // namespace kx
