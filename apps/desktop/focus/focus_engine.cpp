#include "focus/focus_engine.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "app/screen.hpp"
#include "content/page_models.hpp"
#include "focus/core/focus_moves.hpp"
#include "focus/core/focus_shapes.hpp"
#include "input/key_input.hpp"

#include <QAbstractItemModel>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <utility>

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFocusNextTurn{0};
constexpr std::chrono::milliseconds kFocusSettle{50};

// The four modal-overlay flags of the root window.
constexpr const char* kModalOverlayFlags[] = {"accountMenuOpen", "bugReportOpen", "titleMenuOpen", "sourcePickerOpen"};

// The root window's slots drawn over the page, each holding the keys while it shows, and the
// slots of what lies beneath them: the page's views and the chrome. The key area that holds them
// all counts as beneath: the keys it takes go to the page.
constexpr const char* kOverlaySlots[] = {"accountMenuSlot", "bugReportSlot",   "titleMenuSlot", "sourcePickerSlot",
                                         "fileChooserSlot", "textEntrySlot", "phoneInputSlot"};
constexpr const char* kBeneathSlots[] = {"pageSlot",     "unavailableSlot", "detailsSlot",
                                         "settingsSlot", "sidebarSlot",     "topBarSlot"};

enum class FocusLayer : std::uint8_t { Overlay, Beneath, Other };

bool named_one_of(const QString& name, std::span<const char* const> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}

// Where an item with the keyboard focus lies: in an overlay's slot, in the page or the chrome, or
// elsewhere (the player, a popup's list on the window's overlay).
FocusLayer layer_of(const QQuickItem* item) {
    if (item && item->objectName() == QLatin1String("keyArea")) return FocusLayer::Beneath;
    for (; item; item = item->parentItem()) {
        const QString name = item->objectName();
        if (name.isEmpty()) continue;
        if (named_one_of(name, kOverlaySlots)) return FocusLayer::Overlay;
        if (named_one_of(name, kBeneathSlots)) return FocusLayer::Beneath;
    }
    return FocusLayer::Other;
}


// A `var` property read from C++: a JavaScript value becomes the plain variant it holds.
QVariant plain_variant(QVariant value) {
    if (value.metaType() == QMetaType::fromType<QJSValue>()) return value.value<QJSValue>().toVariant();
    return value;
}

// The rows of a model, or the entries of a list, a record field may hold.
std::size_t rows_of(const QVariant& value) {
    const QVariant v = plain_variant(value);
    if (auto* model = qobject_cast<QAbstractItemModel*>(v.value<QObject*>())) return static_cast<std::size_t>(model->rowCount());
    if (v.canConvert<QVariantList>()) return static_cast<std::size_t>(v.toList().size());
    return 0;
}

// The details record the window shows, as far as its focus map counts it.
DetailsShape details_shape_of(const QVariant& record) {
    const QVariantMap fields = plain_variant(record).toMap();
    DetailsPageData details;
    details.play_label = fields.value(QStringLiteral("playLabel")).toString().toStdString();
    details.library_word = fields.value(QStringLiteral("libraryWord")).toString().toStdString();
    DetailsShape shape = details_shape(details);
    shape.trailers = rows_of(fields.value(QStringLiteral("trailers")));
    shape.seasons = rows_of(fields.value(QStringLiteral("seasons")));
    shape.episodes = rows_of(fields.value(QStringLiteral("episodes")));
    shape.related = rows_of(fields.value(QStringLiteral("related")));
    return shape;
}

int int_property(QObject* object, const char* name) { return object->property(name).toInt(); }

FocusRect read_focus_rect(QObject* focus) {
    return FocusRect{focus->property("focusX").toDouble(), focus->property("focusY").toDouble(),
                     focus->property("focusWidth").toDouble(), focus->property("focusHeight").toDouble()};
}

void report_rect_again(QObject* focus, const FocusRect& r) {
    QMetaObject::invokeMethod(focus, "reportFocusRect", Q_ARG(double, r.x), Q_ARG(double, r.y), Q_ARG(double, r.width),
                              Q_ARG(double, r.height));
}

// A counter of the contract: grows by one and stays at the largest int once there.
void bump_counter(QObject* object, const char* name) {
    const int value = int_property(object, name);
    if (value < INT_MAX) object->setProperty(name, value + 1);
}

} // namespace

