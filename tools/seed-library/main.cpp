// seed_library --data <new folder> --addon <manifest address> [--movies N] [--series N] [--watching N]
//              [--tmdb-key <key> | --tmdb-key -] [--source <manifest address>]
// Prepares a fresh data folder (see seed.hpp) and says what it saved.
#include "seed.hpp"

#include "tool_input.hpp"

#include "nortavine/system/credential_store.hpp"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The counts in brackets repeat the defaults of SeedOptions by hand, so a change there has to be
// made here too.
constexpr std::string_view kUsage =
    "usage: seed_library --data <new folder> --addon <manifest address> [--movies N] [--series N] [--watching N]\n"
    "                    [--tmdb-key <key> | --tmdb-key -] [--source <manifest address>]\n"
    "Prepares a new data folder: accounts \"Parents\" (password \"nortavine\") and \"Family\" (no\n"
    "password, signed in at start-up), with the add-on's first movies (10) and series (6) in\n"
    "Family's library and the movies after them (4) part watched.\n"
    "--tmdb-key keeps Family's TMDB key in the system credential store (the Secret Service on the\n"
    "session bus) once TMDB takes it (NORTAVINE_TMDB_API says where TMDB is asked, as for the\n"
    "application); \"-\" reads the key from the first line of standard input, so that it shows\n"
    "in no list of processes.\n"
    "--source installs that add-on as Family's source add-on, as Settings would, so that Play\n"
    "finds its streams.\n";

// Exit code 2 means the command line was refused; 1 means that the store or the seeding failed.
int usage_error(const std::string& problem) {
    std::fprintf(stderr, "seed_library: %s\n\n%.*s", problem.c_str(), static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}

// The whole text has to be a number: for "12x" parsing stops at the x, so end is not the end of
// the text and the result is false. "-1", an empty text and a value too large for size_t fail in
// from_chars. For "500" out is already overwritten when false comes back, so callers must not use
// it then.
bool read_count(std::string_view text, std::size_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out <= 200;
}

} // namespace

int main(int argc, char** argv) {
    nortavine::tools::SeedOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        // Apart from --help each option takes a value, so this one check serves them all. A
        // misspelt option at the end of the line is therefore reported as lacking its value, not
        // as unknown.
        if (i + 1 >= argc) return usage_error("missing value after " + std::string(flag));
        const std::string_view value = argv[++i];
        if (flag == "--data") options.data_folder = std::string(value);
        else if (flag == "--addon") options.addon_manifest = std::string(value);
        else if (flag == "--movies") {
            // A count that is not given keeps the default from SeedOptions; 0 is accepted and
            // leaves that group out.
            if (!read_count(value, options.movies)) return usage_error("--movies takes a number from 0 to 200");
        } else if (flag == "--series") {
            if (!read_count(value, options.series)) return usage_error("--series takes a number from 0 to 200");
        } else if (flag == "--watching") {
            if (!read_count(value, options.watching)) return usage_error("--watching takes a number from 0 to 200");
        } else if (flag == "--tmdb-key") {
            options.tmdb_key = value == "-" ? nortavine::tools::read_key_line() : std::string(value);
            // Catches only a key with no characters at all. One made of blanks passes here and is
            // refused by seed_library, with exit code 1 and no usage text.
            if (options.tmdb_key->empty()) return usage_error("--tmdb-key needs a key");
        } else if (flag == "--source") {
            options.source_addon = std::string(value);
        } else return usage_error("unknown option " + std::string(flag));
    }
    if (options.data_folder.empty() || options.addon_manifest.empty())
        return usage_error("--data and --addon are both needed");
    // The store is opened only when there is a key to keep, so seeding without one works where no
    // credential store can be reached. It happens before seed_library, so a failure here leaves
    // the data folder untouched.
    if (options.tmdb_key) {
        std::string problem;
        options.credentials = nortavine::tools::system_store("the TMDB key", problem);
        if (!options.credentials) {
            std::fprintf(stderr, "seed_library: the TMDB key: %s\n", problem.c_str());
            return 1;
        }
    }

    auto seeded = nortavine::tools::seed_library(options);
    if (!seeded) {
        std::fprintf(stderr, "seed_library: %s\n", seeded.error().c_str());
        return 1;
    }
    // The counts come from the report, not from the options: a short catalogue page yields fewer
    // titles than were asked for.
    std::printf("Prepared %s: accounts \"%s\" (password \"%s\") and \"%s\", signed in; %zu titles in %s's "
                "library, %zu part watched.\n",
                options.data_folder.c_str(), seeded->master_name.c_str(), options.master_password.c_str(),
                seeded->family_name.c_str(), seeded->saved.size(), seeded->family_name.c_str(), seeded->watching.size());
    // Reached only after seed_library succeeded, which includes the submit of the key.
    if (options.tmdb_key)
        std::printf("TMDB took %s's key; it is kept in the system credential store.\n", seeded->family_name.c_str());
    if (options.source_addon) std::printf("%s has the add-on as its source add-on.\n", seeded->family_name.c_str());
    return 0;
}
