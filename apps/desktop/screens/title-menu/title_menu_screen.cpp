#include "screens/title-menu/title_menu_screen.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "app/library_change.hpp"
#include "focus/core/routes.hpp"
#include "kit/core/failure_texts.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");


template <class Service>
std::shared_ptr<Service> service_or_null(const ModuleHost& host, Capability<Service> capability) {
    auto found = require_service(*host.capabilities(), capability);
    return found ? std::move(*found) : nullptr;
}

// ---- the background halves: each owns its service handle and arguments for its whole run

Task<MenuAnswer> ask_saved(std::shared_ptr<LibraryService> library, IdentityState identity, MediaId title) {
    if (!library) co_return MenuAnswer::Unknown;
    auto answer = co_await library->is_saved(std::move(identity), std::move(title));
    if (!answer.is_ready()) co_return MenuAnswer::Unknown;
    co_return answer.value() ? MenuAnswer::Yes : MenuAnswer::No;
}

Task<MenuAnswer> ask_watched(std::shared_ptr<ProgressService> progress, IdentityState identity, MediaId title) {
    if (!progress) co_return MenuAnswer::Unknown;
    auto answer = co_await progress->is_movie_finished(std::move(identity), std::move(title));
    if (!answer.is_ready()) co_return MenuAnswer::Unknown;
    co_return answer.value() ? MenuAnswer::Yes : MenuAnswer::No;
}

struct MenuAnswers {
    MenuAnswer saved = MenuAnswer::Unknown;
    MenuAnswer watched = MenuAnswer::Unknown;
    // The id the menu's entries act on: the one the title is saved under, else the IMDb id the
    // details page and playback use for it, else the card's own.
    MediaId acted_on;
};

// The ids a title is known by: the card's own, and the IMDb id the details page, the library
// button and playback use for it when the card's is another and the metadata can tell it.
Task<std::vector<MediaId>> known_ids(std::shared_ptr<MetadataEnrichmentService> enrichment, IdentityState identity,
                                     MediaRef title) {
    std::vector<MediaId> ids{title.id};
    if (title.id.kind == MediaIdKind::Imdb || !enrichment) co_return ids;
    auto imdb = co_await enrichment->imdb_id_of(std::move(identity), title.id, title.kind);
    if (imdb.is_ready() && imdb.value() != title.id) ids.push_back(std::move(imdb.value()));
    co_return ids;
}

// Yes when one answer is, else No when one is, else Unknown.
MenuAnswer any_of(const std::vector<MenuAnswer>& answers) {
    if (std::ranges::find(answers, MenuAnswer::Yes) != answers.end()) return MenuAnswer::Yes;
    if (std::ranges::find(answers, MenuAnswer::No) != answers.end()) return MenuAnswer::No;
    return MenuAnswer::Unknown;
}

// The library and the watch progress asked about every id of the title at once. `progress` is
// null when the watched state is not asked.
Task<MenuAnswers> ask_menu_answers(std::shared_ptr<LibraryService> library, std::shared_ptr<ProgressService> progress,
                                   std::shared_ptr<MetadataEnrichmentService> enrichment, IdentityState identity,
                                   MediaRef title) {
    const std::vector<MediaId> ids = co_await known_ids(std::move(enrichment), identity, title);
    std::vector<Task<MenuAnswer>> saved_asks;
    std::vector<Task<MenuAnswer>> watched_asks;
    for (const MediaId& id : ids) {
        saved_asks.push_back(ask_saved(library, identity, id));
        watched_asks.push_back(ask_watched(progress, identity, id));
    }
    Task<std::vector<MenuAnswer>> saved = gather(std::move(saved_asks));
    Task<std::vector<MenuAnswer>> watched = gather(std::move(watched_asks));
    auto [saved_answers, watched_answers] = co_await gather_all(std::move(saved), std::move(watched));
    MenuAnswers answers;
    answers.saved = any_of(saved_answers);
    answers.watched = any_of(watched_answers);
    answers.acted_on = ids.back();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (saved_answers[i] == MenuAnswer::Yes) answers.acted_on = ids[i];
    co_return answers;
}

