// The home rows: Continue watching, the library, the first catalogues, and the page that
// arranges them under the hero.
#include "application/home.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/runtime/gather.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace nortavine::for_you {

namespace {

constexpr std::size_t kCatalogRows = 8;
// Caps the library row and each catalogue row; Continue watching shows all the entries it is
// given.
constexpr std::size_t kRowItems = 20;

PageItem title_item(MediaRef title) {
    PageItem item;
    item.title = std::move(title);
    return item;
}

// The id is stored twice, in the region and beside it, so that rows can be matched without looking
// inside the variant. The region is built first and copies the id; moving it earlier would leave
// the region with an emptied string. The row starts out not wide, and make_wide may change that
// later.
HomeRow row_of(std::string title, std::string id, std::vector<PageItem> items) {
    RowRegion region{std::move(title), std::move(items), id, false};
    return HomeRow{std::move(id), PageRegion(std::move(region))};
}

// No progress service or an answer that is not ready means no row at all, rather than a message on
// the page.
Task<std::optional<HomeRow>> continue_row(std::shared_ptr<ProgressService> progress, IdentityState identity) {
    if (!progress) co_return std::nullopt;
    auto recent = co_await progress->recent_entries(std::move(identity));
    if (!recent.is_ready()) co_return std::nullopt;
    std::vector<PageItem> items;
    for (const auto& entry : recent.value()) items.push_back(continue_item(entry));
    co_return row_of("Continue watching", std::string(kContinueRow), std::move(items));
}

Task<std::optional<HomeRow>> library_row(std::shared_ptr<LibraryService> library, IdentityState identity) {
    if (!library) co_return std::nullopt;
    auto saved = co_await library->list_saved(std::move(identity));
    if (!saved.is_ready()) co_return std::nullopt;
    std::vector<PageItem> items;
    for (auto& title : saved.value()) {
        // Checked before the push, so the row holds at most 20 cards and the remaining titles are
        // left alone.
        if (items.size() == kRowItems) break;
        items.push_back(title_item(std::move(title)));
    }
    co_return row_of("From your library", std::string(kLibraryRow), std::move(items));
}

// When failure is set, rows is empty and hero is none, because it is filled only when the
// catalogue list itself could not be read. A single page that fails is not reported here.
struct CatalogRows {
    std::vector<HomeRow> rows;
    std::optional<MediaRef> hero;
    std::optional<std::string> failure;
};

Task<CatalogRows> catalog_rows(State state, std::shared_ptr<CatalogService> catalog, IdentityState identity) {
    CatalogRows result;
    // A missing module is answered with a notice in the place of a row. It carries an id of its
    // own, so it can be hidden or ordered like the others, and it is not counted as a failure.
    if (!catalog) {
        MessageRegion notice{"Catalogs aren't installed", "Install the Catalogs module to see popular movies and series here."};
        result.rows.push_back(HomeRow{std::string(kNoCatalogsRow), PageRegion(std::move(notice))});
        co_return result;
    }
    // The identity is copied here, not moved, because every page request below needs it again.
    auto listed = co_await catalog->list_catalogs(identity);
    if (!listed) {
        result.failure = std::move(listed.error().message);
        co_return result;
    }
    // Up to eight catalogues make rows, in list order. A catalogue that answers without titles
    // (an empty list, a service that is not connected) gives no row and leaves its place to the
    // next one, so sources that have nothing yet never hide the ones that do; a page that fails
    // keeps its place, so a page load while offline asks no more than eight.
    const auto& infos = *listed;
    // next is the position in the catalogue list, places the number of slots used up. With 12
    // catalogues of which 3 in the first batch of 8 are empty, places becomes 5 and next 8; the
    // second batch is min(3, 4) = 3, and if those have titles the loop ends with the twelfth never
    // asked.
    std::size_t next = 0;
    std::size_t places = 0;
    while (places < kCatalogRows && next < infos.size()) {
        // A batch is never larger than the free places, so places cannot pass the limit even when
        // every page in it counts. Batches follow one another in both modes, since the size of the
        // next depends on the answers to the last.
        const std::size_t batch = std::min(kCatalogRows - places, infos.size() - next);
        std::vector<ServiceOutcome<CatalogPage>> pages;
        if (state->concurrent) {
            std::vector<Task<ServiceOutcome<CatalogPage>>> asks;
            for (std::size_t i = next; i < next + batch; ++i) {
                CatalogPageRequest request{infos[i].key, std::nullopt, 0};
                asks.push_back(catalog->catalog_page(identity, std::move(request)));
            }
            pages = co_await gather(std::move(asks));
        } else {
            for (std::size_t i = next; i < next + batch; ++i) {
                CatalogPageRequest request{infos[i].key, std::nullopt, 0};
                pages.push_back(co_await catalog->catalog_page(identity, std::move(request)));
            }
        }
        // pages[k] belongs to infos[next + k], so next may move on only after this loop.
        for (std::size_t k = 0; k < batch; ++k) {
            const CatalogInfo& info = infos[next + k];
            // A failed page uses up its place here and then gives no row; an empty one skips both
            // steps and frees its place for a later catalogue.
            if (pages[k].is_failed()) ++places;
            if (!pages[k].is_ready() || pages[k].value().items.empty()) continue;
            ++places;
            auto& items = pages[k].value().items;
            // The hero is the first title that is not a live channel, from the earliest catalogue
            // that has one. It must be copied before the loop below moves the titles into cards.
            // The search covers the whole page, so it may pick a title beyond the 20 cards shown.
            if (!result.hero) {
                auto first = std::find_if(items.begin(), items.end(),
                                          [](const MediaRef& title) { return title.kind != MediaKind::Other; });
                if (first != items.end()) result.hero = *first;
            }
            std::vector<PageItem> cards;
            for (auto& title : items) {
                if (cards.size() == kRowItems) break;
                cards.push_back(title_item(std::move(title)));
            }
            // The row id comes from the catalogue's key, not its name, so a renamed catalogue
            // keeps its stored place and width.
            result.rows.push_back(row_of(info.name, home_row_id(info.key), std::move(cards)));
        }
        next += batch;
    }
    co_return result;
}

// The landscape image of one card: TMDB's backdrop first, else the add-on's background.
Task<std::optional<std::string>> wide_image_task(std::shared_ptr<MetadataEnrichmentService> enrichment,
                                                 std::shared_ptr<CatalogService> catalog, IdentityState identity,
                                                 MediaRef title) {
    // Live channels are not looked up and keep an empty image.
    if (title.kind == MediaKind::Other) co_return std::nullopt;
    if (enrichment) {
        // The catalogue is asked only when this lookup gives no backdrop, so a card costs one or
        // two calls, one after the other. The identity is copied because the second call may need
        // it.
        auto details = co_await enrichment->title_extras(identity, title.id, title.kind);
        if (details.is_ready() && details.value().backdrop) co_return details.value().backdrop;
    }
    if (catalog) {
        auto meta = co_await catalog->fetch_addon_meta(identity, title.id, title.kind);
        if (meta.is_ready() && meta.value().background) co_return meta.value().background;
    }
    co_return std::nullopt;
}

// A lookup that fails leaves its card without an image; the page goes on.
Task<std::optional<std::string>> wide_image_or_none(std::shared_ptr<MetadataEnrichmentService> enrichment,
                                                    std::shared_ptr<CatalogService> catalog, IdentityState identity,
                                                    MediaRef title) {
    try {
        // The co_await has to stand inside the try: exceptions from the lookup surface when the
        // task is awaited, so handing the task on unawaited would bypass the catch.
        co_return co_await wide_image_task(std::move(enrichment), std::move(catalog), std::move(identity),
                                           std::move(title));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// Makes exactly one task per card, in card order, live channels included; fill_images depends on
// that count and order. Each task gets its own copy of the title, so it does not refer back to the
// row.
std::vector<Task<std::optional<std::string>>> wide_image_tasks(const State& state, const IdentityState& identity,
                                                               const RowRegion& row) {
    auto enrichment = find(state, capability_metadata_enrichment());
    auto catalog = find(state, capability_catalog());
    std::vector<Task<std::optional<std::string>>> tasks;
    for (const auto& item : row.items) tasks.push_back(wide_image_or_none(enrichment, catalog, identity, item.title));
    return tasks;
}

// Wraps a missing title into a task that yields none, so concurrent_page can always gather a hero
// beside the images.
Task<std::optional<HeroRegion>> hero_for(State state, IdentityState identity, std::optional<MediaRef> title) {
    if (!title) co_return std::nullopt;
    co_return co_await home_hero(std::move(state), std::move(identity), std::move(*title));
}

} // namespace

Task<HomeRows> build_home_rows(State state, IdentityState identity) {
    auto progress = find(state, capability_progress());
    auto library = find(state, capability_library());
    auto catalog = find(state, capability_catalog());
    std::optional<HomeRow> watching;
    std::optional<HomeRow> saved;
    CatalogRows catalogs;
    if (state->concurrent) {
        auto watching_ask = continue_row(std::move(progress), identity);
        auto saved_ask = library_row(std::move(library), identity);
        auto catalogs_ask = catalog_rows(state, std::move(catalog), identity);
        std::tie(watching, saved, catalogs) =
            co_await gather_all(std::move(watching_ask), std::move(saved_ask), std::move(catalogs_ask));
    } else {
        watching = co_await continue_row(std::move(progress), identity);
        saved = co_await library_row(std::move(library), identity);
        catalogs = co_await catalog_rows(state, std::move(catalog), identity);
    }
    // This sequence is the built order that arrange_rows falls back on: Continue watching, the
    // library, then the catalogues. concurrent_page puts its rows together in the same sequence
    // and has to stay in step with it.
    HomeRows built;
    if (watching) built.rows.push_back(std::move(*watching));
    if (saved) built.rows.push_back(std::move(*saved));
    for (auto& row : catalogs.rows) built.rows.push_back(std::move(row));
    built.hero = std::move(catalogs.hero);
    built.catalog_failure = std::move(catalogs.failure);
    co_return built;
}

std::vector<HomeRow> arrange_rows(std::vector<HomeRow> rows, const RowLayout& layout) {
    auto listed = [](const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id);
    };
    std::erase_if(rows, [&](const HomeRow& row) { return listed(layout.hidden, row.id) != layout.hidden.end(); });
    // Rows are compared by where their id stands in the order list. An unlisted id yields the end
    // position, which is larger than every listed one and equal among the unlisted, so the stable
    // sort keeps those in built order. Rows a, b, c, d with the order c, a become c, a, b, d.
    std::stable_sort(rows.begin(), rows.end(), [&](const HomeRow& a, const HomeRow& b) {
        return listed(layout.order, a.id) < listed(layout.order, b.id);
    });
    return rows;
}

namespace {

bool listed(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Turns the row wide when it is a row of cards listed as wide; answers whether it did.
bool make_wide(HomeRow& row, const std::vector<std::string>& wide) {
    auto* region = std::get_if<RowRegion>(&row.region);
    // A row that is already wide answers false. concurrent_page relies on this: its second pass
    // runs over all rows and must not fetch images again for those done in the first.
    if (!region || region->wide || !listed(wide, row.id)) return false;
    region->wide = true;
    return true;
}

// The row must hold a RowRegion, or std::get throws; callers make sure of it by calling only after
// make_wide answered true.
void add_image_tasks(std::vector<Task<std::optional<std::string>>>& tasks, const State& state,
                     const IdentityState& identity, const HomeRow& row) {
    for (auto& task : wide_image_tasks(state, identity, std::get<RowRegion>(row.region))) tasks.push_back(std::move(task));
}

// Hands the images out to the cards of the rows, in row and card order.
void fill_images(std::vector<HomeRow*> rows, std::vector<std::optional<std::string>> images) {
    std::size_t next = 0;
    for (auto* row : rows)
        for (auto& item : std::get<RowRegion>(row->region).items) item.wide_image = std::move(images[next++]);
}

// Sets the order on the page: hero, rows, then the catalogue failure at the bottom, so stored rows
// still show when the catalogues cannot be listed. With none of the three, regions stays empty,
// which home_page_content turns into an empty outcome.
PageContent assemble(std::optional<HeroRegion> hero, std::vector<HomeRow> rows, std::optional<std::string> failure) {
    PageContent page{"For you", {}, std::nullopt};
    if (hero) page.regions.emplace_back(std::move(*hero));
    for (auto& row : rows) page.regions.push_back(std::move(row.region));
    if (failure) page.regions.emplace_back(MessageRegion{"Couldn't load catalogs", std::move(*failure)});
    return page;
}

// Every call after the one before, the wide rows' cards each row at once.
Task<PageContent> sequential_page(State state, IdentityState identity) {
    auto built = co_await build_home_rows(state, identity);
    auto layout = co_await read_row_layout(state, identity);
    auto wide = co_await read_wide_rows(state, identity);
    // Arranging comes before the image lookups, so hidden rows cost none. Only built.rows is moved
    // from; the hero and the failure are still read below.
    auto rows = arrange_rows(std::move(built.rows), layout);
    auto hero = co_await hero_for(state, identity, built.hero);
    for (auto& row : rows) {
        if (!make_wide(row, wide)) continue;
        std::vector<Task<std::optional<std::string>>> tasks;
        add_image_tasks(tasks, state, identity, row);
        auto images = co_await gather(std::move(tasks));
        fill_images({&row}, std::move(images));
    }
    co_return assemble(std::move(hero), std::move(rows), std::move(built.catalog_failure));
}

// What does not wait for something else starts at once: the stored rows and preferences
// first (local reads), then the catalogue pages beside the images of the stored wide rows,
// then the hero beside the images of the wide catalogue rows.
Task<PageContent> concurrent_page(State state, IdentityState identity) {
    auto layout_ask = read_row_layout(state, identity);
    auto wide_ask = read_wide_rows(state, identity);
    auto watching_ask = continue_row(find(state, capability_progress()), identity);
    auto saved_ask = library_row(find(state, capability_library()), identity);
    auto stored = co_await gather_all(std::move(layout_ask), std::move(wide_ask), std::move(watching_ask),
                                      std::move(saved_ask));
    // The names refer into stored, which lives in the coroutine frame; layout and wide are used
    // until the end of the function.
    auto& [layout, wide, watching, saved] = stored;

    std::vector<HomeRow> rows;
    if (watching) rows.push_back(std::move(*watching));
    if (saved) rows.push_back(std::move(*saved));
    std::vector<Task<std::optional<std::string>>> early;
    // These pointers lead into rows, so rows must not grow or be reordered until fill_images has
    // used them.
    std::vector<HomeRow*> early_rows;
    for (auto& row : rows)
        if (!listed(layout.hidden, row.id) && make_wide(row, wide)) {
            add_image_tasks(early, state, identity, row);
            early_rows.push_back(&row);
        }
    auto catalogs_ask = catalog_rows(state, find(state, capability_catalog()), identity);
    auto early_ask = gather(std::move(early));
    auto fetched = co_await gather_all(std::move(catalogs_ask), std::move(early_ask));
    auto& [catalogs, early_images] = fetched;
    // Has to come before the catalogue rows are appended: push_back may reallocate the vector and
    // leave the pointers in early_rows dangling. Once filled, the images travel with their rows
    // through the sort.
    fill_images(std::move(early_rows), std::move(early_images));

    for (auto& row : catalogs.rows) rows.push_back(std::move(row));
    rows = arrange_rows(std::move(rows), layout);
    std::vector<Task<std::optional<std::string>>> late;
    // Collected only after the final sort, so these pointers stay valid until the late images are
    // filled in. Hidden rows are gone by now, and the early rows are passed over because they are
    // already wide.
    std::vector<HomeRow*> late_rows;
    for (auto& row : rows)
        if (make_wide(row, wide)) {
            add_image_tasks(late, state, identity, row);
            late_rows.push_back(&row);
        }
    // The hero can start no sooner, as its title comes from the catalogue pages.
    auto hero_ask = hero_for(state, identity, std::move(catalogs.hero));
    auto late_ask = gather(std::move(late));
    auto last = co_await gather_all(std::move(hero_ask), std::move(late_ask));
    auto& [hero, late_images] = last;
    fill_images(std::move(late_rows), std::move(late_images));
    co_return assemble(std::move(hero), std::move(rows), std::move(catalogs.failure));
}

} // namespace

Task<ServiceOutcome<PageContent>> home_page_content(State state, IdentityState identity) {
    PageContent page;
    // The flag is read before the branch moves state away. Both branches arrange the same kinds of
    // regions in the same way; they differ in when the calls are made.
    if (state->concurrent) page = co_await concurrent_page(std::move(state), std::move(identity));
    else page = co_await sequential_page(std::move(state), std::move(identity));
    if (page.regions.empty()) co_return ServiceOutcome<PageContent>::empty();
    co_return page;
}

} // namespace nortavine::for_you
