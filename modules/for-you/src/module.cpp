// The for-you module: the home page and the Home settings card over one shared state.
#include "nortavine/modules/for_you.hpp"

#include "application/home.hpp"
#include "module_options.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <utility>

namespace nortavine {

namespace {

using for_you::State;

// Publishes the home page and its settings card as two services that pass their calls on to the
// functions of application/home.hpp. Registration builds one constant state from the host's
// capabilities and the concurrency flag, then gives the same shared pointer to both services, so
// neither can change what the other reads. The services hold nothing but that pointer. The two
// factories build the same module and differ only in who chooses the flag.
class ForYouPage final : public PageService {
public:
    explicit ForYouPage(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        return for_you::home_page_content(state_, std::move(request.identity));
    }
    Task<std::optional<HeroRegion>> title_hero(PageRequest request, MediaRef title) override {
        return hero(state_, std::move(request.identity), std::move(title));
    }
    Task<ServiceResult<void>> page_action(PageRequest request, std::string action_id) override {
        return for_you::home_row_action(state_, std::move(request.identity), std::move(action_id));
    }

private:
    // A static coroutine with by-value parameters: its frame owns the state, identity and title,
    // so the task still works if the page object is gone before it finishes.
    static Task<std::optional<HeroRegion>> hero(State state, IdentityState identity, MediaRef title) {
        co_return co_await for_you::home_hero(std::move(state), std::move(identity), std::move(title));
    }
    State state_;
};

class HomeCard final : public ConnectionService {
public:
    explicit HomeCard(State state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return for_you::home_settings_card(state_, std::move(identity));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return for_you::home_settings_action(state_, std::move(identity), std::move(action_id));
    }

private:
    State state_;
};

class ForYouModule final : public Module {
public:
    explicit ForYouModule(bool concurrent) : concurrent_(concurrent) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = std::make_shared<const for_you::ForYouState>(for_you::ForYouState{context.capabilities(), concurrent_});
        // The page goes first, and a refusal returns its error at once, before the card is
        // offered.
        if (auto provided = context.provide(capability_for_you_page(), std::make_shared<ForYouPage>(state)); !provided)
            return provided;
        // The name becomes the key "ConnectionHome@1", under which the tests look the card up.
        return context.provide_named<ConnectionService>("ConnectionHome", std::make_shared<HomeCard>(state));
    }

private:
    bool concurrent_;
};

} // namespace

std::unique_ptr<Module> new_for_you_module() { return std::make_unique<ForYouModule>(true); }

std::unique_ptr<Module> for_you::new_module_with_options(bool concurrent) {
    return std::make_unique<ForYouModule>(concurrent);
}

} // namespace nortavine
