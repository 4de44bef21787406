// The settings tasks of the add-ons and services pages: installing and removing add-ons, the
// add-on sync's link, sync and unlink, and the connection cards' fields, forms and actions; and the
// cards' QR pictures in the window's image://qr store.
#include "screens/settings/settings_screen.hpp"

#include "app/controller.hpp"
#include "app/queued_call.hpp"
#include "kit/core/failure_texts.hpp"
#include "kit/qr_image_provider.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/addon_sync.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/log/log.hpp"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("settings");

// Gives null when the capability is not there and drops the reason, so callers only test a
// pointer. The tasks look their service up at each call and keep none between calls, so a module
// that has gone is noticed at the next press.
template <class I>
std::shared_ptr<I> services_find(const CapabilityReader& reader, const Capability<I>& capability) {
    auto found = require_service(reader, capability);
    return found ? std::move(*found) : nullptr;
}

QString services_text(const std::string& value) { return QString::fromStdString(value); }

// The household's words for a failure a service reported, its own message kept for the log.
QString services_failure(std::string_view doing, const ServiceError& error, std::string_view service_name = {}) {
    return services_text(shown_failure_text(kLog, doing, error, FailureSource::Service, service_name));
}

// For a task that broke before it gave a result, as opposed to a service that answered with an
// error (services_failure). Callers use it only for Kind::Failed, so a cancelled task shows no
// notice.
QString services_failed_text(const TaskFailure& failure) {
    return QStringLiteral("A background task failed: ") + services_text(failure.text);
}

// Runs `work` on the runtime and hands `then` its outcome on the UI thread, whatever it is: a
// value, a task that failed, or one cancelled (the controller going). Busy flags are cleared
// there, so no outcome can leave one set.
template <class T>
void services_run_to_the_end(Controller& app, Task<T> work, std::function<void(TaskOutcome<T>)> then) {
    QPointer<Controller> controller(&app);
    auto done = [controller, then = std::move(then)](TaskOutcome<T> outcome) mutable {
        // The outcome is packed into a step of its own because it has to travel to the UI thread;
        // it is moved all the way, which is why both lambdas are mutable.
        auto step = [controller, then = std::move(then), outcome = std::move(outcome)]() mutable {
            // Tested when the queued step runs, not when it is posted: the controller can go in
            // between, and then `then` is not called.
            if (controller) then(std::move(outcome));
        };
        post_queued(controller.data(), std::move(step));
    };
    // Tasks that hold a busy flag come through here. The callbacks given to run_ui_task in this
    // class take only the task's value, so they could not clear a flag after a task that broke.
    app.host().runtime().spawn_then<T>(std::move(work), app.lifetime(), std::move(done));
}

// ---------------------------------------------------------------- background halves

Task<ServiceResult<AddonListing>> services_add_catalog(std::shared_ptr<CatalogAddonsService> addons, IdentityState identity,
                                                       std::string address) {
    // As in the other background halves, the service and the texts are parameters by value, so the
    // coroutine's frame owns them until the service has answered.
    co_return co_await addons->add_catalog_addon(std::move(identity), std::move(address));
}

Task<ServiceResult<AddonListing>> services_add_source(std::shared_ptr<SourceAddonsService> addons, IdentityState identity,
                                                      std::string address) {
    auto added = co_await addons->add_source_addon(std::move(identity), std::move(address));
    // The error is wrapped anew because the result type changes here: the source service's own
    // add-on type becomes an AddonListing, which lets install_addon treat both kinds with one task
    // type and one callback.
    if (!added) co_return std::unexpected(std::move(added.error()));
    AddonListing listing = std::move(*added);
    co_return listing;
}

Task<ServiceResult<void>> services_remove_catalog(std::shared_ptr<CatalogAddonsService> addons, IdentityState identity,
                                                  std::string address) {
    co_return co_await addons->remove_catalog_addon(std::move(identity), std::move(address));
}

Task<ServiceResult<void>> services_remove_source(std::shared_ptr<SourceAddonsService> addons, IdentityState identity,
                                                 std::string address) {
    co_return co_await addons->remove_source_addon(std::move(identity), std::move(address));
}

