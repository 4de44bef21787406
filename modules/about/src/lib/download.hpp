// The download of one update package into the updates folder: through a temporary file that
// is renamed into place when the body is complete, following redirects only within the update
// site. Blocking: runs on the blocking pool.
#pragma once

#include "lib/state.hpp"

#include "nortavine/network/errors.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace nortavine::about {

struct PackageDownload {
    std::string url; // on the update site, checked when the release was remembered
    std::filesystem::path package;
    std::filesystem::path temporary;
    std::uint64_t size = 0; // the release's; more bytes than this stop the download
    std::chrono::steady_clock::time_point deadline;
};

struct DownloadFailure {
    enum class Kind : std::uint8_t {
        TimedOut,   // the deadline passed
        OffSite,    // a redirect led away from the update site
        Network,    // `error` says what: the transfer, an error status, the file, or "cancelled"
    };
    Kind kind = Kind::Network;
    NetworkError error;
};

// Downloads `download.url` to `download.package`. Sets the status text to the percentage
// received after each chunk. Stops with "cancelled" once more bytes than the release's size
// (or 1 GiB) arrived or the module stops. On every failure the temporary file is gone.
std::expected<void, DownloadFailure> download_package(const PackageDownload& download, AboutState& state);

// Removes the packages and partial downloads an earlier installation left in the folder.
void remove_old_packages(const std::filesystem::path& folder);

} // namespace nortavine::about
