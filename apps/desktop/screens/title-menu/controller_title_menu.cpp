// The title menu: a card's actions (details, library, watched, the card's own entries) and an
// episode's (Play, Play manually), shown in the root's dialog, and the library and watched
// changes they make. The entries come from core/title_menu.hpp; this file asks the services and
// carries the choice out.
#include "app/controller.hpp"
#include "app/controller_texts.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"

#include <QStringList>

#include <utility>

namespace nortavine::desktop {
namespace {

// Shared by the code of this unit; its one use here is the debug line for a menu answer that
// arrives too late.
constexpr log::Logger kLog("shell");


// Flattens a failed capability lookup to a null pointer and drops the reason, so callers have one
// thing to test. Opening a menu treats null as "leave the entry out", while a chosen action treats
// it as a notice to show.
template <class Service>
std::shared_ptr<Service> service_or_null(const ModuleHost& host, Capability<Service> capability) {
    auto found = require_service(*host.capabilities(), capability);
    return found ? std::move(*found) : nullptr;
}

// ---- the background halves: each owns its service handle and arguments for its whole run

Task<MenuAnswer> ask_saved(std::shared_ptr<LibraryService> library, IdentityState identity, MediaId title) {
    // A null handle is an expected input: it ends here as Unknown, before anything is
    // dereferenced.
    if (!library) co_return MenuAnswer::Unknown;
    auto answer = co_await library->is_saved(std::move(identity), std::move(title));
    // value() is read only from a ready answer. Whatever else came back turns into Unknown, so a
    // failed question costs one entry and not the whole menu.
    if (!answer.is_ready()) co_return MenuAnswer::Unknown;
    co_return answer.value() ? MenuAnswer::Yes : MenuAnswer::No;
}

// Null `progress` is also how the caller says "don't ask", so a series card passes through here
// and comes out as Unknown.
Task<MenuAnswer> ask_watched(std::shared_ptr<ProgressService> progress, IdentityState identity, MediaId title) {
    if (!progress) co_return MenuAnswer::Unknown;
    auto answer = co_await progress->is_movie_finished(std::move(identity), std::move(title));
    if (!answer.is_ready()) co_return MenuAnswer::Unknown;
    co_return answer.value() ? MenuAnswer::Yes : MenuAnswer::No;
}

// Both fields start as Unknown, which adds no entry, so an answer that is never filled in can't
// offer a wrong action.
struct MenuAnswers {
    MenuAnswer saved = MenuAnswer::Unknown;
    MenuAnswer watched = MenuAnswer::Unknown;
};

// Both questions at once. `progress` is null when the watched state is not asked.
Task<MenuAnswers> ask_menu_answers(std::shared_ptr<LibraryService> library, std::shared_ptr<ProgressService> progress,
                                   IdentityState identity, MediaId title) {
    // `identity` and `title` are copied here and moved on the next line. Swapping the two lines
    // without swapping the moves would hand the second question moved-from values.
    Task<MenuAnswer> saved = ask_saved(std::move(library), identity, title);
    Task<MenuAnswer> watched = ask_watched(std::move(progress), std::move(identity), std::move(title));
    // The results come back in argument order, which is what ties the first name to the library
    // and the second to the progress.
    auto [saved_answer, watched_answer] = co_await gather_all(std::move(saved), std::move(watched));
    MenuAnswers answers;
    answers.saved = saved_answer;
    answers.watched = watched_answer;
    co_return answers;
}

// `library` must not be null, since it is dereferenced unchecked; set_library_saved tests it
// first. Saving hands over the whole MediaRef, removing needs just the id.
Task<ServiceResult<void>> change_library(std::shared_ptr<LibraryService> library, IdentityState identity,
                                         MediaRef title, bool save) {
    if (save) co_return co_await library->save(std::move(identity), std::move(title));
    co_return co_await library->remove(std::move(identity), std::move(title.id));
}

// `progress` must not be null; set_watched tests it first. The two directions are different
// service calls: marking writes a watched state, unmarking forgets the movie's.
Task<ServiceResult<void>> change_watched(std::shared_ptr<ProgressService> progress, IdentityState identity,
                                         MediaRef title, bool watched) {
    if (watched) {
        // Left empty, so the mark names the title itself and no episode of it.
        std::optional<EpisodeRef> no_episode;
        co_return co_await progress->mark_watched(std::move(identity), std::move(title), std::move(no_episode));
    }
    co_return co_await progress->forget_movie(std::move(identity), std::move(title.id));
}

} // namespace

// Needs root_ to exist, otherwise nothing is connected. The string form of connect matches names
// and parameter types at run time, so renaming a signal or slot, or changing an int, still
// compiles and then fails to connect. A second call would add a second set of connections and run
// each handler twice per signal.
void Controller::bind_title_menu_signals() {
    if (!root_) return;
    connect(root_, SIGNAL(showTitleActions(int, int)), this, SLOT(on_show_title_actions(int, int)));
    connect(root_, SIGNAL(openEpisodeMenu(int)), this, SLOT(on_open_episode_menu(int)));
    connect(root_, SIGNAL(runTitleMenuAction(int)), this, SLOT(on_run_title_menu_action(int)));
}

void Controller::on_show_title_actions(int row, int column) { show_title_actions(row, column); }

void Controller::on_open_episode_menu(int position) { open_episode_menu(position); }

void Controller::on_run_title_menu_action(int row) { run_title_menu_action(row); }

// ---------------------------------------------------------------- opening

void Controller::show_title_actions(int row, int column) {
    // Negative positions are refused before the casts to size_t, where -1 would become a huge
    // index.
    if (!ui_ready() || row < 0 || column < 0) return;
    // Comes before the bounds check, so the preview is cleared even if the position then names no
    // card.
    if (state_.hero_preview) clear_hero_preview();
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    // The row test must come first: the column test indexes row_items with it.
    if (r >= state_.cards.row_items.size() || c >= state_.cards.row_items[r].size()) return;
    // A copy, because the answers arrive later and the cards may have been replaced by then.
    const MediaRef title = state_.cards.row_items[r][c];
    std::vector<ItemAction> own;
    // card_menus may be shorter than row_items; a card without a matching slot simply has no
    // entries of its own.
    if (r < state_.cards.card_menus.size() && c < state_.cards.card_menus[r].size()) own = state_.cards.card_menus[r][c];

    if (is_non_title(title)) {
        // No service is needed here, so the menu opens within this call. Without entries of its
        // own such a card gives an empty menu, which show_title_menu ignores.
        show_title_menu(card_menu(title, own, MenuAnswer::Unknown, MenuAnswer::Unknown));
        return;
    }
    // A missing service is no error: its entries are left out.
    std::shared_ptr<LibraryService> library = service_or_null(*host_, capability_library());
    std::shared_ptr<ProgressService> progress =
        asks_watched(title, own) ? service_or_null(*host_, capability_progress()) : nullptr;
    // The page the menu is asked on: its route and the region model that shows it. A reload of
    // the page in place keeps the model; a page shown anew (even the same one again) gets a fresh
    // one. The answer opens the menu only while that page is still on screen.
    const Route asked_on = route();
    // Null when no page regions are shown, and page_still_shown refuses null, so such a request
    // never opens a menu. QPointer also clears itself when the model is destroyed, so a new model
    // at the same address can't pass for the old one.
    const QPointer<PageRegionModel> shown = state_.page_regions_shown ? state_.page_regions : nullptr;
    QPointer<Controller> self(this);
    // The session is read now, so both questions are asked for the user who opened the menu.
    // `title.id` is a separate argument, leaving `title` for the callback to build the entries
    // from.
    run_ui_task<MenuAnswers>(
        ask_menu_answers(std::move(library), std::move(progress), host_->current_session(), title.id),
        [self, asked_on, shown, title, own = std::move(own)](MenuAnswers answers) {
            // `self` is tested first: the controller may have been destroyed while the services
            // were answering.
            if (!self || !self->ui_ready()) return;
            if (!self->page_still_shown(asked_on, shown)) {
                kLog.debug("a title menu answer came after its page was left");
                return;
            }
            self->show_title_menu(card_menu(title, own, answers.saved, answers.watched));
        });
}

bool Controller::page_still_shown(const Route& asked_on, const QPointer<PageRegionModel>& shown) const {
    // The leading test for null matters: if the old model was destroyed and no new one is set,
    // both pointers are null and would compare equal. The route is compared as well, and "view"
    // must still read "page".
    return shown && state_.page_regions_shown && shown == state_.page_regions && route() == asked_on &&
           root_value("view").toString() == QStringLiteral("page");
}

// Asks no service: the details content already loaded holds the episodes and their progress, so
// the menu opens within this call. `position` counts inside the selected season, not over the
// whole episode list.
void Controller::open_episode_menu(int position) {
    if (!ui_ready() || route().kind != Route::Kind::Details) return;
    const DetailsState& details = state_.details;
    if (!details.content) return;
    // The title held in the details state wins; the route's own is the fallback while that one is
    // not set.
    const MediaRef& title = details.title ? *details.title : route().title;
    // No value means the season or position no longer matches the content, and then nothing opens.
    if (auto menu = episode_menu(title, *details.content, details.selected_season, position))
        show_title_menu(std::move(*menu));
}

// Both kinds of menu open through here. An empty menu returns before anything is touched, so the
// stored entries and the root's values stay as they were.
void Controller::show_title_menu(TitleMenu menu) {
    if (!ui_ready() || menu.entries.empty()) return;
    QStringList labels;
    // Labels go out in entry order because the dialog answers with a bare row number, which
    // run_title_menu_action uses as an index into title_menu_entries_. The loop must run before
    // the entries are moved away.
    for (const TitleMenuEntry& entry : menu.entries) labels.push_back(QString::fromStdString(entry.label));
    title_menu_entries_ = std::move(menu.entries);
    // The contents first, the open flag last.
    set_root("titleMenuTitle", QString::fromStdString(menu.heading));
    set_root("titleMenuItems", labels);
    set_root("titleMenuOpen", true);
}

// ---------------------------------------------------------------- choosing

void Controller::run_title_menu_action(int row) {
    if (!ui_ready()) return;
    // Taking the entries out makes a menu good for one choice: a second signal finds an empty list
    // and stops at the range check.
    std::vector<TitleMenuEntry> entries = std::exchange(title_menu_entries_, {});
    // Closes before the range check and before the action, so a row outside the entries still
    // closes the dialog.
    set_root("titleMenuOpen", false);
    // With three entries, rows 0 to 2 act; 3 or -1 does nothing more.
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) return;
    TitleMenuAction action = std::move(entries[static_cast<std::size_t>(row)].action);
    using Kind = TitleMenuAction::Kind;
    switch (action.kind) {
    case Kind::PageAction:
        // The page index is that of the route at the moment of choosing. If the route is no page,
        // the choice is dropped.
        if (const auto index = route().page_index()) run_page_action(*index, std::move(action.action_id));
        return;
    case Kind::ViewDetails: push_route(Route::details(std::move(action.title)), true); return;
    case Kind::AddToLibrary: set_library_saved(action.title, true); return;
    case Kind::RemoveFromLibrary: set_library_saved(action.title, false); return;
    case Kind::MarkWatched: set_watched(action.title, true); return;
    case Kind::MarkUnwatched: set_watched(action.title, false); return;
    case Kind::Play:
        if (action.play) start_playback(std::move(*action.play));
        return;
    }
}

