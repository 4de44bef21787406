/*
 * Runs the Settings page: it gathers a snapshot from the services in the background, turns it into
 * one state map for QML and carries out what is done there. QML signals reach the slots once
 * bind() has connected them; most service calls run as tasks whose callbacks report the result
 * and, where needed, ask for a new gathering. refresh_settings() starts a gathering, or marks the
 * running one for a repeat, and does nothing until route_shown() has opened the page. The answer
 * lands in data_ and gathered_, from which rebuild() makes the state. generation_ ties an answer
 * to the run that asked for it, and writes_ keeps newer values on top.
 */
#include "screens/settings/settings_screen.hpp"

#include "app/account_tasks.hpp"
#include "app/controller.hpp"
#include "app/queued_call.hpp"
#include "focus/core/focus_back.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "kit/core/failure_texts.hpp"
#include "screens/settings/core/settings_model.hpp"
#include "screens/settings/settings_screen_gathering.hpp"
#include "screens/settings/settings_screen_state.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/addon_sync.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/log/log.hpp"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace nortavine::desktop {
namespace {

// Turns a failed lookup into a null pointer. The reason for the failure is dropped here, so
// callers can only tell that the service is not there.
template <class I>
std::shared_ptr<I> screen_service_of(const CapabilityReader& reader, const Capability<I>& capability) {
    auto found = require_service(reader, capability);
    return found ? std::move(*found) : nullptr;
}

QString screen_text(const std::string& value) { return QString::fromStdString(value); }

// A failed settings change as the household reads it; the service's own message goes to the log.
QString screen_failure(const ServiceError& error) {
    static constexpr log::Logger kFailureLog("settings");
    return screen_text(shown_failure_text(kFailureLog, "a settings change failed", error, FailureSource::Service));
}

// Lets an empty field mean "none": create_account() then passes on no password, and
// set_profile_pin() no PIN, instead of an empty string that would count as a value.
std::optional<std::string> screen_text_or_none(const QString& value) {
    if (value.isEmpty()) return std::nullopt;
    return value.toStdString();
}

// Whether a module that did not start failed (rather than not being in this build at all).
bool screen_start_failed(const ModuleHost& host, const CompositionEntry& entry) {
    // The first key that parses decides, and the ones after it are not looked at. An entry with no
    // key that parses counts as not failed.
    for (const std::string_view provided : entry.provides)
        if (auto key = parse_capability_key(provided))
            return host.capability_status(*key) == UnavailableReason::FailedToStart;
    return false;
}

// The status lines of the modules this build carries, in the composition's order.
std::vector<std::string> screen_module_status_lines(const ModuleHost& host) {
    const auto& statuses = host.statuses();
    std::vector<ModuleLine> lines;
    for (const CompositionEntry& entry : composition()) {
        const auto status = statuses.find(entry.id);
        if (status == statuses.end()) continue;
        if (!status->second.started && !screen_start_failed(host, entry)) continue; // not in this build
        lines.push_back({std::string(entry.display_name), std::string(entry.version), status->second.started,
                         status->second.reason});
    }
    return module_lines(lines);
}

// The parameters are taken by value because the coroutine can outlive the call that made it: its
// own shared_ptr keeps the service there until the answer is in. References to the caller's locals
// would dangle after the first suspension. The other coroutines below follow the same rule.
Task<ServiceResult<void>> delete_in_background(std::shared_ptr<AccountsService> accounts, AccountId id) {
    co_return co_await accounts->delete_account(id);
}

Task<ServiceResult<void>> unlock_in_background(std::shared_ptr<AccountsService> accounts, std::string password) {
    co_return co_await accounts->unlock_settings(std::move(password));
}

Task<ServiceResult<AccountSummary>> edit_in_background(std::shared_ptr<AccountsService> accounts, AccountId id,
                                                       std::string name, std::string avatar) {
    co_return co_await accounts->edit_account(id, std::move(name), std::move(avatar));
}

Task<ServiceResult<ProfileSummary>> create_profile_in_background(std::shared_ptr<ProfilesService> profiles,
                                                                 AccountId account, std::string name, bool kids) {
    co_return co_await profiles->create_profile(account, std::move(name), kids);
}

// Serves both ways into a profile: select_profile() passes no PIN, unlock_profile() the one typed.
Task<ServiceResult<void>> enter_in_background(std::shared_ptr<ProfilesService> profiles, AccountId account,
                                              std::optional<ProfileId> target, std::optional<std::string> pin) {
    co_return co_await profiles->enter_profile(account, target, std::move(pin));
}

Task<ServiceResult<void>> set_pin_in_background(std::shared_ptr<ProfilesService> profiles, AccountId account,
                                                ProfileId profile, std::optional<std::string> pin) {
    co_return co_await profiles->set_profile_pin(account, profile, std::move(pin));
}

} // namespace