FocusEngine::FocusEngine(Controller& app) : app_(app) {}

void FocusEngine::hand_focus_to_screen() {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    focus->setProperty("zone", QStringLiteral("other"));
    bump_counter(focus, "tick");
}

// ---------------------------------------------------------------- reading the window

bool FocusEngine::overlay_open() const {
    if (!app_.ui_ready()) return false;
    return std::any_of(std::begin(kModalOverlayFlags), std::end(kModalOverlayFlags),
                       [this](const char* flag) { return app_.root_value(flag).toBool(); });
}

std::size_t FocusEngine::nav_entries() const { return rows_of(app_.root_value("navItems")); }

int FocusEngine::current_nav_entry() const {
    return desktop::current_nav_entry(nav_entry_ids(), app_.root_value("pageId").toString().toStdString());
}

void FocusEngine::follow_shown_page() {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    const auto entry = nav_entry_following_page(focus->property("zone").toString().toStdString(), nav_entry_ids(),
                                                app_.root_value("pageId").toString().toStdString());
    if (entry) focus->setProperty("navIndex", clamp_nav_index(*entry, nav_entries()));
}

std::vector<std::string> FocusEngine::nav_entry_ids() const {
    std::vector<std::string> ids;
    const QVariant items = plain_variant(app_.root_value("navItems"));
    if (auto* model = qobject_cast<QAbstractItemModel*>(items.value<QObject*>())) {
        // Each row carries the entry's id in its role "id".
        const int id_role = model->roleNames().key("id", -1);
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(id_role < 0 ? std::string() : model->index(row, 0).data(id_role).toString().toStdString());
    } else {
        for (const QVariant& entry : items.toList()) ids.push_back(plain_variant(entry).toMap().value(QStringLiteral("id")).toString().toStdString());
    }
    return ids;
}

std::vector<std::string> FocusEngine::shown_pages() const {
    std::vector<std::string> pages;
    auto* model = qobject_cast<QAbstractItemModel*>(plain_variant(app_.root_value("navItems")).value<QObject*>());
    if (!model) return pages;
    const QHash<int, QByteArray> roles = model->roleNames();
    const int id_role = roles.key("id", -1);
    const int available_role = roles.key("available", -1);
    if (id_role < 0) return pages;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex entry = model->index(row, 0);
        if (available_role >= 0 && !entry.data(available_role).toBool()) continue;
        pages.push_back(entry.data(id_role).toString().toStdString());
    }
    return pages;
}

ShownContent FocusEngine::shown_content(int columns) const {
    ShownContent content;
    std::vector<PageRegionData> regions;
    if (auto* model = qobject_cast<PageRegionModel*>(plain_variant(app_.root_value("pageRegions")).value<QObject*>())) {
        regions.reserve(static_cast<std::size_t>(model->rowCount()));
        for (int row = 0; row < model->rowCount(); ++row) regions.push_back(model->record(static_cast<std::size_t>(row)));
    }
    content.regions = region_shapes(regions);
    // A small page's guide shows only the first hours of its window.
    if (is_guide_page(content)) content.regions.front().guide.shown_minutes = app_.root_value("guideShownMinutes").toDouble();
    // A page that failed to load shows the error page over its regions: its Retry is the one
    // position of the content.
    if (!app_.root_value("pageMessage").toString().isEmpty()) content.regions = {RegionShape{.kind = RegionKind::ErrorPage}};
    content.layout = focus_layout(columns, app_.route());
    content.details = details_shape_of(app_.root_value("detailsData"));
    // A title that cannot be shown: the error state's buttons are the view's one row.
    if (!app_.root_value("detailsMessage").toString().isEmpty())
        content.details = DetailsShape{.error_buttons = app_.root_value("detailsWayOn").toString().isEmpty() ? 1U : 2U};
    content.guide_memory = guide_memory_;
    return content;
}

FocusSnapshot FocusEngine::snapshot() const {
    FocusSnapshot snapshot;
    if (!app_.ui_ready()) return snapshot;
    if (QObject* focus = app_.global("FocusState")) {
        snapshot.zone = focus->property("zone").toString().toStdString();
        const FocusPosition at = settled_position();
        snapshot.region = at.region;
        snapshot.row = at.row;
        snapshot.column = at.column;
    }
    return snapshot;
}

