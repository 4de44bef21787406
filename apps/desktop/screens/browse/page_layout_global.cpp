/*
 * Gives QML the page host's rules and the top bar's fit through one lazily built object. The
 * invokable methods turn Qt values into the core's types, call one core function and return its
 * answer as a plain value or a keyed map. C++ code reaches the object through instance(), while
 * the QML engine goes through create(), which also settles who owns it. No method stores anything,
 * so answers depend on the arguments alone.
 */
#include "screens/browse/page_layout_global.hpp"

#include "frame/core/top_bar_layout.hpp"
#include "screens/browse/core/page_layout.hpp"

#include <QQmlEngine>

#include <algorithm>

namespace nortavine::desktop {

PageLayout* PageLayout::instance() {
    // The static is set up once, on the first call from either side, so C++ and QML share one
    // object.
    static PageLayout* global = new PageLayout();
    return global;
}

PageLayout* PageLayout::create(QQmlEngine*, QJSEngine*) {
    PageLayout* global = instance();
    // Keeps the engine from deleting the object at its own shutdown, since instance() goes on
    // handing out the same pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

// These five getters back properties marked CONSTANT: QML gets no change signal for them, so they
// must keep returning fixed values.
double PageLayout::region_spacing() const { return kRegionSpacing; }
double PageLayout::piece_spacing() const { return kPieceSpacing; }
double PageLayout::bottom_inset() const { return kListBottomInset; }
double PageLayout::hero_region_height() const { return kHeroRegionHeight; }
double PageLayout::load_more_height() const { return kLoadMoreHeight; }

QVariantMap PageLayout::pageSlots(int regionCount, const QString& firstKind, const QString& secondKind,
                              const QString& pageMessage, const QString& pageTitle, bool pageLoading,
                              bool pageIsHome) const {
    PageSlotInput input;
    // A negative count becomes 0 before the cast; -1 cast directly to std::size_t would wrap to a
    // huge number of regions.
    input.region_count = static_cast<std::size_t>(std::max(regionCount, 0));
    input.first_kind = firstKind.toStdString();
    input.second_kind = secondKind.toStdString();
    // Only the presence of the message and the title matters for the slots; their text goes no
    // further than these two flags.
    input.has_error = !pageMessage.isEmpty();
    input.has_title = !pageTitle.isEmpty();
    input.loading = pageLoading;
    input.home_page = pageIsHome;
    const PageSlots s = page_slots(input);
    return {{QStringLiteral("firstIsGuide"), s.first_is_guide},
            {QStringLiteral("firstIsSearch"), s.first_is_search},
            {QStringLiteral("firstIsHero"), s.first_is_hero},
            {QStringLiteral("settingsPage"), s.settings_page},
            {QStringLiteral("calendarIndex"), s.calendar_index},
            {QStringLiteral("errorPage"), s.error_page},
            {QStringLiteral("settingsHeaderPage"), s.settings_header_page},
            {QStringLiteral("guideSlot"), s.guide_slot},
            {QStringLiteral("calendarSlot"), s.calendar_slot},
            {QStringLiteral("homeSlot"), s.home_slot},
            {QStringLiteral("searchSlot"), s.search_slot},
            {QStringLiteral("scrollAreaShown"), s.scroll_area_shown},
            {QStringLiteral("messagePage"), s.message_page},
            {QStringLiteral("placeholderPage"), s.placeholder_page},
            {QStringLiteral("loadingPage"), s.loading_page}};
}

bool PageLayout::discoverPage(const QString& pageId) const { return discover_page(pageId.toStdString()); }

double PageLayout::rowHeight(bool wideCards, double cardScale) const { return region_row_height(wideCards, cardScale); }

double PageLayout::heroHeight(double pageHeight, bool wide1, bool wide2, double cardScale, bool compact) const {
    // hero_heights returns a struct, of which QML gets only the height.
    return hero_heights(pageHeight, wide1, wide2, cardScale, compact).height;
}

double PageLayout::searchPanelWidth(bool firstIsSearch, double pageWidth) const {
    return search_panel_width(firstIsSearch, pageWidth);
}

int PageLayout::gridColumns(double pageWidth, double left, double cardScale) const {
    return grid_columns(pageWidth, left, cardScale);
}

QVariantMap PageLayout::topBar(double width, double padding, double wordmark, double tabs, double account,
                               double bug) const {
    // The values are matched by position and all six are doubles, so a swapped pair would still
    // compile and give a wrong fit.
    const TopBarFit fit = fit_top_bar({width, padding, wordmark, tabs, account, bug});
    return {{QStringLiteral("wordmark"), fit.wordmark}, {QStringLiteral("tabsLeft"), fit.tabs_left},
            {QStringLiteral("accountWidth"), fit.account_width}, {QStringLiteral("bugLabel"), fit.bug_label},
            {QStringLiteral("bugLeft"), fit.bug_left}, {QStringLiteral("bugWidth"), fit.bug_width}};
}

int PageLayout::loadMoreRow(int count, int columns) const {
    // A negative count is treated as an empty list, as in pageSlots; columns is passed on
    // unchanged.
    return load_more_row(static_cast<std::size_t>(std::max(count, 0)), columns);
}

double PageLayout::gridLineHeight(double cardScale) const { return grid_line_height(cardScale); }

double PageLayout::gridCardPitch(double cardScale) const { return grid_card_pitch(cardScale); }

QVariant PageLayout::scrollTarget(bool atTop, bool heroPage, double offset, double minOffset, double maxOffset,
                                  double viewTop, double viewHeight, double rectY, double rectHeight, double lead,
                                  double crossingTop, double crossingBottom) const {
    // Two flags followed by ten doubles, again matched by position: keep this order in step with
    // the input struct.
    const auto target = scroll_target({atTop, heroPage, offset, minOffset, maxOffset, viewTop, viewHeight, rectY,
                                       rectHeight, lead, crossingTop, crossingBottom});
    // An empty QVariant arrives in QML as undefined, which tells the caller to stay. An offset of
    // 0 is a real target, so callers must test for undefined and not for a falsy value.
    return target ? QVariant(*target) : QVariant();
}

bool PageLayout::atPageTop(bool keyboardActive, const QString& zone, int focusGroup, bool firstIsHero) const {
    return at_page_top(keyboardActive, zone.toStdString(), focusGroup, firstIsHero);
}

} // namespace nortavine::desktop
