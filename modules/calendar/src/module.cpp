// The calendar module: one shared state behind the page and the sports card.
#include "nortavine/modules/calendar.hpp"

#include "application/page.hpp"
#include "application/settings.hpp"
#include "application/state.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/network/address.hpp"

#include <utility>

namespace nortavine {

namespace {

using calendar::State;

// The free tier's public key, for households without a key of their own.
constexpr std::string_view kSportsdbBuiltinKey = "123";

// Holds the shared state and wraps the finished page as a service outcome. There is no error
// branch because calendar_page returns plain content.
class CalendarPage final : public PageService {
public:
    explicit CalendarPage(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        PageContent content = co_await calendar::calendar_page(state_, std::move(request));
        co_return content;
    }

private:
    State state_;
};

// Passes each call straight on and returns the callee's task without being a coroutine itself. The
// callees take the state by value, so a running task has its own reference to it and does not
// depend on this object.
class SportsCard final : public ConnectionService {
public:
    explicit SportsCard(State state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return calendar::calendar_card(state_, std::move(identity));
    }
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override {
        return calendar::save_calendar_settings(state_, std::move(identity), std::move(values));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return calendar::remove_sportsdb_key(state_, std::move(identity), std::move(action_id));
    }

private:
    State state_;
};

class CalendarModule final : public Module {
public:
    CalendarModule(std::shared_ptr<CredentialStore> credentials, calendar::SportsEndpoints endpoints)
        : credentials_(std::move(credentials)), endpoints_(std::move(endpoints)) {}

    // Fills one state object and hands it to both services, so they use the same caches and
    // credential store. The page is provided first: if that fails, the card is not registered, and
    // if the card fails, the page has already been provided.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = std::make_shared<calendar::CalendarState>();
        state->capabilities = context.capabilities();
        state->credentials = credentials_;
        state->runtime = context.spawner()->runtime();
        state->endpoints = endpoints_;
        state->caches = std::make_shared<calendar::SportsCaches>();
        // From here the state is held as pointer to const. Fields have to be set above this line,
        // before a service can see them.
        State shared = std::move(state);
        if (auto provided = context.provide(capability_calendar_page(), std::make_shared<CalendarPage>(shared)); !provided)
            return provided;
        return context.provide_named<ConnectionService>("ConnectionCalendar", std::make_shared<SportsCard>(shared));
    }

private:
    // Registration copies these two members instead of moving them, so the module keeps its own
    // values afterwards.
    std::shared_ptr<CredentialStore> credentials_;
    calendar::SportsEndpoints endpoints_;
};

} // namespace

std::unique_ptr<Module> new_calendar_module(std::shared_ptr<CredentialStore> credentials, CalendarOptions options) {
    // The initialisers are positional and must follow the field order of SportsEndpoints. Swapped
    // addresses could still compile and would send requests to the wrong service.
    calendar::SportsEndpoints endpoints{
        service_address(options.nhl_schedule_url, "NORTAVINE_NHL_SCHEDULE_URL", "https://api-web.nhle.com"),
        service_address(options.espn_url, "NORTAVINE_ESPN_URL", "https://site.api.espn.com"),
        service_address(options.sportsdb_url, "NORTAVINE_SPORTSDB_URL", "https://www.thesportsdb.com"),
        std::string(kSportsdbBuiltinKey),
    };
    return std::make_unique<CalendarModule>(std::move(credentials), std::move(endpoints));
}

} // namespace nortavine