SettingsScreen::SettingsScreen(Controller& app) : Screen(app) {
    app.serve().open_settings = [this](const SettingsPlace& place) { open_place(place); };
    // Only a starting value. The timer stays stopped until a gathering has landed, whose callback
    // picks the interval and decides whether it runs at all; from then on it repeats until that
    // callback or leave() stops it.
    refresh_timer_.setInterval(static_cast<int>(kSettingsRefreshWaiting.count()));
    refresh_timer_.setSingleShot(false);
    QObject::connect(&refresh_timer_, &QTimer::timeout, this, [this] { refresh_settings(); });
}

// Asks reads still under way to stop. A callback that arrives all the same finds its QPointer null
// and returns.
SettingsScreen::~SettingsScreen() { gathering_reads_.cancel(); }

void SettingsScreen::bind() {
    // SIGNAL and SLOT make plain strings, which the compiler does not check against the QML signal
    // or the slot. A changed parameter type has to be changed in QML, in this table and in the
    // slot together, or the connection fails at run time.
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(signIn(int, QString)), SLOT(on_sign_in(int, QString))},
        {SIGNAL(signOut()), SLOT(on_sign_out())},
        {SIGNAL(createAccount(QString, QString)), SLOT(on_create_account(QString, QString))},
        {SIGNAL(deleteAccount(int)), SLOT(on_delete_account(int))},
        {SIGNAL(unlockSettings(QString)), SLOT(on_unlock_settings(QString))},
        {SIGNAL(createProfile(QString, bool)), SLOT(on_create_profile(QString, bool))},
        {SIGNAL(selectProfile(int)), SLOT(on_select_profile(int))},
        {SIGNAL(unlockProfile(QString)), SLOT(on_unlock_profile(QString))},
        {SIGNAL(setProfilePin(QString)), SLOT(on_set_profile_pin(QString))},
        {SIGNAL(saveUser(QString, QString)), SLOT(on_save_user(QString, QString))},
        {SIGNAL(installAddon(QString, QString)), SLOT(on_install_addon(QString, QString))},
        {SIGNAL(removeAddon(QString, int)), SLOT(on_remove_addon(QString, int))},
        {SIGNAL(linkAddonSync(QString, QString)), SLOT(on_link_addon_sync(QString, QString))},
        {SIGNAL(syncAddonsNow()), SLOT(on_sync_addons_now())},
        {SIGNAL(unlinkAddonSync()), SLOT(on_unlink_addon_sync())},
        {SIGNAL(connectionAction(int, QString)), SLOT(on_connection_action(int, QString))},
        {SIGNAL(setConnectionField(QString, int, QString)), SLOT(on_set_connection_field(QString, int, QString))},
        {SIGNAL(saveConnection(int)), SLOT(on_save_connection(int))},
        {SIGNAL(toggleAutoplay()), SLOT(on_toggle_autoplay())},
        {SIGNAL(settingsChanged(QString, QString)), SLOT(on_settings_changed(QString, QString))},
        {SIGNAL(saveLanguagePreferences(QString, QString)), SLOT(on_save_language_preferences(QString, QString))},
        {SIGNAL(chooseSkin(int)), SLOT(on_choose_skin(int))},
        {SIGNAL(chooseCardSize(QString)), SLOT(on_choose_card_size(QString))},
        {SIGNAL(settingsSectionShown(QString)), SLOT(on_section_shown(QString))},
    };
    app_.connect_root_signals(this, kBindings);
    // The window mode, the card size and the skin show as soon as they change, whoever changed
    // them (F11, a choice here, the preferences read after an identity change).
    QObject::connect(&app_.appearance(), &Appearance::looks_changed, this, [this] { rebuild(); });
}