// Links, then mirrors the account's add-ons at once; a link that fails starts no sync.
Task<ServiceResult<SyncReport>> services_link_and_sync(std::shared_ptr<AddonSyncService> sync, IdentityState identity,
                                                       std::string email, std::string password) {
    // The identity is copied for the link and moved only into the sync after it; moving it here
    // would leave the second call without it.
    auto linked = co_await sync->link_account(identity, std::move(email), std::move(password));
    if (!linked) co_return std::unexpected(std::move(linked.error()));
    // A sync that fails after a good link comes back as a failure too, although the account is
    // linked by then. The caller therefore gathers the settings again in both cases.
    co_return co_await sync->sync_now(std::move(identity));
}

Task<ServiceResult<SyncReport>> services_sync_now(std::shared_ptr<AddonSyncService> sync, IdentityState identity) {
    co_return co_await sync->sync_now(std::move(identity));
}

Task<ServiceResult<void>> services_unlink(std::shared_ptr<AddonSyncService> sync, IdentityState identity) {
    co_return co_await sync->unlink_account(std::move(identity));
}

Task<ServiceResult<std::string>> services_card_action(std::shared_ptr<ConnectionService> connection, IdentityState identity,
                                                      std::string action_id) {
    co_return co_await connection->action(std::move(identity), std::move(action_id));
}

Task<ServiceResult<std::string>> services_card_submit(std::shared_ptr<ConnectionService> connection, IdentityState identity,
                                                      FieldValues values) {
    co_return co_await connection->submit(std::move(identity), std::move(values));
}

// Only the exact text "source" means a source add-on; any other kind is handled as a catalog
// add-on.
bool services_source_kind(const QString& kind) { return kind == QStringLiteral("source"); }

// The image store's name for a card's picture: its service with '@' made plain.
QString services_picture_name(const std::string& service) {
    // For a service "abc@1" the name is "card-abc-1". Storing and clearing a picture both go
    // through this function, since a picture is cleared under the name it was stored with.
    QString name = QStringLiteral("card-") + services_text(service);
    name.replace(QLatin1Char('@'), QLatin1Char('-'));
    return name;
}

} // namespace

// ---------------------------------------------------------------- add-ons

void SettingsScreen::set_addon_installing(const QString& kind) {
    // Setting the same kind again skips the rebuild.
    if (addon_installing_ == kind) return;
    addon_installing_ = kind;
    rebuild();
}

void SettingsScreen::install_addon(const QString& kind, const QString& address) {
    // Checked before the running install, so a blank address gets its form error even while
    // another add-on is being installed.
    if (addon_address_blank(address.toStdString())) {
        app_.show_form_error(services_text(std::string(kAddonAddressMissingText)), kSettingsNotices);
        return;
    }
    // A second press while an add-on's server is still asked starts nothing.
    if (!addon_installing_.isEmpty()) return;
    const std::shared_ptr<CapabilityReader> reader = app_.host().capabilities();
    // The identity is taken at the press and goes with the task, so a change of identity during
    // the install does not change whom the add-on is added for.
    const IdentityState identity = app_.host().current_session();
    // Stays empty when the module of the chosen kind is missing, which gives both kinds one shared
    // exit below.
    std::optional<Task<ServiceResult<AddonListing>>> work;
    if (services_source_kind(kind)) {
        if (auto addons = services_find(*reader, capability_source_addons()))
            work.emplace(services_add_source(std::move(addons), identity, address.toStdString()));
    } else if (auto addons = services_find(*reader, capability_catalog_addons())) {
        work.emplace(services_add_catalog(std::move(addons), identity, address.toStdString()));
    }
    if (!work) return; // the module is not there: nothing happens
    // Set only once there is work to run: the returns above have no callback that would clear it.
    // The kind is reduced to "source" or "catalog", whatever text the page sent.
    set_addon_installing(services_source_kind(kind) ? QStringLiteral("source") : QStringLiteral("catalog"));
    QPointer<SettingsScreen> self(this);
    services_run_to_the_end<ServiceResult<AddonListing>>(
        app_, std::move(*work), [self](TaskOutcome<ServiceResult<AddonListing>> outcome) {
            if (!self) return;
            // Cleared before the outcome is looked at, because the failure branches below return
            // early and a flag left set would block the next install.
            self->set_addon_installing(QString());
            if (!outcome) {
                // A cancelled task ends without a word; only one that broke gets a notice.
                if (outcome.error().kind == TaskFailure::Kind::Failed) self->app_.show_notice(services_failed_text(outcome.error()));
                return;
            }
            ServiceResult<AddonListing>& added = *outcome;
            if (!added) {
                // The service checked the address and the manifest before storing anything: the
                // list stays as it was, and the notice says why.
                self->app_.show_notice(services_text(
                    shown_failure_text(kLog, "the add-on could not be installed", added.error(), FailureSource::Addon)));
                return;
            }
            self->app_.show_notice(QStringLiteral("Installed ") + services_text(added->name));
            // Only a successful install changed the list, so only this path gathers again.
            self->refresh_settings();
        });
}

