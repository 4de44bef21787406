// The finished downloads as offline sources, and the downloads card of the settings with its
// cancel and delete actions.
#pragma once

#include "adapters/download_store.hpp"
#include "application/downloads_state.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/downloads.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::downloads {

// The card shows this many downloads, newest first.
inline constexpr std::size_t kCardRows = 15;

// Ready with the title's (or the episode's) finished downloads whose files are there, newest
// first; Empty otherwise, also when anything fails.
Task<ServiceOutcome<std::vector<SourceEntry>>> offline_sources(std::shared_ptr<DownloadsState> state,
                                                               IdentityState identity, MediaRef title,
                                                               std::optional<EpisodeRef> episode);

// A finished row as the offline source the play menu lists: its name and "Downloaded · Plays
// offline", played by its reference (never by its path, which the row does not show).
SourceEntry offline_source(const AccountId& account, const DownloadRow& row);

// The title's finished downloads whose files are there, one per episode (the newest row of each),
// in season and episode order; Empty otherwise, also when anything fails.
Task<ServiceOutcome<std::vector<FinishedDownload>>> finished_downloads(std::shared_ptr<DownloadsState> state,
                                                                      IdentityState identity, MediaId title);

// The card; never fails (a storage failure shows it as empty).
Task<ServiceResult<ConnectionCard>> downloads_card(std::shared_ptr<DownloadsState> state, IdentityState identity);

// "cancel:<id>" or "delete:<id>"; answers the notice text.
Task<ServiceResult<std::string>> downloads_action(std::shared_ptr<DownloadsState> state, IdentityState identity,
                                                  std::string action_id);

// A byte count as the card shows it: "640 KB" under a megabyte, "12 MB", or "2.9 GB" from
// 1024 MiB on.
std::string size_text(std::uint64_t bytes);

// The names the card lists the rows by, in their order (newest first): each row's title, numbered
// " (2)", " (3)", ... from the second oldest row of the same title on, so that rows of one title
// from different sources read apart, and so do their buttons.
std::vector<std::string> card_titles(const std::vector<DownloadRow>& rows);

// A finished row's "Open <title>" (by the name the card lists it under), which opens its title's
// page (on its episode), where it plays offline; none for a row not finished or whose title or
// episode the table does not hold in its own forms.
std::optional<CardAction> open_action(const DownloadRow& row, std::string_view shown_title);

// The card's line for a row and its action, when it has one. A download whose cancel was asked
// reads so at once (the worker stops it after its next chunk) and offers nothing more to press.
std::pair<std::string, std::optional<CardAction>> card_entry(const DownloadRow& row,
                                                             const std::optional<TransferProgress>& progress,
                                                             bool cancelling = false);

} // namespace nortavine::downloads