// The slots from here to on_save_connection() only pass their arguments on. A row arrives as QML
// sent it and is checked in the method that uses it, against the list gathered last.
void SettingsScreen::on_sign_in(int row, const QString& password) { sign_in(row, password); }
void SettingsScreen::on_sign_out() { sign_out(); }
void SettingsScreen::on_create_account(const QString& name, const QString& password) { create_account(name, password); }
void SettingsScreen::on_delete_account(int row) { delete_account(row); }
void SettingsScreen::on_unlock_settings(const QString& password) { unlock_settings(password); }
void SettingsScreen::on_create_profile(const QString& name, bool kids) { create_profile(name, kids); }
void SettingsScreen::on_select_profile(int row) { select_profile(row); }
void SettingsScreen::on_unlock_profile(const QString& pin) { unlock_profile(pin); }
void SettingsScreen::on_set_profile_pin(const QString& pin) { set_profile_pin(pin); }
void SettingsScreen::on_save_user(const QString& name, const QString& icon) { edit_account(name, icon); }
void SettingsScreen::on_install_addon(const QString& kind, const QString& address) { install_addon(kind, address); }
void SettingsScreen::on_remove_addon(const QString& kind, int row) { remove_addon(kind, row); }
void SettingsScreen::on_link_addon_sync(const QString& email, const QString& password) { link_addon_sync(email, password); }
void SettingsScreen::on_sync_addons_now() { sync_addons_now(); }
void SettingsScreen::on_unlink_addon_sync() { unlink_addon_sync(); }
void SettingsScreen::on_connection_action(int card, const QString& action_id) { connection_action(card, action_id); }
void SettingsScreen::on_set_connection_field(const QString& field, int card, const QString& value) {
    set_connection_field(field, card, value);
}
void SettingsScreen::on_save_connection(int card) { save_connection(card); }

// ---------------------------------------------------------------- shown and left

void SettingsScreen::route_leaving(bool record) {
    (void)record;
    // What the page holds is dropped whether or not the route is recorded. leave() clears shown_,
    // so a route_shown() for another route that follows does not run it a second time.
    if (shown_) leave();
}

void SettingsScreen::route_shown(const Route& route) {
    if (route.kind != Route::Kind::Settings) {
        if (shown_) leave();
        return;
    }
    // Only the step from closed to open may ask for the focus. A route shown again while Settings
    // are open just refreshes, and the focus stays where the user put it.
    if (!shown_) {
        shown_ = true;
        // Opened by keys: the settings content takes the focus once it is built.
        if (QObject* focus = app_.global("FocusState"); focus && focus->property("keyboardActive").toBool())
            focus_pending_ = true;
    }
    refresh_settings();
}

bool SettingsScreen::owns_form_errors(std::string_view owner) const { return shown_ && owner == kSettingsNotices; }

// A frame made later opens on its first section unless it is told another; a place asked for
// ends with the Settings left.
void SettingsScreen::leave() {
    // Cleared before the rest, so that a refresh or rebuild set off by one of the steps below
    // returns at once.
    shown_ = false;
    place_asked_.reset();
    if (app_.ui_ready()) set_place({});
    refresh_timer_.stop();
    // Whatever is still on its way belongs to the Settings left.
    ++generation_;
    gathering_reads_.cancel();
    // The source just cancelled belongs to the reads of this visit; the next visit needs a fresh
    // one, or its reads would start out cancelled.
    gathering_reads_ = CancelSource();
    // Has to be reset by hand: the callback that normally does it returns early once the
    // generation has moved on. Left true, the next visit would only set again_ and never gather.
    gathering_ = false;
    again_ = false;
    focus_pending_ = false;
    focus_timer_.stop();
    // A form's error ends with the Settings it was typed in.
    app_.end_owned_notice(kSettingsNotices);
    // What was typed into the cards goes with the Settings closed; so do their QR pictures.
    form_values_.clear();
    drop_card_pictures();
}