void SettingsScreen::remove_addon(const QString& kind, int row) {
    const bool source = services_source_kind(kind);
    // The row counts in the list of the last gathering applied. With three add-ons listed, rows 0
    // to 2 name one, while -1 and 3 end at the test below.
    const std::vector<AddonListing>& listed = source ? data_.source_addons : data_.catalog_addons;
    const auto at = settings_row(row, listed.size());
    if (!at) return;
    // Copied out of `data_`, which a later gathering replaces while the task runs. From here on
    // the add-on is known by its address and no longer by its row.
    std::string address = listed[*at].url;
    const std::shared_ptr<CapabilityReader> reader = app_.host().capabilities();
    const IdentityState identity = app_.host().current_session();
    std::optional<Task<ServiceResult<void>>> work;
    if (source) {
        if (auto addons = services_find(*reader, capability_source_addons()))
            work.emplace(services_remove_source(std::move(addons), identity, std::move(address)));
    } else if (auto addons = services_find(*reader, capability_catalog_addons())) {
        work.emplace(services_remove_catalog(std::move(addons), identity, std::move(address)));
    }
    if (!work) return;
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(std::move(*work), [self](ServiceResult<void> removed) {
        if (!self) return;
        if (!removed) {
            self->app_.show_notice(services_failure("the add-on could not be removed", removed.error()));
            // The list is left as it is after a failure, so nothing is gathered again.
            return;
        }
        self->app_.show_notice(QStringLiteral("Add-on removed"));
        self->refresh_settings();
    });
}

// ---------------------------------------------------------------- the add-on sync

void SettingsScreen::set_addon_sync_busy(bool busy) {
    // An unchanged flag needs no rebuild.
    if (addon_sync_busy_ == busy) return;
    addon_sync_busy_ = busy;
    rebuild();
}

void SettingsScreen::link_addon_sync(const QString& email, const QString& password) {
    if (!addon_sync_idle()) return;
    auto sync = services_find(*app_.host().capabilities(), capability_addon_sync());
    if (!sync) return;
    // Set after the service is found, since a return without a task would leave the flag set, and
    // before the task starts, so that no second link or sync can slip in.
    set_addon_sync_busy(true);
    // Read now because the pointer is moved into the task below; the callback needs the name for
    // its notices.
    std::string name = sync->display_name();
    QPointer<SettingsScreen> self(this);
    services_run_to_the_end<ServiceResult<SyncReport>>(
        app_, services_link_and_sync(std::move(sync), app_.host().current_session(), email.toStdString(), password.toStdString()),
        [self, name = std::move(name)](TaskOutcome<ServiceResult<SyncReport>> outcome) {
            if (!self) return;
            // Comes before the outcome is examined, so a link that failed, broke or was cancelled
            // frees the sync just as a good one does.
            self->set_addon_sync_busy(false);
            if (!outcome) {
                // There are three layers to tell apart: `outcome` says whether the task ran to its
                // end, `*outcome` whether the service succeeded, and `**outcome` is the report.
                if (outcome.error().kind == TaskFailure::Kind::Failed) self->app_.show_notice(services_failed_text(outcome.error()));
            } else if (!*outcome) {
                self->app_.show_notice(services_failure("the add-on sync failed", outcome->error(), name));
            } else {
                self->app_.show_notice(services_text(addon_link_notice(**outcome, name)));
            }
            // Runs after a failure as well: the link may have been made and only the sync after it
            // failed, and the page has to show that link.
            self->refresh_settings();
        });
}

