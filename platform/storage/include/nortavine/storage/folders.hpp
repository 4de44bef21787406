// Private folders, on their own so that code which only needs to create the data folder (the
// application's start-up check) does not pull in the rest of storage.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace nortavine {

// Creates `folder` and every missing folder above it, each 0700 whatever the umask; folders that
// exist are left as they are. The error is the system's own, ENOTDIR when a file stands where a
// folder should be.
std::expected<void, std::error_code> create_private_folders(const std::filesystem::path& folder);

} // namespace nortavine
