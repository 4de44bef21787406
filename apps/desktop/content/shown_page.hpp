// The page on screen as the conversions built it: the tables later operations read (the cards'
// titles, actions, links, calendar days, routes) and the region model the root window's
// `pageRegions` shows. The browse screen writes it when it applies a page; the calendar and the
// title menu read and change it in place; it is replaced whole by the next page applied.
#pragma once

#include "content/core/page_records.hpp"
#include "content/page_models.hpp"

#include "nortavine/contracts/pages.hpp"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

namespace nortavine::desktop {

struct ShownPage {
    // The tables of the content applied last (`row_items`, `card_actions`, `card_links`,
    // `row_cards`, `item_routes`, ...) and the pictures it asks for (`cards.artwork`). Its region
    // records are not kept here: they live in `regions`.
    ConvertedPage cards;
    std::string first_region_kind; // "search" marks the search page's field
    // The model the root window's `pageRegions` shows. While `shown` holds it shows the page of
    // the current route, and a reload of that page updates it in place; a page shown anew clears
    // the flag, and its first content gets a fresh model.
    QPointer<PageRegionModel> regions;
    bool shown = false;
    // The view load (`Controller::view_generation`) of the content applied last: pictures asked
    // for it are dropped when they land after another load began.
    std::uint64_t generation = 0;
    // The first guide section of the content applied last, as the page service sent it, until
    // the guide screen takes it over when the page is applied (live TV plays and steps through
    // its channels); none for a page without one.
    std::optional<GuideRegion> guide;
};

} // namespace nortavine::desktop
