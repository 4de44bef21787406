// Downloads@1: saving a stream to disk for the signed-in account, so that the title plays
// without a network. The finished files come back as offline sources
// (SourceProviderDownloads@1) and the list is managed on the settings card
// (ConnectionDownloads@1); both use the family shapes of families.hpp.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine {

// The capability name the finished downloads are offered under: a source the sources service
// says this provider offered is the household's own file.
inline constexpr std::string_view kDownloadsSourceProvider = "SourceProviderDownloads";

// A finished download whose file is there, as a page that opens without the network shows it.
struct FinishedDownload {
    std::optional<EpisodeRef> episode; // none for a film
    std::string title;                 // the name it was saved under ("Harbor Lights S01E01")
    friend bool operator==(const FinishedDownload&, const FinishedDownload&) = default;
};

class DownloadsService {
public:
    virtual ~DownloadsService() = default;
    // Queues a download of the stream at `url` for the title, or for one episode of it, and
    // answers at once with a confirmation text for the user; the module names the file and
    // fetches it in the background, one download at a time. `url` is an http or https address
    // or a reference (plex://, jellyfin://, iptv://; see address_access.hpp): only the
    // reference is stored, and the address with its credential is asked for from its module
    // each time the download starts. Fails (not transient, kind Invalid) when nobody is signed
    // in, for live channels and other media of kind Other, and for other addresses.
    // A source already downloaded (its file is there) or on its way is not fetched again: the
    // answer says it is already there.
    virtual Task<ServiceResult<std::string>> start_download(IdentityState identity, MediaRef title,
                                                            std::optional<EpisodeRef> episode, std::string url) = 0;
    // The same for a source of the play menu as the sources service gave it. "Already
    // downloaded or on its way" then also holds for the same stream under a fresh address: an
    // add-on's stream is known by the add-on, its name and its description, since an add-on
    // may sign a new link each time it is asked.
    virtual Task<ServiceResult<std::string>> start_source_download(IdentityState identity, MediaRef title,
                                                                   std::optional<EpisodeRef> episode,
                                                                   SourceEntry source) {
        co_return co_await start_download(std::move(identity), std::move(title), std::move(episode),
                                          std::move(source.url));
    }
    // The title's finished downloads whose files are there, one per film or episode, episodes in
    // season and episode order; Empty when there are none or nobody is signed in.
    virtual Task<ServiceOutcome<std::vector<FinishedDownload>>> finished_downloads(IdentityState identity,
                                                                                  MediaId title) {
        static_cast<void>(identity);
        static_cast<void>(title);
        co_return ServiceOutcome<std::vector<FinishedDownload>>::empty();
    }
};

} // namespace nortavine
