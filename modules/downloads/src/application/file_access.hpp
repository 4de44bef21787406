// A finished download played: its reference (download://<account>/<id>) answered with the real
// path of the file, once the module has made sure the file is its own. The player opens local
// files from nowhere else.
#pragma once

#include "application/downloads_state.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace nortavine::downloads {

enum class FileRefusal : std::uint8_t {
    Missing, // nothing is there (removed by hand, or its folder is gone)
    NotOurs, // something is there, but not a file of this module's folder
};

// The real path of the file a finished download's row names, when it is the module's own: the
// row's path is absolute, holds no "." or "..", lies inside the account's downloads folder by
// its components, is no symbolic link, and with every link on the way resolved still lies inside
// the folder (itself resolved, so a data folder that was moved behind a link still serves) and
// is a regular file. It is the one rule for "the download's file is there": the play menu offers
// a finished row, the offline page lists it and a second Download of its source is refused only
// when it holds, just as its reference plays only then. Looks at the disk: run it on the
// blocking pool.
std::expected<std::string, FileRefusal> own_download_file(const std::filesystem::path& folder,
                                                          std::string_view row_path);

// AddressAccessDownloads@1: the path to open for a download's reference, for the signed-in
// account that owns it and only while its download is finished and its file its own.
Task<ServiceResult<std::string>> resolve_download(std::shared_ptr<DownloadsState> state, IdentityState identity,
                                                  std::string reference);

} // namespace nortavine::downloads
