// The check of a downloaded package against the release the feed described: its size, then its
// SHA-256. Blocking: runs on the blocking pool.
#pragma once

#include "release/feed.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::about {

inline constexpr std::string_view kPackageUnopenable = "The downloaded update could not be opened.";
inline constexpr std::string_view kPackageSizeUnknown = "The update size could not be checked.";
inline constexpr std::string_view kPackageIncomplete = "The update download is incomplete. Press Install to try again.";
inline constexpr std::string_view kPackageUnreadable = "The downloaded update could not be read.";
inline constexpr std::string_view kPackageCorrupt = "The update failed its integrity check. It will not be installed.";

// None when the file has the release's size and digest; else the sentence for the user.
std::optional<std::string> verify_update_file(const std::filesystem::path& package, const UpdateRelease& release);

// The SHA-256 of the file as 64 lower-case hexadecimal digits, read in 64 KiB blocks; none when
// it cannot be read.
std::optional<std::string> file_sha256(const std::filesystem::path& file);

} // namespace nortavine::about