// Told by the frame, which is there only while Settings are shown (a new one tells it as it is
// made, before the route says Settings are shown).
void SettingsScreen::on_section_shown(const QString& section) { shown_section_ = section.toStdString(); }

void SettingsScreen::remember(FocusSnapshot& snapshot) const {
    if (app_.route().kind == Route::Kind::Settings && !shown_section_.empty())
        snapshot.settings_section = shown_section_;
}

// Counterpart of remember(): the section kept in the snapshot goes to the root again when the step
// back lands on Settings. A plan that shows nothing, or another route, leaves the root as it is.
void SettingsScreen::going_back(const BackPlan& plan) {
    if (!plan.show || plan.show->kind != Route::Kind::Settings || !app_.ui_ready()) return;
    app_.set_root("settingsSection", QString::fromStdString(plan.settings_section.value_or("")));
}

void SettingsScreen::open_place(const SettingsPlace& place) {
    if (!app_.ui_ready()) return;
    place_asked_ = place;
    // Data gathered before the request does not count, so show_place_asked() waits for the next
    // answer. A gathering already running cannot end the wait either: refresh_settings() below
    // marks it for a repeat, and its own answer is thrown away.
    place_gathered_ = false;
    // A frame made next opens on the section at once (no anchor yet: the gathering says whether
    // the section is there); one shown already turns to it when the gathering has said so.
    set_place({});
    // From another route, the gathering comes with route_shown() once the page opens. With
    // Settings already open no route is pushed, so it has to be asked for here.
    if (app_.route().kind != Route::Kind::Settings) {
        app_.set_root("settingsSection", QString::fromStdString(place.section));
        app_.push_route(Route::of(Route::Kind::Settings), true);
        return;
    }
    refresh_settings();
}

void SettingsScreen::set_place(const SettingsPlace& place) {
    app_.set_root("settingsSection", QString::fromStdString(place.section));
    app_.set_root("settingsAnchor", QString::fromStdString(place.anchor));
}

// After the settings state: the frame finds the section among the rows it was just given. The
// place shown ends the wait; behind the lock it waits for the gathering after an unlock.
void SettingsScreen::show_place_asked(const SettingsView& view) {
    // rebuild() also comes here for changes that no gathering brought, such as a new skin. The
    // place then stays asked for and is left for later.
    if (!place_asked_ || !place_gathered_) return;
    const SettingsLanding landing = settings_landing(*place_asked_, view.sections, view.account);
    if (!landing.waiting) place_asked_.reset();
    set_place(landing.shown);
}

// An identity change ends a PIN wait and a place asked for (the session it was asked in is
// over), and shows the settings of the new identity.
void SettingsScreen::identity_changed() {
    pin_waiting_.reset();
    place_asked_.reset();
    // What the screen wrote was the identity before's; the new one's values are gathered.
    writes_.forget_shown();
    // Typed for the identity before: never submitted for the new one.
    form_values_.clear();
    // If a gathering for the identity before is still running, this marks it for a repeat, so its
    // answer is never stored or shown for the new one.
    refresh_settings();
}

// ---------------------------------------------------------------- gathering

void SettingsScreen::refresh_settings() {
    if (!shown_ || !app_.ui_ready()) return;
    // Requests made during a run fold into one: three changes while it gathers set again_ three
    // times and lead to a single further gathering.
    if (gathering_) {
        again_ = true;
        return;
    }
    start_gathering();
}

