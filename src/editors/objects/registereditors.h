#pragma once
// Registers the schema object editors with the object list (open and
// script output by object type code).
namespace kx::objeditors {
void RegisterEditors();
}
