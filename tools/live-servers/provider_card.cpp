/*
 * Starts a module host with just the accounts and live-tv modules over a data folder, submits a
 * playlist address to the Live TV card as the signed-in account, and reads the card back. The
 * inputs are checked before the host starts, and the sign-in must be restored before the card is
 * used, because both card calls act for that identity. Each step that stops the work returns a
 * sentence naming the step and the reason.
 */
#include "provider_card.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "nortavine/runtime/wait.hpp"

#include <chrono>
#include <thread>

namespace nortavine::tools {

namespace {

std::unexpected<std::string> failed(std::string_view step, const std::string& why) {
    return std::unexpected(std::string(step) + ": " + why);
}

// The remembered sign-in is restored while the host starts; give it a moment.
IdentityState signed_in(const ModuleHost& host) {
    using namespace std::chrono_literals;
    // At most 300 sleeps of 10 ms, about 3 s; a folder with nobody signed in uses up all of it and
    // yields the anonymous session.
    for (int i = 0; i < 300 && host.current_session().is_anonymous(); ++i) std::this_thread::sleep_for(10ms);
    return host.current_session();
}

} // namespace

std::expected<ProviderCardReport, std::string> add_playlist_provider(const ProviderCardOptions& options) {
    std::error_code error;
    // With the error_code overload a missing path gives false instead of an exception.
    if (options.data_folder.empty() || !std::filesystem::is_directory(options.data_folder, error))
        return failed("the data folder " + options.data_folder.string(), "it is not a folder (seed_library prepares one)");
    // An empty text and one of only spaces or tabs both give npos.
    if (options.playlist.find_first_not_of(" \t") == std::string::npos)
        return failed("the playlist", "no address was given");
    if (!options.credentials) return failed("the provider", "there is no credential store to keep it in");

    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    modules.emplace_back("live-tv", new_live_tv_module(options.credentials));
    auto started = ModuleHost::start(composition(), std::move(modules), options.data_folder);
    if (!started) return failed("the modules", started.error());
    ModuleHost& host = **started;
    const auto reader = host.capabilities();
    auto accounts = require_service(*reader, capability_accounts());
    auto card = require_service<ConnectionService>(*reader, CapabilityKey{"ConnectionIptv", 1});
    if (!accounts || !card) return failed("the modules", "accounts or live-tv did not start");
    const RuntimeHandle runtime = host.runtime();

    const IdentityState who = signed_in(host);
    const auto account = who.account_id();
    if (!account) return failed("the data folder " + options.data_folder.string(), "nobody is signed in there");
    ProviderCardReport report;
    // The name only serves the report: if the listing fails, it stays empty and the work goes on.
    if (auto listed = wait_for_task(runtime, (*accounts)->list_accounts()); listed.is_ready())
        for (const auto& summary : listed.value())
            if (summary.id == *account) report.account = summary.name;

    FieldValues fields;
    fields.emplace_back("m3u", options.playlist);
    auto saved = wait_for_task(runtime, (*card)->submit(who, std::move(fields)));
    if (!saved) return failed("the Live TV card", saved.error().message);
    report.notice = std::move(*saved);

    // Read after the submit has finished, so the status includes the new provider.
    auto shown = wait_for_task(runtime, (*card)->card(who));
    if (!shown) return failed("the Live TV card", shown.error().message);
    report.status = shown->status;
    return report;
}

} // namespace nortavine::tools