void SettingsScreen::start_gathering() {
    gathering_ = true;
    again_ = false;
    // Suppose this run gets number 7. Leaving Settings raises generation_ to 8, and the answer,
    // which still carries 7, is dropped by the callback.
    const std::uint64_t generation = ++generation_;
    // Taken before any service is read. A value written after this point may be absent from the
    // snapshot, and the mark is how writes_ tells it from the older ones.
    const std::uint64_t mark = writes_.gathering_started();
    ModuleHost& host = app_.host();
    const std::shared_ptr<CapabilityReader> reader = host.capabilities();
    SettingsSources sources;
    sources.identity = host.current_session();
    sources.accounts = screen_service_of(*reader, capability_accounts());
    sources.profiles = screen_service_of(*reader, capability_profiles());
    sources.catalog_addons = screen_service_of(*reader, capability_catalog_addons());
    sources.source_addons = screen_service_of(*reader, capability_source_addons());
    sources.addon_sync = screen_service_of(*reader, capability_addon_sync());
    sources.preferences = screen_service_of(*reader, capability_preferences());
    sources.connections = providers_with_prefix<ConnectionService>(*reader, kFamilyConnection);
    if (sources.accounts) sources.avatars = sources.accounts->account_avatars();

    SettingsViewContext context;
    // sources is moved into the gathering below, so what the view must know about each service is
    // noted here first. A null service becomes a false flag.
    context.identity = sources.identity;
    context.accounts_available = sources.accounts != nullptr;
    context.profiles_available = sources.profiles != nullptr;
    context.catalog_addons_available = sources.catalog_addons != nullptr;
    context.source_addons_available = sources.source_addons != nullptr;
    context.addon_sync_available = sources.addon_sync != nullptr;
    context.preferences_available = sources.preferences != nullptr;
    if (sources.addon_sync) context.addon_sync_name = sources.addon_sync->display_name();

    QPointer<SettingsScreen> self(this);
    app_.run_ui_task_outcome<SettingsSnapshot>(
        gather_settings(std::move(sources)), gathering_reads_,
        [self, generation, mark, context = std::move(context)](TaskOutcome<SettingsSnapshot> outcome) mutable {
            // self has to be tested before its generation_ is read. An outdated answer leaves
            // gathering_ alone too, because the flag may by now belong to a newer run.
            if (!self || generation != self->generation_) return;
            self->gathering_ = false;
            // Comes before the check for failure: a run that failed while a change was waiting
            // shows no notice and is simply done again.
            if (self->again_) {
                // Something changed while it ran: this answer may already be out of date.
                self->start_gathering();
                return;
            }
            // A failed run leaves data_ and gathered_ as they were, so the page keeps its last
            // good content. The timer is not touched either: if it was running, it brings the next
            // attempt.
            if (!outcome) {
                self->app_.show_notice(QStringLiteral("A background task failed: ") + screen_text(outcome.error().text));
                return;
            }
            self->data_ = std::move(*outcome);
            self->gathered_once_ = true;
            // Set before rebuild(), which shows an asked place only with this flag up. The same
            // goes for data_, gathered_, writes_ and form_values_: the state is built from them,
            // so all have to be current by then.
            self->place_gathered_ = true;
            self->gathered_ = std::move(context);
            // Values written before this gathering began are in it; later ones still show over it.
            self->writes_.gathering_applied(mark);
            // A card gone from the list takes what was typed into it along.
            self->form_values_.keep_cards_of(self->data_);
            self->rebuild();
            // A card waiting for a sign-in is asked again every few seconds; nothing else is.
            if (!settings_need_refresh(self->data_, self->cards_busy_)) {
                self->refresh_timer_.stop();
            } else {
                const int interval = static_cast<int>(settings_refresh_interval(self->cards_busy_).count());
                // Setting the interval of a running QTimer, or starting it again, begins its count
                // anew. Both are therefore done only when needed, and a timer already running at
                // the right interval keeps its beat.
                if (self->refresh_timer_.interval() != interval) self->refresh_timer_.setInterval(interval);
                if (!self->refresh_timer_.isActive()) self->refresh_timer_.start();
            }
        });
}

