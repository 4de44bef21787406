/*
 * Creates a folder and its missing parents with mode 0700: it walks up to the nearest existing
 * folder, then makes the missing ones from the top down, leaving the modes of folders already
 * there alone.
 */
#include "nortavine/storage/folders.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace nortavine {

std::expected<void, std::error_code> create_private_folders(const std::filesystem::path& folder) {
    constexpr mode_t kPrivateFolderMode = 0700;
    const auto failed = [](int error) { return std::unexpected(std::error_code(error, std::generic_category())); };
    std::vector<std::filesystem::path> missing;
    // For /a/b/c with only /a present, this collects /a/b/c, then /a/b; a relative path ends at an
    // empty parent.
    for (auto at = folder; !at.empty(); at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return failed(ENOTDIR);
            break;
        }
        missing.push_back(at);
        // The root is its own parent, so the walk would never end.
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), kPrivateFolderMode) != 0) {
            const int error = errno;
            struct stat info {};
            if (error == EEXIST && ::stat(it->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue; // made meanwhile
            return failed(error);
        }
        // The umask may have taken away more than group and others.
        ::chmod(it->c_str(), kPrivateFolderMode);
    }
    return {};
}

} // namespace nortavine