Task<ServiceResult<void>> change_watched(std::shared_ptr<ProgressService> progress, IdentityState identity,
                                         MediaRef title, bool watched) {
    if (watched) {
        std::optional<EpisodeRef> no_episode;
        co_return co_await progress->mark_watched(std::move(identity), std::move(title), std::move(no_episode));
    }
    co_return co_await progress->forget_movie(std::move(identity), std::move(title.id));
}

} // namespace

TitleMenuScreen::TitleMenuScreen(Controller& app) : Screen(app), page_(app.shown_page()) {
    app.serve().open_episode_menu = [this](const EpisodeMenuAsk& ask) { open_episode_menu(ask); };
    app.serve().open_title_menu = [this](const MediaRef& title) { open_title_menu(title); };
}

void TitleMenuScreen::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(showTitleActions(int, int)), SLOT(on_show_title_actions(int, int))},
        {SIGNAL(runTitleMenuAction(int)), SLOT(on_run_title_menu_action(int))},
    };
    app_.connect_root_signals(this, kBindings);
}

void TitleMenuScreen::on_show_title_actions(int row, int column) { show_title_actions(row, column); }

void TitleMenuScreen::on_run_title_menu_action(int row) { run_title_menu_action(row); }

// ---------------------------------------------------------------- opening

void TitleMenuScreen::show_title_actions(int row, int column) {
    if (!app_.ui_ready() || row < 0 || column < 0) return;
    // A preview in the page ends as the menu opens over it.
    app_.tell([](Screen& screen) { screen.menu_opening(); });
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (r >= page_.cards.row_items.size() || c >= page_.cards.row_items[r].size()) return;
    const MediaRef title = page_.cards.row_items[r][c];
    std::vector<ItemAction> own;
    if (r < page_.cards.card_menus.size() && c < page_.cards.card_menus[r].size()) own = page_.cards.card_menus[r][c];

    // The page the menu is asked on: its route and the region model that shows it. A reload of
    // the page in place keeps the model; a page shown anew (even the same one again) gets a fresh
    // one. The answer opens the menu only while that page is still on screen.
    const Route asked_on = app_.route();
    const QPointer<PageRegionModel> shown = page_.shown ? page_.regions : nullptr;
    QPointer<TitleMenuScreen> self(this);
    ask_and_show(title, std::move(own), [self, asked_on, shown] { return self && self->page_still_shown(asked_on, shown); });
}

void TitleMenuScreen::open_title_menu(const MediaRef& title) {
    if (!app_.ui_ready()) return;
    app_.tell([](Screen& screen) { screen.menu_opening(); });
    // The answer opens the menu only while the route it was asked on is still shown.
    const Route asked_on = app_.route();
    const QString view = app_.root_value("view").toString();
    QPointer<TitleMenuScreen> self(this);
    ask_and_show(title, {}, [self, asked_on, view] {
        return self && self->app_.route() == asked_on && self->app_.root_value("view").toString() == view;
    });
}

// The card menu of `title` with its own entries `own`, once the library and the watch progress
// answered, while `still_shown` holds; a title that is no film or series gets its own entries at
// once.
void TitleMenuScreen::ask_and_show(const MediaRef& title, std::vector<ItemAction> own, std::function<bool()> still_shown) {
    if (is_non_title(title)) {
        show_title_menu(card_menu(title, own, MenuAnswer::Unknown, MenuAnswer::Unknown));
        return;
    }
    // A missing service is no error: its entries are left out.
    std::shared_ptr<LibraryService> library = service_or_null(app_.host(), capability_library());
    std::shared_ptr<ProgressService> progress =
        asks_watched(title, own) ? service_or_null(app_.host(), capability_progress()) : nullptr;
    std::shared_ptr<MetadataEnrichmentService> enrichment = service_or_null(app_.host(), capability_metadata_enrichment());
    QPointer<TitleMenuScreen> self(this);
    app_.run_ui_task<MenuAnswers>(
        ask_menu_answers(std::move(library), std::move(progress), std::move(enrichment), app_.host().current_session(),
                         title),
        [self, still_shown = std::move(still_shown), title, own = std::move(own)](MenuAnswers answers) {
            if (!self || !self->app_.ui_ready()) return;
            if (!still_shown()) {
                kLog.debug("a title menu answer came after its page was left");
                return;
            }
            // The title's state, whichever id its card has: a film saved from its details page
            // shows as saved on its Continue watching card too, and is removed as it was saved.
            MediaRef acted = title;
            acted.id = std::move(answers.acted_on);
            self->show_title_menu(card_menu(acted, own, answers.saved, answers.watched));
        });
}