// ---------------------------------------------------------------- library and watched

void Controller::set_library_saved(const MediaRef& title, bool save) {
    // Looked up again at the time of choosing; the handle used for the question was given away to
    // that task.
    std::shared_ptr<LibraryService> library = service_or_null(*host_, capability_library());
    // Unlike on opening, a missing service is reported, because the user has now asked for
    // something that can't be done.
    if (!library) {
        show_notice(utf8_text(kLibraryMissing));
        return;
    }
    QPointer<Controller> self(this);
    run_ui_task<ServiceResult<void>>(change_library(std::move(library), host_->current_session(), title, save),
                                     [self, name = title.title, save](ServiceResult<void> done) {
                                         if (!self) return;
                                         // A failed change shows the service's own message and
                                         // skips the refresh, since there is nothing new to load.
                                         if (!done) {
                                             self->show_notice(QString::fromStdString(done.error().message));
                                             return;
                                         }
                                         self->show_notice(QString::fromStdString(library_notice(name, save)));
                                         self->refresh_after_title_change();
                                     });
}

// Follows the same steps as set_library_saved, with the progress service.
void Controller::set_watched(const MediaRef& title, bool watched) {
    std::shared_ptr<ProgressService> progress = service_or_null(*host_, capability_progress());
    if (!progress) {
        show_notice(utf8_text(kProgressMissing));
        return;
    }
    QPointer<Controller> self(this);
    // The task gets its own copy of `title`, so it doesn't depend on the caller's reference.
    run_ui_task<ServiceResult<void>>(change_watched(std::move(progress), host_->current_session(), title, watched),
                                     [self, name = title.title, watched](ServiceResult<void> done) {
                                         if (!self) return;
                                         if (!done) {
                                             self->show_notice(QString::fromStdString(done.error().message));
                                             return;
                                         }
                                         self->show_notice(QString::fromStdString(watched_notice(name, watched)));
                                         self->refresh_after_title_change();
                                     });
}

// Runs when the service has replied, so it reloads the page on screen then, which may differ from
// the one the menu was opened on. On a route that is no page it does nothing.
void Controller::refresh_after_title_change() {
    if (!ui_ready()) return;
    const std::optional<std::size_t> index = route().page_index();
    if (!index) return;
    // Set before load_page, so the flag is in place when the load begins.
    state_.page_refresh_pending = true;
    load_page(*index);
}

} // namespace nortavine::desktop
