// Puts a scripted xdg-open first on PATH for a test's life. It writes its argument count and its
// arguments, one a line, to a file (whole, at once, so a reader never sees half of it) and exits
// with the code given.
#pragma once

#include "scoped_env.hpp"
#include "temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace nortavine::testing_support {

class FakeXdgOpen {
public:
    explicit FakeXdgOpen(int exit_code) : path_("PATH", folder_.path().string() + ":" + current_path()) {
        const auto script = folder_.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record().string() << ".part'\nmv '"
                              << record().string() << ".part' '" << record().string() << "'\nexit " << exit_code << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    std::filesystem::path record() const { return folder_.path() / "arguments"; }
    bool ran() const { return std::filesystem::exists(record()); }
    // "<count>\n<argument>\n..." as the script wrote it; "" before it ran.
    std::string recorded() const {
        std::ifstream in(record());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    static std::string current_path() { return std::getenv("PATH") ? std::getenv("PATH") : ""; }
    TempDir folder_{"nortavine-xdg-open"};
    ScopedEnv path_;
};

} // namespace nortavine::testing_support
