// seed_calendar --data <folder> [--follow <teams and leagues>] [--sportsdb-key <key> | --sportsdb-key -]
//               [--forget-key]
// Uses the Calendar's sports card for the account signed in in a data folder (see
// sports_card.hpp) and says what the card shows afterwards.
#include "sports_card.hpp"

#include "tool_input.hpp"

#include "nortavine/system/credential_store.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Printed both by --help, to stdout with exit code 0, and by usage_error. It ends with its own
// newline, so neither caller adds one.
constexpr std::string_view kUsage =
    "usage: seed_calendar --data <folder> [--follow <teams and leagues>] [--sportsdb-key <key> | --sportsdb-key -]\n"
    "                     [--forget-key]\n"
    "Uses the Calendar's sports card, as the settings page would, for the account signed in in a\n"
    "data folder prepared by seed_library: --follow saves the teams and leagues to follow\n"
    "(\"NHL, NFL, Soo Greyhounds\"), --sportsdb-key keeps a TheSportsDB key in the system\n"
    "credential store (the Secret Service on the session bus; \"-\" reads it from the first line\n"
    "of standard input, so that it shows in no list of processes), --forget-key removes it.\n"
    "Then prints the card's status line.\n";

// Returns 2 so that main can hand it straight back as the exit code; failures after the command
// line was accepted end with 1 instead. A string_view need not end in a zero byte, hence the
// explicit length.
int usage_error(const std::string& problem) {
    std::fprintf(stderr, "seed_calendar: %s\n\n%.*s", problem.c_str(), static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    nortavine::tools::SportsCardOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        // Handled before the check for a value, because this flag takes none: as the last argument
        // it would be refused, and elsewhere it would swallow the flag after it.
        if (flag == "--forget-key") {
            options.forget_key = true;
            continue;
        }
        if (i + 1 >= argc) return usage_error("missing value after " + std::string(flag));
        const std::string_view value = argv[++i];
        if (flag == "--data") options.data_folder = std::string(value);
        else if (flag == "--follow") options.follow = std::string(value);
        else if (flag == "--sportsdb-key") {
            // Standard input is read at this point in the parsing, before the checks on the other
            // options.
            options.sportsdb_key = value == "-" ? nortavine::tools::read_key_line() : std::string(value);
            // An empty key and one made only of spaces and tabs both give npos here, so neither
            // gets as far as the card.
            if (options.sportsdb_key->find_first_not_of(" \t") == std::string::npos)
                return usage_error("--sportsdb-key needs a key");
        } else return usage_error("unknown option " + std::string(flag));
    }
    if (options.data_folder.empty()) return usage_error("--data is needed");
    // These are optionals, so --follow "" counts as given and submits an empty list.
    if (!options.follow && !options.sportsdb_key && !options.forget_key)
        return usage_error("nothing to do: give --follow, --sportsdb-key or --forget-key");

    // Every card use reads the key (the card says whether one is kept): always the system's store.
    std::string problem;
    options.credentials = nortavine::tools::system_store("the TheSportsDB key", problem);
    if (!options.credentials) {
        std::fprintf(stderr, "seed_calendar: the TheSportsDB key: %s\n", problem.c_str());
        return 1;
    }
    auto used = nortavine::tools::use_sports_card(options);
    if (!used) {
        std::fprintf(stderr, "seed_calendar: %s\n", used.error().c_str());
        return 1;
    }
    // Each notice is followed by a space, not a newline, so the answers and the status share one
    // line: Sports saved. The sports card of Family: ...
    for (const std::string& notice : used->notices) std::printf("%s ", notice.c_str());
    std::printf("The sports card of %s: \"%s\"%s\n", used->account.c_str(), used->status.c_str(),
                used->key_kept ? " (a TheSportsDB key is kept in the system credential store)" : "");
    return 0;
}
