#pragma once
// The storage frame's external-table page: the external-table frame of this
// folder, registered with the storage frame at start-up.
namespace kx::tables {

void RegisterStorageExternalPage();

}  // namespace kx::tables
