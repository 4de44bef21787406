// The search screen: the search page's on-screen keys. The page itself is a page of the browse
// screen (its load, its 260 ms typing delay, its field text, the search memory); this screen
// hands each key the page raises (`searchKey`) to the browse screen's key step, which applies it
// to the search query as typing would.
#pragma once

#include "app/screen.hpp"

#include <QString>

namespace nortavine::desktop {

class SearchScreen final : public Screen {
    Q_OBJECT

public:
    explicit SearchScreen(Controller& app);

    void bind() override;

    // A key of the search page: "space", "delete", "clear", or a letter or digit to append (any
    // other text is appended as it is: the key step's rule).
    void type_key(const QString& key);

public slots:
    void on_search_key(const QString& key);
};

} // namespace nortavine::desktop