// Joins two ages of data: gathered_ holds what the last gathering found, and the rest is read at
// the moment of the call. That is why a changed skin, PIN wait or busy flag needs only rebuild()
// and no new gathering.
SettingsViewContext SettingsScreen::context_now() const {
    SettingsViewContext context = gathered_;
    context.pin_waiting = pin_waiting_;
    const Appearance& appearance = app_.appearance();
    // Appends to the copy, not to gathered_, so the names do not pile up from one call to the
    // next.
    for (const Skin& skin : appearance.skins()) context.skin_names.push_back(skin.name);
    // Stays 0 when the skin in use is not in the list. With the ids a, b, c and b in use, the loop
    // stops at 1.
    context.skin_index = 0;
    for (std::size_t i = 0; i < appearance.skins().size(); ++i) {
        if (appearance.skins()[i].id == appearance.skin().id) {
            context.skin_index = static_cast<int>(i);
            break;
        }
    }
    context.card_size = appearance.card_size();
    context.display_full_screen = appearance.full_screen_mode();
    context.modules = screen_module_status_lines(app_.host());
    context.now_unix = static_cast<std::int64_t>(std::time(nullptr));
    context.addon_sync_busy = addon_sync_busy_;
    context.addon_installing = addon_installing_.toStdString();
    context.cards_busy = cards_busy_;
    return context;
}

void SettingsScreen::rebuild() {
    if (!shown_ || !app_.ui_ready()) return;
    // A copy, so that preferences with newly written values can be put over it while data_ stays
    // as gathered.
    SettingsSnapshot shown = data_;
    shown.preferences = shown_preferences();
    const SettingsView view = build_settings_view(shown, context_now());
    // Filled in the same order as the skin names in context_now(), so a position in one list means
    // the same skin in the other.
    shown_skins_.clear();
    for (const Skin& skin : app_.appearance().skins()) shown_skins_.push_back(skin.id);
    QVariantMap state = settings_state_map(view, card_pictures(view));
    // An equal state is not assigned again, which spares QML an update after a gathering that
    // brought nothing new. applied_once_ lets the first state through even if it equals the map
    // applied_ starts with.
    if (!applied_once_ || state != applied_) {
        applied_ = state;
        applied_once_ = true;
        ++assignments_;
        app_.set_root("settingsState", state);
    }
    // Stands outside the comparison above: a place asked for has to be shown even when the state
    // itself did not change.
    show_place_asked(view);
    if (!focus_pending_) return;
    // Cleared before the delay starts, so the focus is handed over once per opening and later
    // rebuilds do not take it again. The delayed call still checks shown_, as Settings may be
    // closed by then.
    focus_pending_ = false;
    QPointer<SettingsScreen> self(this);
    focus_timer_.start(this, kFocusDelay, [self] {
        if (self && self->shown_) self->app_.focus().hand_focus_to_screen();
    });
}

// ---------------------------------------------------------------- accounts

void SettingsScreen::sign_in(int row, const QString& password) {
    // QML's row is checked against the accounts gathered last. A row that no longer fits ends the
    // call without a message.
    const auto at = settings_row(row, data_.accounts.size());
    if (!at) return;
    sign_in_task(app_, data_.accounts[*at], password.toStdString(), kSettingsNotices);
}

void SettingsScreen::sign_out() {
    auto accounts = screen_service_of(*app_.host().capabilities(), capability_accounts());
    if (!accounts) return;
    // Called directly, with no task and no callback. Nothing is refreshed here either:
    // identity_changed() is the method that clears what was typed and gathers for a new identity.
    accounts->sign_out_account();
    app_.show_notice(QStringLiteral("Signed out"));
}

void SettingsScreen::create_account(const QString& name, const QString& password) {
    QPointer<SettingsScreen> self(this);
    // The form error, if there is one, carries kSettingsNotices as its owner, so leave() can end
    // it together with the form it belongs to.
    create_account_task(
        app_, name.toStdString(), screen_text_or_none(password),
        [self] {
            if (self) self->refresh_settings();
        },
        {}, kSettingsNotices);
}

