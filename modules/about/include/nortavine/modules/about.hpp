// The about module: the About card of the settings page (ConnectionZAbout@1), with the app's
// version, the update status and the privacy note, and Updates@1: the check of the update site
// for a newer release and its installation through the desktop's package installer.
#pragma once

#include "nortavine/host/module.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace nortavine {

// Hands a verified package to whatever installs packages on this desktop. The installer asks
// the household before it installs anything; the app never installs a package itself and never
// asks for elevated rights. Called on the blocking pool; may block briefly.
class PackageInstaller {
public:
    virtual ~PackageInstaller() = default;
    // Success once the package installer was started with the package; otherwise why not (for
    // the log).
    virtual std::expected<void, std::string> open_package(const std::filesystem::path& package) = 0;
};

// The desktop's own: `xdg-open` on the package file, started without a shell.
std::shared_ptr<PackageInstaller> desktop_package_installer();

struct AboutOptions {
    // The update site (scheme and host, optionally a port): the feed is read from it and every
    // download must come from it. Not given: the environment variable NORTAVINE_UPDATE_URL when
    // set and not empty, else the public site https://nortavine.app.
    std::optional<std::string> update_url;
    // Null: desktop_package_installer().
    std::shared_ptr<PackageInstaller> installer;
    // Bounds of an installation, for tests; none keeps the product's (a 900-second download
    // with a 15-second connect bound, playback looked at every 2 seconds).
    std::optional<std::chrono::milliseconds> download_limit;
    std::optional<std::chrono::milliseconds> playback_retest;
};

std::unique_ptr<Module> new_about_module(AboutOptions options = {});

} // namespace nortavine