FocusPosition FocusEngine::settled_position() const {
    QObject* focus = app_.ui_ready() ? app_.global("FocusState") : nullptr;
    if (!focus) return {};
    FocusPosition at{int_property(focus, "focusGroup"), int_property(focus, "focusRow"), int_property(focus, "focusIndex")};
    if (at.column != -1) return at;
    // The placement after content arrived writes its target on the next turn.
    if (timers_.write.active()) return write_target_;
    const ReapplyPlace here{focus->property("zone").toString().toStdString(), at.region, at.row};
    if (timers_.reapply.active() && here == reapply_at_) at.column = reapply_column_;
    return at;
}

// ---------------------------------------------------------------- writing the focus

void FocusEngine::window_update() {
    if (!app_.ui_ready()) return;
    // The key area holds the keyboard focus until the element the position names takes it.
    QMetaObject::invokeMethod(app_.root(), "focusRoot");
    app_.root()->update();
}

void FocusEngine::set_focus(const QString& zone, FocusPosition to) {
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    focus->setProperty("zone", zone);
    focus->setProperty("focusGroup", to.region);
    focus->setProperty("focusRow", to.row);
    focus->setProperty("focusIndex", to.column);
}

GuideShape FocusEngine::shown_guide() const {
    if (!app_.ui_ready()) return {};
    ShownContent content = shown_content(1);
    if (!is_guide_page(content)) return {};
    return std::move(content.regions.front().guide);
}

void FocusEngine::place_guide_focus(FocusPosition to) {
    if (to.region == guide_area::kProgrammes)
        guide_memory_ = GuideMemory{static_cast<std::uint64_t>(std::max(to.row, 0)),
                                    static_cast<std::uint64_t>(std::max(to.column, 0))};
    set_focus(QStringLiteral("content"), to);
}

void FocusEngine::focus_nav_entry(int index) {
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    focus->setProperty("zone", QStringLiteral("nav"));
    focus->setProperty("navIndex", clamp_nav_index(index, nav_entries()));
}

// ---------------------------------------------------------------- arrow keys

void FocusEngine::move_focus(const QString& direction, int columns) {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    focus->setProperty("keyboardActive", true);

    MoveInput input;
    input.view = app_.root_value("view").toString().toStdString();
    input.overlay_open = overlay_open();
    input.layout = app_.root_value("navLayout").toString() == QStringLiteral("top-bar") ? SkinLayout::TopBar : SkinLayout::Sidebar;
    input.zone = focus->property("zone").toString().toStdString();
    input.position = {int_property(focus, "focusGroup"), int_property(focus, "focusRow"), int_property(focus, "focusIndex")};
    input.nav_index = int_property(focus, "navIndex");
    input.rect_reports = int_property(focus, "focusSerial");
    input.hold_rect = focus->property("holdRect").toBool();
    input.nav_entries = nav_entries();
    input.current_nav_entry = current_nav_entry();
    input.content = shown_content(columns);

    const FocusMove move = desktop::move_focus(direction.toStdString(), input);
    switch (move.kind) {
    case FocusMove::Kind::Nothing: return;
    case FocusMove::Kind::SetFocus:
        if (move.guide_memory) guide_memory_ = *move.guide_memory;
        set_focus(utf8_text(move.zone), move.to);
        // A move onto a calendar day also chooses that day.
        app_.tell([&move](Screen& screen) { screen.focus_moved(move); });
        return;
    case FocusMove::Kind::FocusNav: focus_nav_entry(move.nav_index); return;
    case FocusMove::Kind::HandToScreen: hand_focus_to_screen(); return;
    case FocusMove::Kind::NextFrame: focus_next_frame(move.forward); return;
    case FocusMove::Kind::SendKeyLater: send_key_later(app_.root(), move.key); return;
    case FocusMove::Kind::LeftCheck: {
        const FocusRect start = read_focus_rect(focus);
        const int last = int_property(focus, "focusSerial");
        focus->setProperty("holdRect", true);
        timers_.search.start(this, kFocusNextTurn, [this, start, last] { left_focus_check(start, last); });
        return;
    }
    }
}

