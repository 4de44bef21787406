// What a module is given to find its database files.
#pragma once

#include <filesystem>
#include <string>

namespace nortavine {

struct StorageLocation {
    std::filesystem::path data_folder;
    std::string module_id;
};

} // namespace nortavine
