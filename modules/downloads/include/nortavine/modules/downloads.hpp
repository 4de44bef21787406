// The downloads module: streams saved to disk for the signed-in account (Downloads@1), the
// finished files offered as offline sources (SourceProviderDownloads@1), and the list with
// its cancel and delete actions on the settings card (ConnectionDownloads@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace nortavine {

struct DownloadsOptions {
    // Connecting to the server may take this long.
    std::chrono::milliseconds connect_timeout{15'000};
    // A download that receives nothing for this long fails, so the queue behind it goes on.
    std::chrono::milliseconds stall_limit{60'000};
    // Told on the worker's thread after each download has ended and its row was written, with
    // the download's id and its final status ("done" or "failed").
    std::function<void(std::int64_t id, std::string_view status)> on_download_ended;
};

std::unique_ptr<Module> new_downloads_module(DownloadsOptions options = {});

} // namespace nortavine