void SettingsScreen::sync_addons_now() {
    if (!addon_sync_idle()) return;
    auto sync = services_find(*app_.host().capabilities(), capability_addon_sync());
    if (!sync) return;
    // The same flag as for a link, so the two exclude each other and both hold back an unlink.
    set_addon_sync_busy(true);
    std::string name = sync->display_name();
    QPointer<SettingsScreen> self(this);
    services_run_to_the_end<ServiceResult<SyncReport>>(
        app_, services_sync_now(std::move(sync), app_.host().current_session()),
        [self, name = std::move(name)](TaskOutcome<ServiceResult<SyncReport>> outcome) {
            if (!self) return;
            self->set_addon_sync_busy(false);
            if (!outcome) {
                if (outcome.error().kind == TaskFailure::Kind::Failed) self->app_.show_notice(services_failed_text(outcome.error()));
            } else if (!*outcome) {
                self->app_.show_notice(services_failure("the add-on sync failed", outcome->error(), name));
            } else {
                const SyncReport& report = **outcome;
                // The first count is widened before the addition, so the sum is made in 64 bits.
                // With 3 catalog and 2 source add-ons added, 1 removed and 4 skipped, the notice
                // reads "Sync complete: 5 added, 1 removed, 4 unchanged or skipped."
                const std::uint64_t added = std::uint64_t{report.catalog_added} + report.source_added;
                self->app_.show_notice(QStringLiteral("Sync complete: %1 added, %2 removed, %3 unchanged or skipped.")
                                           .arg(added)
                                           .arg(report.removed)
                                           .arg(report.skipped));
            }
            self->refresh_settings();
        });
}

void SettingsScreen::unlink_addon_sync() {
    // Not under a link or a sync: the link would be undone under it.
    if (!addon_sync_idle()) return;
    auto sync = services_find(*app_.host().capabilities(), capability_addon_sync());
    if (!sync) return;
    std::string name = sync->display_name();
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(services_unlink(std::move(sync), app_.host().current_session()),
                                          [self, name = std::move(name)](ServiceResult<void> done) {
                                              if (!self) return;
                                              if (!done)
                                                  self->app_.show_notice(
                                                      services_failure("the add-on sync could not be unlinked", done.error(), name));
                                              else
                                                  self->app_.show_notice(QStringLiteral(
                                                      "Stremio account unlinked. Imported add-ons were kept."));
                                              // Gathers again after a failure too, so the page
                                              // shows the link status the service reports now.
                                              self->refresh_settings();
                                          });
}

// ---------------------------------------------------------------- connection cards

std::shared_ptr<ConnectionService> SettingsScreen::connection_service_at(int card) const {
    // Goes from the place to the service's key through the last gathering, then from the key to
    // the service running now. Null means either that the place is outside the list or that the
    // service is no longer there; callers treat both alike.
    const std::optional<CapabilityKey> service = card_service_at(data_, card);
    if (!service) return nullptr;
    auto found = require_service<ConnectionService>(*app_.host().capabilities(), *service);
    return found ? std::move(*found) : nullptr;
}

void SettingsScreen::set_connection_field(const QString& field, int card, const QString& value) {
    // Outside Settings nothing is kept: closing them dropped what was typed.
    if (!shown_) return;
    form_values_.remember(data_, card, field.toStdString(), value.toStdString());
}

void SettingsScreen::save_connection(int card) {
    // Looked up before the typed values are taken: with the service gone the method returns here
    // and the values stay in the store. A service found also proves that the place is inside the
    // card list, which the dereference and the index below rely on.
    auto connection = connection_service_at(card);
    if (!connection) return;
    // The card's typed values leave the store with this submit; untouched fields are not sent.
    FieldValues values = form_values_.take(*card_service_at(data_, card));
    // The title is copied for the failure notice, since `data_` may hold another gathering by the
    // time the service answers.
    std::string name = data_.cards[static_cast<std::size_t>(card)].card.title;
    QPointer<SettingsScreen> self(this);
    app_.run_ui_task<ServiceResult<std::string>>(
        services_card_submit(std::move(connection), app_.host().current_session(), std::move(values)),
        [self, name = std::move(name)](ServiceResult<std::string> done) {
            if (!self) return;
            // The service's confirmation, possibly empty (which empties the notice line).
            self->app_.show_notice(done ? services_text(*done)
                                        : services_failure("a service card could not be saved", done.error(), name));
            // Gathers again whether or not the service took the values.
            self->refresh_settings();
        });
}

