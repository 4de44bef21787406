/*
 * Starts a module host over an existing data folder, finds who is signed in there, and drives the
 * calendar module's card through the generic ConnectionService interface. The work runs in a fixed
 * order: submit the given fields, remove the key if asked, then read the card back, so the report
 * shows the state after both changes. Each service call returns a task that is waited for before
 * the next begins, and nearly every failure ends the run with a text naming the step.
 */
#include "sports_card.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/calendar.hpp"
#include "nortavine/modules/settings.hpp"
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
    // Polls up to 300 times, 10 ms apart, so about 3 seconds at most. On a timeout the session
    // returned is still anonymous, and the caller has to check for that.
    for (int i = 0; i < 300 && host.current_session().is_anonymous(); ++i) std::this_thread::sleep_for(10ms);
    return host.current_session();
}

} // namespace

std::expected<SportsCardReport, std::string> use_sports_card(const SportsCardOptions& options) {
    std::error_code error;
    // The error_code overload keeps a path that cannot be examined from throwing; it is reported
    // as not being a folder.
    if (options.data_folder.empty() || !std::filesystem::is_directory(options.data_folder, error))
        return failed("the data folder " + options.data_folder.string(), "it is not a folder (seed_library prepares one)");

    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("calendar", new_calendar_module(options.credentials));
    auto started = ModuleHost::start(composition(), std::move(modules), options.data_folder);
    if (!started) return failed("the modules", started.error());
    // Refers into started, which therefore has to stay alive until the last service call is done.
    ModuleHost& host = **started;
    const auto reader = host.capabilities();
    auto accounts = require_service(*reader, capability_accounts());
    auto card = require_service<ConnectionService>(*reader, CapabilityKey{"ConnectionCalendar", 1});
    if (!accounts || !card) return failed("the modules", "accounts or calendar did not start");
    const RuntimeHandle runtime = host.runtime();

    const IdentityState who = signed_in(host);
    const auto account = who.account_id();
    if (!account) return failed("the data folder " + options.data_folder.string(), "nobody is signed in there");
    SportsCardReport report;
    // Only the name for the report comes from here. If the listing fails the name stays empty and
    // the run goes on.
    if (auto listed = wait_for_task(runtime, (*accounts)->list_accounts()); listed.is_ready())
        for (const auto& summary : listed.value())
            if (summary.id == *account) report.account = summary.name;

    FieldValues fields;
    if (options.follow) fields.emplace_back("follow", *options.follow);
    if (options.sportsdb_key) fields.emplace_back("key", *options.sportsdb_key);
    // With only forget_key set nothing is submitted, so the report holds just the notice of the
    // removal.
    if (!fields.empty()) {
        auto saved = wait_for_task(runtime, (*card)->submit(who, std::move(fields)));
        if (!saved) return failed("the sports card", saved.error().message);
        report.notices.push_back(std::move(*saved));
    }
    // Runs after the submit, so when a key and forget_key are both given the key ends up removed.
    if (options.forget_key) {
        auto removed = wait_for_task(runtime, (*card)->action(who, "forget-key"));
        if (!removed) return failed("removing the TheSportsDB key", removed.error().message);
        report.notices.push_back(std::move(*removed));
    }

    auto shown = wait_for_task(runtime, (*card)->card(who));
    if (!shown) return failed("the sports card", shown.error().message);
    report.status = shown->status;
    for (const CardField& field : shown->fields)
        if (field.id == "follow") report.followed = field.value;
    // The card has no direct answer to whether a key is kept; it is inferred from the card
    // offering the action that removes one.
    for (const CardAction& action : shown->actions)
        if (action.id == "forget-key") report.key_kept = true;
    return report;
}

} // namespace nortavine::tools