void SettingsScreen::delete_account(int row) {
    const auto at = settings_row(row, data_.accounts.size());
    if (!at) return;
    auto accounts = screen_service_of(*app_.host().capabilities(), capability_accounts());
    if (!accounts) {
        app_.show_notice(QString::fromLatin1(kAccountsMissingText));
        return;
    }
    // Copied before the task starts, because a gathering may replace data_ in the meantime. The
    // row could then mean another account, while the id and the name in the notice still belong to
    // the chosen one.
    const AccountSummary chosen = data_.accounts[*at];
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(delete_in_background(std::move(accounts), chosen.id),
                                          [self, name = chosen.name](ServiceResult<void> done) {
                                              if (!self) return;
                                              if (!done) {
                                                  // Unlike the form errors elsewhere, this notice is
                                                  // given no owner, so leave() does not end it with
                                                  // the Settings.
                                                  self->app_.show_notice(screen_failure(done.error()));
                                                  return;
                                              }
                                              self->app_.show_notice(QStringLiteral("Deleted the account ") + screen_text(name) +
                                                                     QStringLiteral("."));
                                              self->refresh_settings();
                                          });
}

void SettingsScreen::unlock_settings(const QString& password) {
    auto accounts = screen_service_of(*app_.host().capabilities(), capability_accounts());
    if (!accounts) {
        app_.show_notice(QString::fromLatin1(kAccountsMissingText));
        return;
    }
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(unlock_in_background(std::move(accounts), password.toStdString()),
                                          [self](ServiceResult<void> done) {
                                              if (!self) return;
                                              if (!done) {
                                                  self->app_.show_form_error(screen_failure(done.error()),
                                                                             kSettingsNotices);
                                                  return;
                                              }
                                              self->app_.show_notice(QStringLiteral(
                                                  "Settings unlocked until you sign out or switch accounts."));
                                              // The page still shows the locked state until this
                                              // gathering lands. Its rebuild() also tries a place
                                              // that was waiting behind the lock once more.
                                              self->refresh_settings();
                                          });
}

void SettingsScreen::edit_account(const QString& name, const QString& icon) {
    auto accounts = screen_service_of(*app_.host().capabilities(), capability_accounts());
    // Edits the account of the current session, not one picked by row. With nobody signed in or no
    // service the call ends silently, where delete_account() would show a notice for the missing
    // service.
    const std::optional<AccountId> account = app_.host().current_session().account_id();
    if (!accounts || !account) return;
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<AccountSummary>>(
        edit_in_background(std::move(accounts), *account, name.toStdString(), icon.toStdString()),
        [self](ServiceResult<AccountSummary> done) {
            if (!self) return;
            if (!done) {
                self->app_.show_form_error(screen_failure(done.error()), kSettingsNotices);
                return;
            }
            // The account button and the account line follow the new name and icon.
            self->app_.appearance().load_account_label();
            self->refresh_settings();
        });
}

// ---------------------------------------------------------------- profiles

void SettingsScreen::create_profile(const QString& name, bool kids) {
    auto profiles = screen_service_of(*app_.host().capabilities(), capability_profiles());
    const std::optional<AccountId> account = app_.host().current_session().account_id();
    if (!profiles || !account) return;
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<ProfileSummary>>(
        create_profile_in_background(std::move(profiles), *account, name.toStdString(), kids),
        [self](ServiceResult<ProfileSummary> done) {
            if (!self) return;
            if (!done) {
                self->app_.show_form_error(screen_failure(done.error()), kSettingsNotices);
                return;
            }
            // The name comes from the profile the service answered with, not from the text typed.
            self->app_.show_notice(QStringLiteral("Profile ") + screen_text(done->name) + QStringLiteral(" created"));
            self->refresh_settings();
        });
}

void SettingsScreen::select_profile(int row) {
    auto profiles = screen_service_of(*app_.host().capabilities(), capability_profiles());
    const std::optional<AccountId> account = app_.host().current_session().account_id();
    if (!profiles || !account) return;
    // The row is looked up in the profiles gathered last, but the profile in use is read from the
    // session now, so a switch made since that gathering counts.
    const ProfileChoice choice = choose_profile(row, data_.profiles, app_.host().current_session().profile_id());
    switch (choice.kind) {
    case ProfileChoice::Kind::Nothing: return;
    // Nothing is entered here. A PIN prompt still open is closed, and without one the state is not
    // rebuilt.
    case ProfileChoice::Kind::Kept:
        if (pin_waiting_) {
            pin_waiting_.reset();
            rebuild();
        }
        return;
    // Nothing goes to the service yet. pin_waiting_ makes the rebuilt state show the prompt, and
    // unlock_profile() carries on from it. Choosing another profile that needs a PIN replaces the
    // wait, so there is one prompt at most.
    case ProfileChoice::Kind::AskPin:
        pin_waiting_ = choice.profile;
        rebuild();
        return;
    case ProfileChoice::Kind::Enter: break;
    }
    // Entering a profile that asks for no PIN ends a prompt left open for another, before the
    // service has answered.
    if (pin_waiting_) {
        pin_waiting_.reset();
        rebuild();
    }
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(enter_in_background(std::move(profiles), *account, choice.profile, std::nullopt),
                                          [self](ServiceResult<void> done) {
                                              // Only a failure is handled here. The settings for a
                                              // new identity are gathered by identity_changed().
                                              if (self && !done) self->app_.show_notice(screen_failure(done.error()));
                                          });
}