// ---------------------------------------------------------------- placing the focus

void FocusEngine::focus_in_region(std::string_view zone, std::optional<FocusPosition> preferred) {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    PlacementInput input;
    input.zone = std::string(zone);
    input.focus_zone = focus->property("zone").toString().toStdString();
    input.current = settled_position();
    input.focus_visible = focus->property("keyboardActive").toBool();
    input.overlay_open = overlay_open();
    input.page_refresh_pending = page_refresh_pending_;
    input.content = shown_content(app_.root_value("gridColumns").toInt());
    input.preferred = preferred;

    const Placement placement = desktop::focus_in_region(input);
    if (placement.refresh_taken) page_refresh_pending_ = false;
    if (!placement.target) return;
    // The write after a turn of the event loop must be a change, even to the same position, so
    // that the element it names takes the keyboard focus again once the screen has its items.
    focus->setProperty("focusIndex", -1);
    const QString zone_text = utf8_text(zone);
    const FocusPosition target = *placement.target;
    write_target_ = target;
    // The placement supersedes a column still to be given back: it names the element anew.
    timers_.reapply.stop();
    // The details view may be entered from a chrome that held the focus unseen (the pointer was
    // in use); only a move to the chrome made meanwhile, or made with keys, keeps it there.
    const bool from_chrome = input.focus_zone == "nav";
    timers_.write.start(this, kFocusNextTurn, [this, zone_text, target, from_chrome] {
        if (!app_.ui_ready()) return;
        QObject* state = app_.global("FocusState");
        if (!state) return;
        if (state->property("zone").toString() == QStringLiteral("nav") &&
            (!from_chrome || state->property("keyboardActive").toBool()))
            return;
        // A placement on the details view made just before the route left (Back pressed at once)
        // names nothing of the page shown now.
        if (zone_text == QStringLiteral("details") && app_.root_value("view").toString() != QStringLiteral("details"))
            return;
        set_focus(zone_text, target);
    });
}

void FocusEngine::keep_search_column_focus() {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus || focus->property("zone").toString() != QStringLiteral("content")) return;
    const FocusPosition now{int_property(focus, "focusGroup"), int_property(focus, "focusRow"),
                            int_property(focus, "focusIndex")};
    // A column of -1 is a write under way (a placement, or the element taking the focus again).
    if (now.column < 0) return;
    const ShownContent content = shown_content(app_.root_value("gridColumns").toInt());
    if (!is_search_page(content.regions)) return;
    const auto kept = clamp_page_focus(content.regions, focus_map(content.regions, content.layout), now);
    if (kept && *kept != now) set_focus(QStringLiteral("content"), *kept);
}

void FocusEngine::focus_initial() {
    if (!app_.ui_ready()) return;
    if (QObject* focus = app_.global("FocusState")) focus->setProperty("keyboardActive", true);
    focus_navigation(current_nav_entry());
}

void FocusEngine::focus_navigation(int index) {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    window_update();
    const int entry = focus_navigation_index(index, current_nav_entry(), nav_entries());
    focus->setProperty("zone", QStringLiteral("nav"));
    focus->setProperty("navIndex", -1);
    // The newest request decides which entry the chrome focuses.
    timers_.navigation.start(this, kFocusSettle, [this, entry] {
        if (!app_.ui_ready()) return;
        QObject* state = app_.global("FocusState");
        if (!state || state->property("zone").toString() != QStringLiteral("nav") || int_property(state, "navIndex") >= 0) return;
        state->setProperty("navIndex", entry);
    });
}

void FocusEngine::focus_current_later() {
    if (!app_.ui_ready()) return;
    // The opener waits for the last overlay to close (a view that changed under one asks too).
    if (opener_ && !app_.root_value("overlayShown").toBool()) {
        const OverlayOpener opener = *std::exchange(opener_, std::nullopt);
        return_after_overlays(opener);
        return;
    }
    reapply_focus();
}

void FocusEngine::reapply_focus() {
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    window_update();
    if (!focus->property("keyboardActive").toBool()) return;
    if (focus->property("zone").toString() == QStringLiteral("nav")) {
        focus_navigation(int_property(focus, "navIndex"));
        return;
    }
    // A second request while the first waits keeps the column the first took away (the -1 now
    // written is no position to give back).
    int column = int_property(focus, "focusIndex");
    if (timers_.reapply.active()) column = reapply_column_;
    reapply_column_ = column;
    focus->setProperty("focusIndex", -1);
    start_giving_column_back();
}

