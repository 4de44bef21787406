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

namespace nortavine {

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
    virtual Task<ServiceResult<std::string>> start_download(IdentityState identity, MediaRef title,
                                                            std::optional<EpisodeRef> episode, std::string url) = 0;
};

} // namespace nortavine
