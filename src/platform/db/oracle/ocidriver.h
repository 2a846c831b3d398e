#pragma once
// The `oracle` driver: the data-access layer over the Oracle client library.
#include "platform/db/driver.h"
#include <memory>

namespace kx::db::oci {

// A driver over the client library the loader finds (see ociclient.h).
std::shared_ptr<drv::Driver> makeDriver();

}  // namespace kx::db::oci
