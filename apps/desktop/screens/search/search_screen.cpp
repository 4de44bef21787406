#include "screens/search/search_screen.hpp"

#include "app/controller.hpp"

namespace nortavine::desktop {

SearchScreen::SearchScreen(Controller& app) : Screen(app) {}

void SearchScreen::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(searchKey(QString)), SLOT(on_search_key(QString))},
    };
    app_.connect_root_signals(this, kBindings);
}

void SearchScreen::type_key(const QString& key) {
    // The browse screen applies it only while the search page is the route; elsewhere it is dropped.
    if (const ScreenAsks& asks = app_.serve(); asks.type_search_key) asks.type_search_key(key.toStdString());
}

void SearchScreen::on_search_key(const QString& key) { type_key(key); }

} // namespace nortavine::desktop