void SettingsScreen::connection_action(int card, const QString& action_id) {
    // An action that opens a title's page (a download's "Open") goes there, asking no service.
    if (const auto at = settings_row(card, data_.cards.size())) {
        // Tried before the service is looked up, so such an action works even when the card's
        // service has gone, and it marks no card busy.
        if (auto link = card_action_opens(data_.cards[*at].card, action_id.toStdString())) {
            app_.push_route(Route::details(std::move(link->title), std::move(link->episode)), true);
            return;
        }
    }
    auto connection = connection_service_at(card);
    if (!connection) return;
    // The busy mark is the service's key as text, not the card's place: a gathering applied while
    // the action runs can move the card, and the callback must still clear the right one.
    std::string service = fmt_capability_key(*card_service_at(data_, card));
    // A second press while the card's service is still asked starts nothing (an update's
    // Install runs for the whole download).
    if (std::ranges::find(cards_busy_, service) != cards_busy_.end()) return;
    std::string name = data_.cards[static_cast<std::size_t>(card)].card.title;
    cards_busy_.push_back(service);
    QPointer<SettingsScreen> self(this);
    // The action starts first, so the card read just after already says what it does (a check
    // that waits for a silent website says so at once); the card shows it busy at once too.
    services_run_to_the_end<ServiceResult<std::string>>(
        app_, services_card_action(std::move(connection), app_.host().current_session(), action_id.toStdString()),
        [self, name = std::move(name), service = std::move(service)](TaskOutcome<ServiceResult<std::string>> outcome) {
            if (!self) return;
            // Removes the mark first, whatever the outcome; the search before the push made sure
            // there is only one for this service.
            std::erase(self->cards_busy_, service);
            if (!outcome) {
                if (outcome.error().kind == TaskFailure::Kind::Failed) self->app_.show_notice(services_failed_text(outcome.error()));
            } else if (!*outcome) {
                self->app_.show_notice(services_failure("a service card's action failed", outcome->error(), name));
            } else if (!(*outcome)->empty()) {
                // An empty answer shows nothing and leaves the notice line alone, unlike a saved
                // card's, whose empty confirmation is passed on.
                self->app_.show_notice(services_text(**outcome));
            }
            // Takes the busy mark off the card at once, with the data already there; the gathering
            // asked for next brings the card's new content later.
            self->rebuild();
            self->refresh_settings();
        });
    // Shows the busy mark over the last gathering without waiting for the new one.
    rebuild();
    refresh_settings();
}

// ---------------------------------------------------------------- the cards' QR pictures

std::vector<QString> SettingsScreen::card_pictures(const SettingsView& view) {
    // One address per card, in the order of the rows, so the two lists can be read side by side.
    // Take A unchanged, B with a new code and C whose code has gone: the result is A's old
    // address, B's new one and an empty one, and C's picture is cleared.
    std::vector<QString> addresses;
    addresses.reserve(view.service_cards.size());
    // Pictures still in use move from `card_pictures_` into this map, so what remains in the old
    // one at the end is no longer shown.
    std::map<std::string, CardPicture> kept;
    for (const ServiceRow& card : view.service_cards) {
        if (card.qr_code.empty()) {
            // The empty address keeps the later cards at their own index. An earlier picture of
            // this card stays in the old map and is cleared by the last loop.
            addresses.emplace_back();
            continue;
        }
        auto before = card_pictures_.find(card.service);
        // Compares the code itself, so a card gathered again with the same code stores nothing and
        // keeps its address.
        if (before != card_pictures_.end() && before->second.image == card.qr_code) {
            addresses.push_back(before->second.address);
            // The address is read before the entry is taken out of the old map. Taking it out also
            // spares the picture from the clearing loop below.
            kept.insert(card_pictures_.extract(before));
            continue;
        }
        // Covers both a first picture and a changed one; the name depends only on the service, so
        // a changed picture goes under the name of the one before.
        const QString address = app_.qr_images().put(services_picture_name(card.service), qr_picture(card.qr_code)).toString();
        addresses.push_back(address);
        kept.insert_or_assign(card.service, CardPicture{card.qr_code, address});
        // The old entry has to go: the loop below would otherwise put an empty image under the
        // same name and wipe out the picture just stored.
        if (before != card_pictures_.end()) card_pictures_.erase(before);
    }
    // Pictures of cards that no longer show one leave the store.
    for (const auto& [service, picture] : card_pictures_) app_.qr_images().put(services_picture_name(service), QImage());
    // Replaced only after the loop above, which still needs the leftovers of the old map.
    card_pictures_ = std::move(kept);
    return addresses;
}

void SettingsScreen::drop_card_pictures() {
    // An empty image under the card's name is how a picture is taken out of the store.
    for (const auto& [service, picture] : card_pictures_) app_.qr_images().put(services_picture_name(service), QImage());
    // Forgetting the entries makes the next card_pictures store each code again; an entry kept
    // here would hand out the address of a picture that has been cleared.
    card_pictures_.clear();
}

} // namespace nortavine::desktop