void SettingsScreen::unlock_profile(const QString& pin) {
    auto profiles = screen_service_of(*app_.host().capabilities(), capability_profiles());
    const std::optional<AccountId> account = app_.host().current_session().account_id();
    if (!profiles || !account) return;
    // The waiting profile may have gone from the list since the prompt was opened. A negative
    // index ends the wait, and past this check it can be used as an unsigned index.
    const int waiting_row = pin_profile_index(pin_waiting_, data_.profiles);
    if (waiting_row < 0) {
        pin_waiting_.reset();
        return;
    }
    // Nothing typed: nothing is tried, the prompt stays and asks for the PIN.
    if (const auto ask = unlock_without_pin_text(pin.toStdString(),
                                                 data_.profiles[static_cast<std::size_t>(waiting_row)].name)) {
        app_.show_form_error(screen_text(*ask), kSettingsNotices);
        return;
    }
    // Keeps the id for the task and empties the member in one step. rebuild() reads the member, so
    // it has to be empty before that call.
    const std::optional<ProfileId> waiting = std::exchange(pin_waiting_, std::nullopt);
    // The wait is over as soon as the PIN is sent: the form goes now, not once the answer and the
    // next gathering are in (the profile's chip shows it entered when that gathering lands).
    rebuild();
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(
        enter_in_background(std::move(profiles), *account, waiting, pin.toStdString()), [self](ServiceResult<void> done) {
            // A refused PIN does not reopen the prompt: pin_waiting_ stays empty, and the profile
            // has to be chosen again.
            if (!self || done) return;
            self->app_.show_form_error(screen_failure(done.error()), kSettingsNotices);
            self->refresh_settings();
        });
}

void SettingsScreen::set_profile_pin(const QString& pin) {
    auto profiles = screen_service_of(*app_.host().capabilities(), capability_profiles());
    // The session is read once, so that the account and the profile come from the same moment. The
    // account id is later taken without a check of its own, on the strength of an active profile.
    const IdentityState identity = app_.host().current_session();
    const std::optional<ProfileId> active = identity.profile_id();
    if (!profiles || !active) return;
    const auto listed = std::ranges::find(data_.profiles, *active, &ProfileSummary::id);
    // Whether there is a PIN to remove is known from the last gathering. A profile missing from
    // that list counts as having none.
    const SetPinRequest request = set_pin_request(pin.toStdString(), listed != data_.profiles.end() && listed->has_pin);
    if (request == SetPinRequest::AskForDigits) {
        app_.show_form_error(screen_text(std::string(kPinNothingToRemoveText)), kSettingsNotices);
        return;
    }
    const bool removing = request == SetPinRequest::Remove;
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(
        set_pin_in_background(std::move(profiles), *identity.account_id(), *active, screen_text_or_none(pin)),
        [self, removing](ServiceResult<void> done) {
            if (!self) return;
            if (!done) self->app_.show_form_error(screen_failure(done.error()), kSettingsNotices);
            else self->app_.show_notice(removing ? QStringLiteral("PIN removed.") : QStringLiteral("PIN set for this profile."));
            // Gathers after a failure as well, because has_pin decides how the next request is
            // understood and should match what the service holds.
            self->refresh_settings();
        });
}

} // namespace nortavine::desktop