// The column written as -1 goes back once the UI has rebuilt its items, unless the focus moved
// meanwhile (a key pressed in those 50 ms, a page that placed its own): the column belongs to the
// place it was taken from, and written onto another would name nothing there and hide the ring.
void FocusEngine::start_giving_column_back() {
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    reapply_at_ = {focus->property("zone").toString().toStdString(), int_property(focus, "focusGroup"),
                   int_property(focus, "focusRow")};
    timers_.reapply.start(this, kFocusSettle, [this] {
        if (!app_.ui_ready()) return;
        QObject* state = app_.global("FocusState");
        if (!state) return;
        const ReapplyPlace now{state->property("zone").toString().toStdString(), int_property(state, "focusGroup"),
                               int_property(state, "focusRow")};
        if (now != reapply_at_ || int_property(state, "focusIndex") != -1) return;
        state->setProperty("focusIndex", reapply_column_);
    });
}

// ---------------------------------------------------------------- the overlays over the window

void FocusEngine::overlay_opened() {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    opener_ = OverlayOpener{focus->property("zone").toString().toStdString(),
                            {int_property(focus, "focusGroup"), int_property(focus, "focusRow"), int_property(focus, "focusIndex")},
                            int_property(focus, "navIndex"),
                            app_.root_value("view").toString().toStdString(),
                            app_.root_value("pageId").toString().toStdString(),
                            focus->property("keyboardActive").toBool()};
}

bool FocusEngine::root_answer(const char* function) const {
    QVariant answer;
    if (!QMetaObject::invokeMethod(app_.root(), function, Q_RETURN_ARG(QVariant, answer))) return false;
    return plain_variant(answer).toBool();
}

void FocusEngine::return_after_overlays(const OverlayOpener& opener) {
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    OverlaysClosed now;
    now.view = app_.root_value("view").toString().toStdString();
    now.page = app_.root_value("pageId").toString().toStdString();
    now.keys_in_use = focus->property("keyboardActive").toBool();
    now.opener_shown = root_answer("overlayOpenerShown");
    now.control_focused = root_answer("controlFocused");
    const FocusReturn back = focus_after_overlays(opener, now);
    if (back.kind == FocusReturn::Kind::Nothing) {
        reapply_focus();
        return;
    }
    focus->setProperty("keyboardActive", back.keys_in_use);
    switch (back.kind) {
    case FocusReturn::Kind::Nothing: return;
    case FocusReturn::Kind::Opener:
        focus->setProperty("zone", QStringLiteral("other"));
        QMetaObject::invokeMethod(app_.root(), "focusOpener");
        return;
    case FocusReturn::Kind::Kept: return;
    case FocusReturn::Kind::ScreenFirst:
        window_update();
        hand_focus_to_screen();
        return;
    case FocusReturn::Kind::NavEntry:
        if (back.keys_in_use) focus_navigation(back.nav_index);
        else window_update();
        return;
    case FocusReturn::Kind::Position: {
        window_update();
        if (!back.keys_in_use) return;
        const ShownContent content = shown_content(app_.root_value("gridColumns").toInt());
        const std::optional<FocusPosition> kept = position_after_overlays(back.zone, content, back.position);
        if (!kept) return;
        // Written as a change, so that the element it names takes the keyboard focus again.
        set_focus(utf8_text(back.zone), FocusPosition{kept->region, kept->row, -1});
        reapply_column_ = kept->column;
        start_giving_column_back();
        return;
    }
    }
}

// ---------------------------------------------------------------- the focus-chain walk

void FocusEngine::focus_next_frame(bool forward) {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    const NextFrameStart start = desktop::focus_next_frame(forward, int_property(focus, "focusSerial"),
                                                           focus->property("holdRect").toBool(), read_focus_rect(focus));
    if (!start.walk) {
        send_key_later(app_.root(), start.key);
        return;
    }
    focus->setProperty("holdRect", true);
    timers_.search.start(this, kFocusNextTurn, [this, search = start.search] { run_tab_search(search); });
}

