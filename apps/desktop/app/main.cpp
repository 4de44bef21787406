#include "app/application.hpp"
#include "app/core/startup.hpp"

#include "nortavine/storage/storage.hpp"

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <span>
#include <string>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

// NORTAVINE_VERSION is the project's version, given to this file alone by the build.
int main(int argc, char** argv) {
    using namespace nortavine::desktop;
    limit_allocator_pools();
    mark_startup("main");
    // The command line is answered before anything starts: no toolkit, no credential store, no
    // module host.
    const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    const CommandLine command = parse_command_line(arguments);
    switch (command.kind) {
    case CommandLine::Kind::Help: {
        const std::string text = usage_text();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    case CommandLine::Kind::Version: {
        const std::string text = version_text(NORTAVINE_VERSION);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    case CommandLine::Kind::UsageError: {
        const std::string text = "nortavine: " + command.problem + "\n\n" + usage_text();
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 2;
    }
    case CommandLine::Kind::Run: break;
    }
    // A data folder that cannot hold anything stops here, before any window, rather than opening
    // one that silently saves nothing.
    const auto folder = nortavine::data_folder();
    if (auto ready = check_data_folder(folder); !ready) return fail_start(ready.error());
    // A folder from an older version may still be open to other users: close it.
    if (auto closed = nortavine::prepare_data_folder(folder); !closed) return fail_start(closed.error().message);
    mark_startup("data folder");
    auto modules = build_module_list();
    mark_startup("modules made");
    return run_application(argc, argv, nortavine::composition(), std::move(modules));
}
