// Starting a download and the one worker that fetches the queued downloads, one at a time,
// streaming each into its temporary file and renaming it into place when complete.
#pragma once

#include "application/downloads_state.hpp"
#include "nortavine/contracts/media.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine::downloads {

// Checks the request, stores the row as queued under a file name of its own, wakes the
// worker, and answers with the confirmation text. `source` is the source's key (source_key):
// a row of the title and episode with the same non-empty key is the same source, whatever its
// address.
Task<ServiceResult<std::string>> start_download(std::shared_ptr<DownloadsState> state, IdentityState identity,
                                                MediaRef title, std::optional<EpisodeRef> episode, std::string url,
                                                std::string source = {});

// Serves the queued rows of every waiting database in id order until none is left. Started
// only by whoever set `worker_running`.
Task<void> run_download_worker(std::shared_ptr<DownloadsState> state);

} // namespace nortavine::downloads
