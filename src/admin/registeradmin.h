#pragma once

namespace kx::admin {

// The user, role, profile and rollback segment editors for their object
// codes, and the object list's grant action.
void RegisterAdminEditors();

}  // namespace kx::admin