void FocusEngine::run_tab_search(TabSearch search) {
    for (;;) {
        if (!app_.ui_ready()) return;
        QObject* focus = app_.global("FocusState");
        if (!focus) return;
        // The window handles the key at once: the element it focuses reports its rectangle before
        // send_key returns.
        send_key(app_.root(), search.forward ? Key::Tab : Key::Backtab);
        if (!app_.ui_ready()) return;
        const SearchVerdict verdict = tab_search_after_key(search, int_property(focus, "focusSerial"), read_focus_rect(focus));
        if (verdict == SearchVerdict::Continue) continue;
        end_focus_search(verdict == SearchVerdict::Finish ? finish_focus_search(search.found, search.best_step, search)
                                                          : abandon_focus_search(search));
        return;
    }
}

void FocusEngine::end_focus_search(const FocusSearchEnd& end) {
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    if (end.plain_step) {
        // Abandoned: back to the start, then one plain step of the toolkit's own.
        for (int i = 0; i < end.keys && app_.ui_ready(); ++i) send_key(app_.root(), end.key);
        focus->setProperty("holdRect", false);
        send_key_later(app_.root(), end.plain_key);
        return;
    }
    focus->setProperty("holdRect", false);
    if (end.report_again) {
        report_rect_again(focus, read_focus_rect(focus));
        return;
    }
    for (int i = 0; i < end.keys && app_.ui_ready(); ++i) send_key(app_.root(), end.key);
}

void FocusEngine::left_focus_check(FocusRect start, int last_reports) {
    if (!app_.ui_ready()) return;
    QObject* focus = app_.global("FocusState");
    if (!focus) return;
    send_key(app_.root(), Key::Backtab);
    if (!app_.ui_ready()) return;
    const FocusRect now = read_focus_rect(focus);
    if (left_focus_accepted(start, last_reports, int_property(focus, "focusSerial"), now)) {
        focus->setProperty("holdRect", false);
        report_rect_again(focus, now);
        return;
    }
    // Nothing to the left on this row: undo, and the screen takes the focus itself.
    send_key(app_.root(), Key::Tab);
    focus->setProperty("holdRect", false);
    focus->setProperty("zone", QStringLiteral("other"));
    bump_counter(focus, "tick");
}

// ---------------------------------------------------------------- root-window signals

void FocusEngine::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(moveFocus(QString, int)), SLOT(on_move_focus(QString, int))},
        {SIGNAL(focusCurrentLater()), SLOT(on_focus_current_later())},
        {SIGNAL(focusNavigation()), SLOT(on_focus_navigation())},
        {SIGNAL(focusNextFrame(bool)), SLOT(on_focus_next_frame(bool))},
        {SIGNAL(settingsFocusRequest(bool)), SLOT(on_focus_next_frame(bool))},
        {SIGNAL(overlayOpened()), SLOT(on_overlay_opened())},
    };
    app_.connect_root_signals(this, kBindings);
    if (QQuickWindow* window = app_.root())
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusEngine::on_active_focus_item_changed,
                Qt::UniqueConnection);
}

// At once, inside the change: a key being handled, or the next one, must not reach the page.
void FocusEngine::on_active_focus_item_changed() {
    QQuickWindow* window = app_.ui_ready() ? app_.root() : nullptr;
    if (!window) return;
    QQuickItem* item = window->activeFocusItem();
    switch (layer_of(item)) {
    case FocusLayer::Overlay: overlay_keys_ = item; return;
    case FocusLayer::Other: return;
    case FocusLayer::Beneath: break;
    }
    if (!overlay_open() || !overlay_keys_ || !overlay_keys_->isVisible() || !overlay_keys_->isEnabled()) return;
    overlay_keys_->forceActiveFocus();
}

void FocusEngine::on_move_focus(const QString& direction, int columns) { move_focus(direction, std::max(columns, 1)); }

void FocusEngine::on_focus_current_later() { focus_current_later(); }

void FocusEngine::on_focus_navigation() { focus_navigation(-1); }

void FocusEngine::on_focus_next_frame(bool forward) { focus_next_frame(forward); }

void FocusEngine::on_overlay_opened() { overlay_opened(); }

} // namespace nortavine::desktop
