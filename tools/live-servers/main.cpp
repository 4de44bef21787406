// seed_live_tv --data <folder> --m3u <playlist address>
// Adds an M3U provider through the Live TV card for the account signed in in a data folder (see
// provider_card.hpp) and says what the card shows afterwards.
#include "provider_card.hpp"

#include "tool_input.hpp"

#include "nortavine/system/credential_store.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: seed_live_tv --data <folder> --m3u <playlist address>\n"
    "Adds an IPTV provider by its M3U playlist address, as Settings' Live TV card would, for the\n"
    "account signed in in a data folder prepared by seed_library. The card reads the playlist\n"
    "(and its guide) before it keeps the provider, in the system credential store (the Secret\n"
    "Service on the session bus). Then prints the card's status line.\n";

int usage_error(const std::string& problem) {
    std::fprintf(stderr, "seed_live_tv: %s\n\n%.*s", problem.c_str(), static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    nortavine::tools::ProviderCardOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        if (i + 1 >= argc) return usage_error("missing value after " + std::string(flag));
        const std::string_view value = argv[++i];
        if (flag == "--data") options.data_folder = std::string(value);
        else if (flag == "--m3u") options.playlist = std::string(value);
        else return usage_error("unknown option " + std::string(flag));
    }
    if (options.data_folder.empty() || options.playlist.empty()) return usage_error("--data and --m3u are both needed");

    // The application reads the providers from the system's store: a memory store would forget it.
    std::string problem;
    options.credentials = nortavine::tools::system_store("the Live TV provider", problem);
    if (!options.credentials) {
        std::fprintf(stderr, "seed_live_tv: the Live TV provider: %s\n", problem.c_str());
        return 1;
    }
    auto added = nortavine::tools::add_playlist_provider(options);
    if (!added) {
        std::fprintf(stderr, "seed_live_tv: %s\n", added.error().c_str());
        return 1;
    }
    std::printf("%s The Live TV card of %s: \"%s\"\n", added->notice.c_str(), added->account.c_str(),
                added->status.c_str());
    return 0;
}
