#pragma once
// Registers the table, index and constraint editors with the object list
// (open and script output by object type code).
namespace kx::tables {
void RegisterEditors();
void RegisterTableEditor();              // tables
void RegisterIndexConstraintEditors();   // indexes and constraints
}
