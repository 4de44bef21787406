// The title menu over the window: a card's actions (details, library, watched, the card's own
// entries) and an episode's (Play, Play manually), shown in the root's dialog, and the library
// and watched changes they make. The entries come from core/title_menu.hpp; this screen asks the
// services and carries the choice out. A card's menu waits for the library and watch-progress
// answers and opens only while the page it was asked on is still the one shown.
#pragma once

#include "app/screen.hpp"
#include "app/screen_asks.hpp"
#include "content/shown_page.hpp"
#include "screens/title-menu/core/title_menu.hpp"

#include <QPointer>

#include <functional>
#include <vector>

namespace nortavine::desktop {

class TitleMenuScreen final : public Screen {
    Q_OBJECT

public:
    explicit TitleMenuScreen(Controller& app);

    void bind() override;

    // The menu of card (row, column) of the page shown.
    void show_title_actions(int row, int column);
    // The menu of an episode of the details page (what the details screen asks).
    void open_episode_menu(const EpisodeMenuAsk& ask);
    // The menu of a title outside the page's rows (a related title of the details page).
    void open_title_menu(const MediaRef& title);
    // Closes the menu and runs entry `row` (none past the entries or below 0).
    void run_title_menu_action(int row);
    const std::vector<TitleMenuEntry>& title_menu_entries() const { return title_menu_entries_; }

public slots:
    void on_show_title_actions(int row, int column);
    void on_run_title_menu_action(int row);

private:
    void show_title_menu(TitleMenu menu);
    void ask_and_show(const MediaRef& title, std::vector<ItemAction> own, std::function<bool()> still_shown);
    // The page of `asked_on` is still on screen, shown by the same region model `shown`.
    bool page_still_shown(const Route& asked_on, const QPointer<PageRegionModel>& shown) const;
    void set_library_saved(const MediaRef& title, bool save);
    void set_watched(const MediaRef& title, bool watched);

    ShownPage& page_;
    std::vector<TitleMenuEntry> title_menu_entries_; // the actions of the menu on screen
};

} // namespace nortavine::desktop
