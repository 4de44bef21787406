// Opening Settings with twelve connection services that each answer their card after 100 ms
// (a network-backed service), beside an accounts and a preferences service that answer at once:
// the time from starting the gathering to the settings state the root window is given (the view
// built and turned into its map), reported in multiples of 100 ms.
//   AllAtOnce:       the gathering Settings uses: every call at once. Aim: at most 2.
//   OneAfterAnother: the same calls, each awaited before the next (about 12).
// Both run in the same program, on the same runtime. Run by hand:
//   build/bench/settings_open_bench --benchmark_counters_tabular=true
#include "screens/settings/core/settings_model.hpp"
#include "screens/settings/settings_screen_gathering.hpp"
#include "screens/settings/settings_screen_state.hpp"

#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using namespace std::chrono_literals;

constexpr int kServices = 12;
constexpr auto kAnswerTime = 100ms;

class SlowConnection final : public ConnectionService {
public:
    explicit SlowConnection(std::string title) : title_(std::move(title)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override {
        asio::steady_timer wait(co_await asio::this_coro::executor);
        wait.expires_after(kAnswerTime);
        co_await wait.async_wait(asio::use_awaitable);
        ConnectionCard card;
        card.title = title_;
        card.description = "A service of some kind";
        card.status = "Not connected";
        co_return card;
    }
    Task<ServiceResult<std::string>> action(IdentityState, std::string) override { co_return std::string(); }

private:
    std::string title_;
};

class Household final : public AccountsService {
public:
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override {
        AccountSummary master{AccountId{0, 1}, "Ada", "🦊", true, true};
        co_return std::vector<AccountSummary>{master};
    }
    Task<ServiceResult<AccountSummary>> create_account(std::string, std::optional<std::string>) override {
        co_return std::unexpected(ServiceError{"no", false, ServiceErrorKind::Invalid});
    }
    Task<ServiceResult<void>> delete_account(AccountId) override { co_return ServiceResult<void>{}; }
    Task<ServiceResult<void>> sign_in_account(AccountId, std::optional<std::string>) override { co_return ServiceResult<void>{}; }
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string) override { co_return ServiceResult<void>{}; }
    Task<bool> settings_unlocked() override { co_return true; }
    std::vector<std::string> account_avatars() const override { return std::vector<std::string>(32, "🦊"); }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override {
        co_return std::unexpected(ServiceError{"no", false, ServiceErrorKind::Invalid});
    }
};

class Preferences final : public PreferencesService {
public:
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState, std::string) override {
        co_return std::optional<std::string>();
    }
    Task<ServiceResult<void>> set_preference(IdentityState, std::string, std::string) override {
        co_return ServiceResult<void>{};
    }
};

SettingsSources sources() {
    SettingsSources s;
    s.identity = IdentityState::account(AccountId{0, 1});
    s.accounts = std::make_shared<Household>();
    s.preferences = std::make_shared<Preferences>();
    s.avatars = s.accounts->account_avatars();
    for (int i = 0; i < kServices; ++i) {
        const std::string name = "ConnectionService" + std::string(1, static_cast<char>('A' + i));
        s.connections.emplace_back(CapabilityKey{name, 1}, std::make_shared<SlowConnection>(name));
    }
    return s;
}

RuntimeHandle runtime() {
    static std::unique_ptr<Runtime> started = *Runtime::start(RuntimeOptions{4, 4});
    return started->handle();
}

template <Task<SettingsSnapshot> (*Gather)(SettingsSources)>
void open_settings(benchmark::State& state) {
    SettingsViewContext context;
    context.identity = IdentityState::account(AccountId{0, 1});
    context.accounts_available = context.preferences_available = true;
    context.modules = module_lines({});
    double units = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SettingsSnapshot snapshot = wait_for_task(runtime(), Gather(sources()));
        QVariantMap applied = settings_state_map(build_settings_view(snapshot, context));
        benchmark::DoNotOptimize(applied);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        units = std::max(units, took / kAnswerTime);
        if (snapshot.cards.size() != static_cast<std::size_t>(kServices)) state.SkipWithError("a card was lost");
    }
    state.counters["x100ms"] = units; // the slowest opening, in multiples of 100 ms
}

void AllAtOnce(benchmark::State& state) { open_settings<gather_settings>(state); }
void OneAfterAnother(benchmark::State& state) { open_settings<gather_settings_in_turn>(state); }

} // namespace

BENCHMARK(AllAtOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OneAfterAnother)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