bool TitleMenuScreen::page_still_shown(const Route& asked_on, const QPointer<PageRegionModel>& shown) const {
    return shown && page_.shown && shown == page_.regions && app_.route() == asked_on &&
           app_.root_value("view").toString() == QStringLiteral("page");
}

void TitleMenuScreen::open_episode_menu(const EpisodeMenuAsk& ask) {
    if (auto menu = episode_menu(ask.title, ask.details, ask.selected_season, ask.position))
        show_title_menu(std::move(*menu));
}

void TitleMenuScreen::show_title_menu(TitleMenu menu) {
    if (!app_.ui_ready() || menu.entries.empty()) return;
    QStringList labels;
    for (const TitleMenuEntry& entry : menu.entries) labels.push_back(QString::fromStdString(entry.label));
    title_menu_entries_ = std::move(menu.entries);
    // The contents first, the open flag last.
    app_.set_root("titleMenuTitle", QString::fromStdString(menu.heading));
    app_.set_root("titleMenuItems", labels);
    app_.set_root("titleMenuOpen", true);
}

// ---------------------------------------------------------------- choosing

void TitleMenuScreen::run_title_menu_action(int row) {
    if (!app_.ui_ready()) return;
    std::vector<TitleMenuEntry> entries = std::exchange(title_menu_entries_, {});
    app_.set_root("titleMenuOpen", false);
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) return;
    TitleMenuAction action = std::move(entries[static_cast<std::size_t>(row)].action);
    using Kind = TitleMenuAction::Kind;
    switch (action.kind) {
    case Kind::PageAction:
        if (const auto index = app_.route().page_index()) app_.run_page_action(*index, std::move(action.action_id));
        return;
    case Kind::ViewDetails: app_.push_route(Route::details(std::move(action.title)), true); return;
    case Kind::AddToLibrary: set_library_saved(action.title, true); return;
    case Kind::RemoveFromLibrary: set_library_saved(action.title, false); return;
    case Kind::MarkWatched: set_watched(action.title, true); return;
    case Kind::MarkUnwatched: set_watched(action.title, false); return;
    case Kind::Play:
        if (action.play) app_.start_playback(std::move(*action.play));
        return;
    }
}

// ---------------------------------------------------------------- library and watched

void TitleMenuScreen::set_library_saved(const MediaRef& title, bool save) {
    std::shared_ptr<LibraryService> library = service_or_null(app_.host(), capability_library());
    if (!library) {
        app_.show_notice(utf8_text(kLibraryMissing));
        return;
    }
    QPointer<TitleMenuScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(change_library(std::move(library), app_.host().current_session(), title, save),
                                          [self, name = title.title, save](ServiceResult<void> done) {
                                         if (!self) return;
                                         if (!done) {
                                             self->app_.show_notice(QString::fromStdString(shown_failure_text(
                                                 kLog, "a title could not be changed", done.error(), FailureSource::Service)));
                                             return;
                                         }
                                         self->app_.show_notice(QString::fromStdString(library_notice(name, save)));
                                         self->app_.reload_page_keeping_focus();
                                     });
}

void TitleMenuScreen::set_watched(const MediaRef& title, bool watched) {
    std::shared_ptr<ProgressService> progress = service_or_null(app_.host(), capability_progress());
    if (!progress) {
        app_.show_notice(utf8_text(kProgressMissing));
        return;
    }
    QPointer<TitleMenuScreen> self(this);
    app_.run_ui_task<ServiceResult<void>>(change_watched(std::move(progress), app_.host().current_session(), title, watched),
                                     [self, name = title.title, watched](ServiceResult<void> done) {
                                         if (!self) return;
                                         if (!done) {
                                             self->app_.show_notice(QString::fromStdString(shown_failure_text(
                                                 kLog, "a title could not be changed", done.error(), FailureSource::Service)));
                                             return;
                                         }
                                         self->app_.show_notice(QString::fromStdString(watched_notice(name, watched)));
                                         self->app_.reload_page_keeping_focus();
                                     });
}

} // namespace nortavine::desktop
