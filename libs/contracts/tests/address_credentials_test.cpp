// Taking credentials out of stored addresses: what goes, what stays byte for byte.
#include "nortavine/contracts/address_credentials.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace nortavine;

namespace {

struct Case {
    std::string address;
    std::optional<std::string> cleaned; // none: the address is dropped
};

} // namespace

TEST(AddressCredentials, CredentialsGoAndEverythingElseStays) {
    const std::vector<Case> cases{
        // Query parameters that carry a credential, wherever they stand, in any case.
        {"http://10.0.0.5:32400/library/metadata/7/thumb/1?X-Plex-Token=tok123", "http://10.0.0.5:32400/library/metadata/7/thumb/1"},
        {"https://plex.test/photo/:/transcode?width=300&height=450&url=%2Flibrary%2F1&X-Plex-Token=tok123",
         "https://plex.test/photo/:/transcode?width=300&height=450&url=%2Flibrary%2F1"},
        {"https://h/a?x-plex-token=t&b=2#frag", "https://h/a?b=2#frag"},
        {"https://jf.test/Videos/abc/stream?static=true&api_key=key9", "https://jf.test/Videos/abc/stream?static=true"},
        {"https://jf.test/Items/1/Images/Primary?ApiKey=key9&tag=x", "https://jf.test/Items/1/Images/Primary?tag=x"},
        {"https://emby.test/x?X-Emby-Token=t1&api_key=k&APIKEY=k2", "https://emby.test/x"},
        {"https://h/get.php?username=u&password=secret&type=m3u", "https://h/get.php?username=u&type=m3u"},
        {"https://h/a?X%2DPlex%2DToken=t&keep=1", "https://h/a?keep=1"},
        {"https://h/a?api_key", "https://h/a"},
        {"https://h/a?only=1&X-Plex-Token=#top", "https://h/a?only=1#top"},
        // Names that only look alike stay.
        {"https://h/a?api_keys=1&my_password=2&token=3", "https://h/a?api_keys=1&my_password=2&token=3"},
        {"https://h/a#X-Plex-Token=in-fragment", "https://h/a#X-Plex-Token=in-fragment"},
        // The user name and password before the host, whatever they hold.
        {"http://user:pa%40ss@host:8080/a.mkv", "http://host:8080/a.mkv"},
        {"http://user:p@ss@host/a", "http://host/a"},
        {"http://user:pa ss@host", "http://host"},
        {"https://user@host/a?X-Plex-Token=t", "https://host/a"},
        {"https://host/path@with-at/a", "https://host/path@with-at/a"},
        // An IPTV provider's stream addresses hold the login in their path.
        {"http://iptv.test:8080/live/alice/s3cret/123.ts", std::nullopt},
        {"http://iptv.test:8080/movie/alice/s3cret/456.mkv", std::nullopt},
        {"http://iptv.test/series/alice/s3cret/789.mp4?x=1", std::nullopt},
        {"http://iptv.test/LIVE/alice/s3cret/123", std::nullopt},
        {"http://iptv.test/prefix/live/alice/s3cret/123.m3u8", std::nullopt},
        {"http://iptv.test/timeshift/alice/s3cret/60/2024-01-02:10-00/123.ts", std::nullopt},
        // Paths that only share a word with them stay.
        {"https://img.test/movie/123/poster/big.jpg", "https://img.test/movie/123/poster/big.jpg"},
        {"https://img.test/live/now/123.ts", "https://img.test/live/now/123.ts"},
        {"https://img.test/series/a//123.ts", "https://img.test/series/a//123.ts"},
        {"https://img.test/timeshift/a/b/x/start/1.ts", "https://img.test/timeshift/a/b/x/start/1.ts"},
        // No credentials, no address, or a reference: unchanged.
        {"https://image.tmdb.org/t/p/w500/abc.jpg", "https://image.tmdb.org/t/p/w500/abc.jpg"},
        {"https://h/a?", "https://h/a?"},
        {"https://h/a?&&x=1", "https://h/a?&&x=1"},
        {"/home/me/Videos/live/a/b/1.ts", "/home/me/Videos/live/a/b/1.ts"},
        {"not an address ?api_key=1", "not an address ?api_key=1"},
        {"", ""},
        {"plex://server-1/library/parts/5/file.mkv", "plex://server-1/library/parts/5/file.mkv"},
        {"iptv://provider-2/live/7", "iptv://provider-2/live/7"},
        {"JELLYFIN://k/Videos/1/stream", "JELLYFIN://k/Videos/1/stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(address_without_credentials(c.address), c.cleaned) << c.address;
}

TEST(AddressCredentials, CleaningTwiceChangesNothingMore) {
    for (std::string address : {"http://u:p@h/a?X-Plex-Token=t&b=1", "https://h/a?api_key=k", "https://h/x#y"}) {
        const auto once = address_without_credentials(address);
        ASSERT_TRUE(once);
        EXPECT_EQ(address_without_credentials(*once), once) << address;
    }
}
