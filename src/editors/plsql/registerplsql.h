#pragma once
// Registers the stored-program source editor with the object list (open
// and script output of Java sources, procedures, functions, packages,
// package bodies, types and type bodies).
namespace kx::plsql {
void RegisterEditors();
}
