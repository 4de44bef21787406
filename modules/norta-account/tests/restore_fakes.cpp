/*
 * Stands in for the services a restore reads from and writes to, all in memory, and builds the
 * small host they run in. The fakes keep no data of their own: they share one Household through a
 * shared pointer, where a test can set failure switches beforehand and read the stored results and
 * noted calls afterwards. RestoreWorld starts a runtime, registers the requested fakes under their
 * capability keys and counts the DataRestored events on the bus. The fakes take the household's
 * lock before they touch its stored data, since calls can run on the runtime's threads and not on
 * the test's.
 */
#include "restore_fakes.hpp"

#include <algorithm>
#include <stdexcept>

namespace nortavine::norta_account::restore_testing {

namespace {

using HouseholdPtr = std::shared_ptr<Household>;

ServiceError refused(std::string text) { return make_service_error(ServiceErrorKind::Failed, std::move(text)); }

class FakeProfiles final : public ProfilesService {
public:
    explicit FakeProfiles(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceOutcome<std::vector<ProfileSummary>>> list_profiles(AccountId) override {
        h_->note("list profiles");
        // No fake awaits anything while it holds this lock, so a call never suspends with the
        // household locked; a co_await added below the guard would break that.
        std::lock_guard guard(h_->lock);
        if (h_->profiles_list_fails) co_return refused("profiles unreadable");
        co_return h_->profiles;
    }
    // Creation is refused outright, so a restore that used it instead of import_profile would show
    // up as an error.
    Task<ServiceResult<ProfileSummary>> create_profile(AccountId, std::string, bool) override {
        co_return std::unexpected(refused("not used"));
    }
    Task<ServiceResult<bool>> profile_is_kids(IdentityState) override { co_return false; }
    Task<ServiceResult<void>> enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) override {
        co_return ServiceResult<void>{};
    }
    Task<ServiceResult<void>> set_profile_pin(AccountId, ProfileId, std::optional<std::string>) override {
        co_return ServiceResult<void>{};
    }

private:
    HouseholdPtr h_;
};

class FakeProfileImport final : public ProfileImportService {
public:
    explicit FakeProfileImport(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceResult<ProfileSummary>> import_profile(AccountId, RestoredProfile profile) override {
        h_->note("import " + profile.name);
        std::lock_guard guard(h_->lock);
        // Kept before the refusal check, so this list holds each profile that was offered, while a
        // refused one never reaches profiles.
        h_->imported_profiles.push_back(profile);
        if (h_->import_refused.contains(profile.name))
            co_return std::unexpected(refused("Up to 8 profiles per account. The website profile was not restored."));
        ProfileSummary stored{profile.id, profile.name, "", profile.pin.has_value(), profile.kids};
        // Matches by id, not by name: a profile with a known id replaces the row in place, a new
        // one goes to the end. Importing one id as Anna and again as Ann leaves a single row,
        // named Ann.
        auto same = std::ranges::find(h_->profiles, profile.id, &ProfileSummary::id);
        if (same == h_->profiles.end()) h_->profiles.push_back(stored);
        else *same = stored;
        co_return stored;
    }

private:
    HouseholdPtr h_;
};

class FakeProgressImport final : public ProgressImportService {
public:
    explicit FakeProgressImport(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceResult<void>> import_entry(IdentityState scope, ProgressEntry entry) override {
        h_->note("progress " + fmt_media_id(entry.title.id) + " @" + scope_text(scope));
        std::lock_guard guard(h_->lock);
        if (h_->progress_fails) co_return std::unexpected(refused("The imported progress is invalid."));
        h_->progress.emplace_back(scope_text(scope), std::move(entry));
        co_return ServiceResult<void>{};
    }
    // Moves no entries: it notes which profile was merged and returns the row count the test has
    // set.
    Task<ServiceResult<std::uint64_t>> merge_profile_into_account(AccountId, ProfileId profile) override {
        h_->note("merge progress " + fmt_account_id(profile));
        std::lock_guard guard(h_->lock);
        co_return h_->merged_rows;
    }

private:
    HouseholdPtr h_;
};

class FakeLibrary final : public LibraryService {
public:
    explicit FakeLibrary(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState scope) override {
        std::lock_guard guard(h_->lock);
        auto found = h_->saved.find(scope_text(scope));
        if (found == h_->saved.end() || found->second.empty()) co_return ServiceOutcome<std::vector<MediaRef>>::empty();
        co_return found->second.list();
    }
    Task<ServiceOutcome<bool>> is_saved(IdentityState scope, MediaId id) override {
        std::lock_guard guard(h_->lock);
        // The index operator adds an empty entry for a scope not seen before; list_saved reports
        // such an entry as empty, so its answer stays the same.
        co_return h_->saved[scope_text(scope)].contains(id);
    }
    Task<ServiceResult<void>> save(IdentityState scope, MediaRef title) override {
        h_->note("save " + fmt_media_id(title.id) + " @" + scope_text(scope));
        std::lock_guard guard(h_->lock);
        // The attempt is already noted when the failure switch is looked at, so refused saves also
        // appear among the calls but leave the library unchanged.
        if (h_->save_fails) co_return std::unexpected(refused("Sign in to save titles to your library."));
        h_->saved[scope_text(scope)].add(std::move(title));
        co_return ServiceResult<void>{};
    }
    Task<ServiceResult<void>> remove(IdentityState, MediaId) override { co_return ServiceResult<void>{}; }

private:
    HouseholdPtr h_;
};

class FakePreferences final : public PreferencesService {
public:
    explicit FakePreferences(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState scope, std::string key) override {
        std::lock_guard guard(h_->lock);
        // Scope and key form the lookup key together, so the same setting can hold one value for
        // the account and another for a profile.
        auto found = h_->preferences.find({scope_text(scope), key});
        if (found == h_->preferences.end()) co_return std::optional<std::string>();
        co_return std::optional<std::string>(found->second);
    }
    Task<ServiceResult<void>> set_preference(IdentityState scope, std::string key, std::string value) override {
        h_->note("set " + key + " @" + scope_text(scope));
        std::lock_guard guard(h_->lock);
        if (h_->preferences_fail) co_return std::unexpected(refused("That value is too long."));
        h_->preferences[{scope_text(scope), key}] = std::move(value);
        co_return ServiceResult<void>{};
    }

private:
    HouseholdPtr h_;
};

class FakeCatalogAddons final : public CatalogAddonsService {
public:
    explicit FakeCatalogAddons(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceResult<std::vector<AddonListing>>> list_catalog_addons(IdentityState) override {
        std::lock_guard guard(h_->lock);
        std::vector<AddonListing> listed;
        for (const auto& url : h_->catalog_addons) listed.push_back(AddonListing{url, "Add-on", "", true});
        co_return listed;
    }
    Task<ServiceResult<AddonListing>> add_catalog_addon(IdentityState, std::string address) override {
        h_->note("add catalog " + address);
        std::lock_guard guard(h_->lock);
        // The set is shared with the source add-ons, so an address listed there is refused by both
        // services. Refused addresses are noted but not stored.
        if (h_->addon_refused.contains(address))
            co_return std::unexpected(make_request_error("That doesn't look like an add-on address."));
        h_->catalog_addons.push_back(address);
        co_return AddonListing{address, "Add-on", "", true};
    }
    Task<ServiceResult<void>> remove_catalog_addon(IdentityState, std::string) override { co_return ServiceResult<void>{}; }

private:
    HouseholdPtr h_;
};

class FakeSourceAddons final : public SourceAddonsService {
public:
    explicit FakeSourceAddons(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceOutcome<std::vector<InstalledAddon>>> list_source_addons(IdentityState) override {
        std::lock_guard guard(h_->lock);
        std::vector<InstalledAddon> listed;
        for (const auto& url : h_->source_addons) {
            InstalledAddon addon;
            addon.url = url;
            listed.push_back(addon);
        }
        // Unlike the catalog list, which returns an empty vector, this service reports no add-ons
        // as the separate empty outcome.
        if (listed.empty()) co_return ServiceOutcome<std::vector<InstalledAddon>>::empty();
        co_return listed;
    }
    Task<ServiceResult<InstalledAddon>> add_source_addon(IdentityState, std::string address) override {
        h_->note("add source " + address);
        std::lock_guard guard(h_->lock);
        if (h_->addon_refused.contains(address))
            co_return std::unexpected(make_request_error("That doesn't look like an add-on address."));
        h_->source_addons.push_back(address);
        InstalledAddon addon;
        addon.url = address;
        co_return addon;
    }
    Task<ServiceResult<void>> remove_source_addon(IdentityState, std::string) override { co_return ServiceResult<void>{}; }

private:
    HouseholdPtr h_;
};

class FakeTmdbConnection final : public ConnectionService {
public:
    explicit FakeTmdbConnection(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override {
        std::lock_guard guard(h_->lock);
        if (h_->cards_fail) co_return std::unexpected(refused("The system credential store isn't available."));
        ConnectionCard card;
        card.title = "TMDB";
        card.connected = h_->tmdb_connected;
        co_return card;
    }
    Task<ServiceResult<std::string>> submit(IdentityState, FieldValues values) override {
        h_->note("tmdb submit");
        std::lock_guard guard(h_->lock);
        if (h_->tmdb_fails) co_return std::unexpected(make_request_error("TMDB rejected that key."));
        // Only fields named key are kept. The connection counts as connected after a submit that
        // is not refused, even one without such a field; a refused one changes neither the keys
        // nor the flag.
        for (auto& [field, value] : values)
            if (field == "key") h_->tmdb_keys.push_back(value);
        h_->tmdb_connected = true;
        co_return std::string("TMDB connected.");
    }
    Task<ServiceResult<std::string>> action(IdentityState, std::string) override { co_return std::string(); }

private:
    HouseholdPtr h_;
};

class FakeIptvConnection final : public ConnectionService {
public:
    explicit FakeIptvConnection(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override {
        std::lock_guard guard(h_->lock);
        if (h_->cards_fail) co_return std::unexpected(refused("Your data could not be read or saved."));
        ConnectionCard card;
        card.title = "Live TV";
        card.connected = !h_->playlists.empty();
        co_return card;
    }
    // Like the live TV service: every playlist sent becomes a provider of its own.
    Task<ServiceResult<std::string>> submit(IdentityState, FieldValues values) override {
        std::lock_guard guard(h_->lock);
        // The fields are taken in the order they come. With m3u before guides both are kept; with
        // guides first and no playlist stored, the call ends with an error and the m3u field after
        // it is never reached. Two m3u fields in one call make two playlists.
        for (auto& [field, value] : values) {
            // Added to calls directly, under the guard that is already held; one submit gives one
            // line per field reached, with the field's name but not its value.
            h_->calls.push_back("iptv " + field);
            if (field == "m3u") h_->playlists.push_back(value);
            if (field == "guides") {
                if (h_->playlists.empty()) co_return std::unexpected(make_request_error("Add a provider first."));
                h_->guides.push_back(value);
            }
        }
        co_return std::string("Live TV connected.");
    }
    Task<ServiceResult<std::string>> action(IdentityState, std::string) override { co_return std::string(); }

private:
    HouseholdPtr h_;
};

class FakeAccounts final : public AccountsService {
public:
    explicit FakeAccounts(HouseholdPtr h) : h_(std::move(h)) {}
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override {
        std::lock_guard guard(h_->lock);
        std::vector<AccountSummary> accounts;
        // Exactly one of the two rows has its last field set, and master decides which: true marks
        // the household, while false or unset marks the other account. The other account comes
        // first, so taking the first row instead of matching the id gives the wrong account.
        accounts.push_back(AccountSummary{kOtherAccount, "Other", "x", true, !h_->master.value_or(false)});
        accounts.push_back(AccountSummary{kHousehold, "Household", "y", false, h_->master.value_or(false)});
        co_return accounts;
    }
    Task<ServiceResult<AccountSummary>> create_account(std::string, std::optional<std::string>) override {
        co_return std::unexpected(refused("not used"));
    }
    Task<ServiceResult<void>> delete_account(AccountId) override { co_return ServiceResult<void>{}; }
    Task<ServiceResult<void>> sign_in_account(AccountId, std::optional<std::string>) override {
        co_return ServiceResult<void>{};
    }
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string) override { co_return ServiceResult<void>{}; }
    Task<bool> settings_unlocked() override { co_return true; } // never consulted by the restore
    std::vector<std::string> account_avatars() const override { return {}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override {
        co_return std::unexpected(refused("not used"));
    }

private:
    HouseholdPtr h_;
};

template <class I, class S>
void insert(CapabilityRegistry& registry, const Capability<I>& key, std::shared_ptr<S> service) {
    // The handle is made for the interface type, so the pointer to the fake is converted first; a
    // fake that does not implement the interface for its key fails to compile.
    std::shared_ptr<I> as_interface = std::move(service);
    if (auto inserted = registry.insert(key, ServiceHandle::of<I>(std::move(as_interface)), "fakes"); !inserted)
        throw std::runtime_error(inserted.error());
}

} // namespace

// Each flag that is false leaves its capability unregistered, which lets a test see what a restore
// does without that service. The fakes get the same household pointer, so what one stores another
// can report, as with an imported profile that list_profiles then returns.
RestoreWorld::RestoreWorld(Provided provided) {
    auto started = Runtime::start();
    if (!started) throw std::runtime_error(started.error());
    runtime_ = std::move(*started);
    reader_ = std::make_shared<CapabilityReader>(registry_);
    auto& r = *registry_;
    if (provided.profiles) insert(r, capability_profiles(), std::make_shared<FakeProfiles>(household));
    if (provided.profile_import) insert(r, capability_profile_import(), std::make_shared<FakeProfileImport>(household));
    if (provided.progress_import)
        insert(r, capability_progress_import(), std::make_shared<FakeProgressImport>(household));
    if (provided.library) insert(r, capability_library(), std::make_shared<FakeLibrary>(household));
    if (provided.preferences) insert(r, capability_preferences(), std::make_shared<FakePreferences>(household));
    if (provided.catalog_addons) insert(r, capability_catalog_addons(), std::make_shared<FakeCatalogAddons>(household));
    if (provided.source_addons) insert(r, capability_source_addons(), std::make_shared<FakeSourceAddons>(household));
    // Both connections implement the same interface, so the name in the key is what tells them
    // apart.
    if (provided.tmdb)
        insert(r, typed_capability<ConnectionService>(CapabilityKey{"ConnectionTmdb", 1}),
               std::make_shared<FakeTmdbConnection>(household));
    if (provided.iptv)
        insert(r, typed_capability<ConnectionService>(CapabilityKey{"ConnectionIptv", 1}),
               std::make_shared<FakeIptvConnection>(household));
    // The handler captures copies of these two pointers instead of this, so it never touches the
    // RestoreWorld object itself.
    auto count = events_;
    auto lock = events_lock_;
    bus_->subscribe([count, lock](const HostEvent& event) {
        if (!std::holds_alternative<DataRestored>(event)) return;
        std::lock_guard guard(*lock);
        ++*count;
    });
}

// The body runs before any member is destroyed, so the runtime is shut down while the household,
// registry and bus still exist.
RestoreWorld::~RestoreWorld() { runtime_->shutdown(); }

std::size_t RestoreWorld::restored_events() const {
    std::lock_guard guard(*events_lock_);
    return *events_;
}

// Accounts are not among the constructor's flags: a world has no accounts service until this is
// called.
void RestoreWorld::provide_accounts() {
    insert(*registry_, capability_accounts(), std::make_shared<FakeAccounts>(household));
}

} // namespace nortavine::norta_account::restore_testing
