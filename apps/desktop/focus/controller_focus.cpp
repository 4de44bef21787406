// The controller's focus: what an arrow key, a remote or controller command and Back do, where
// the focus lands once content is in place, the move to the navigation chrome, and the walk along
// the toolkit's focus chain on screens without a focus map. The decisions are the core's
// (core/focus*.hpp); this part reads the window and `FocusState`, asks, and writes the answer.
#include "app/controller.hpp"
#include "app/controller_texts.hpp"

#include "content/page_models.hpp"
#include "focus/core/focus_back.hpp"
#include "focus/core/focus_moves.hpp"
#include "focus/core/focus_shapes.hpp"
#include "input/key_input.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/player.hpp"

#include <QAbstractItemModel>
#include <QJSValue>
#include <QVariantMap>

#include <algorithm>
#include <climits>
#include <utility>

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFocusNextTurn{0};
constexpr std::chrono::milliseconds kFocusSettle{50};

// The four modal-overlay flags of the root window.
constexpr const char* kModalOverlayFlags[] = {"accountMenuOpen", "bugReportOpen", "titleMenuOpen", "sourcePickerOpen"};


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

// ---------------------------------------------------------------- reading the window

bool Controller::overlay_open() const {
    if (!ui_ready()) return false;
    return std::any_of(std::begin(kModalOverlayFlags), std::end(kModalOverlayFlags),
                       [this](const char* flag) { return root_value(flag).toBool(); });
}

std::size_t Controller::nav_entries() const { return rows_of(root_value("navItems")); }

int Controller::current_nav_entry() const {
    std::vector<std::string> ids;
    const QVariant items = plain_variant(root_value("navItems"));
    if (auto* model = qobject_cast<QAbstractItemModel*>(items.value<QObject*>())) {
        // Each row carries the entry's id in its role "id".
        const int id_role = model->roleNames().key("id", -1);
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(id_role < 0 ? std::string() : model->index(row, 0).data(id_role).toString().toStdString());
    } else {
        for (const QVariant& entry : items.toList()) ids.push_back(plain_variant(entry).toMap().value(QStringLiteral("id")).toString().toStdString());
    }
    return desktop::current_nav_entry(ids, root_value("pageId").toString().toStdString());
}

ShownContent Controller::shown_content(int columns) const {
    ShownContent content;
    std::vector<PageRegionData> regions;
    if (auto* model = qobject_cast<PageRegionModel*>(plain_variant(root_value("pageRegions")).value<QObject*>())) {
        regions.reserve(static_cast<std::size_t>(model->rowCount()));
        for (int row = 0; row < model->rowCount(); ++row) regions.push_back(model->record(static_cast<std::size_t>(row)));
    }
    content.regions = region_shapes(regions);
    // A page that failed to load shows the error page over its regions: its Retry is the one
    // position of the content.
    if (!root_value("pageMessage").toString().isEmpty()) content.regions = {RegionShape{.kind = RegionKind::ErrorPage}};
    content.layout = focus_layout(columns, route());
    content.details = details_shape_of(root_value("detailsData"));
    content.guide_memory = guide_memory_;
    return content;
}

FocusSnapshot Controller::focus_snapshot() const {
    FocusSnapshot snapshot;
    if (!ui_ready()) return snapshot;
    if (QObject* focus = global("FocusState")) {
        snapshot.zone = focus->property("zone").toString().toStdString();
        snapshot.region = int_property(focus, "focusGroup");
        snapshot.row = int_property(focus, "focusRow");
        snapshot.column = int_property(focus, "focusIndex");
    }
    snapshot.calendar_day = calendar_day_memory();
    return snapshot;
}

bool Controller::text_entry_open() const {
    QObject* entry = global("TextEntry");
    return entry && entry->property("open").toBool();
}

// ---------------------------------------------------------------- writing the focus

void Controller::window_update() {
    if (!ui_ready()) return;
    // The key area holds the keyboard focus until the element the position names takes it.
    QMetaObject::invokeMethod(root_.data(), "focusRoot");
    root_->update();
}

void Controller::set_focus(const QString& zone, FocusPosition to) {
    QObject* focus = global("FocusState");
    if (!focus) return;
    focus->setProperty("zone", zone);
    focus->setProperty("focusGroup", to.region);
    focus->setProperty("focusRow", to.row);
    focus->setProperty("focusIndex", to.column);
}

void Controller::focus_nav_entry(int index) {
    QObject* focus = global("FocusState");
    if (!focus) return;
    focus->setProperty("zone", QStringLiteral("nav"));
    focus->setProperty("navIndex", clamp_nav_index(index, nav_entries()));
}

// ---------------------------------------------------------------- arrow keys

void Controller::move_focus(const QString& direction, int columns) {
    if (!ui_ready()) return;
    QObject* focus = global("FocusState");
    if (!focus) return;
    focus->setProperty("keyboardActive", true);

    MoveInput input;
    input.view = root_value("view").toString().toStdString();
    input.overlay_open = overlay_open();
    input.layout = root_value("navLayout").toString() == QStringLiteral("top-bar") ? SkinLayout::TopBar : SkinLayout::Sidebar;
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
        if (move.select_day) select_calendar_day(move.select_day->first, move.select_day->second);
        return;
    case FocusMove::Kind::FocusNav: focus_nav_entry(move.nav_index); return;
    case FocusMove::Kind::HandToScreen:
        focus->setProperty("zone", QStringLiteral("other"));
        bump_counter(focus, "tick");
        return;
    case FocusMove::Kind::NextFrame: focus_next_frame(move.forward); return;
    case FocusMove::Kind::SendKeyLater: send_key_later(root_, move.key); return;
    case FocusMove::Kind::LeftCheck: {
        const FocusRect start = read_focus_rect(focus);
        const int last = int_property(focus, "focusSerial");
        focus->setProperty("holdRect", true);
        focus_timers_.search.start(this, kFocusNextTurn, [this, start, last] { left_focus_check(start, last); });
        return;
    }
    }
}

// ---------------------------------------------------------------- placing the focus

void Controller::focus_in_region(std::string_view zone) {
    if (!ui_ready()) return;
    QObject* focus = global("FocusState");
    if (!focus) return;
    PlacementInput input;
    input.zone = std::string(zone);
    input.focus_zone = focus->property("zone").toString().toStdString();
    input.current = {int_property(focus, "focusGroup"), int_property(focus, "focusRow"), int_property(focus, "focusIndex")};
    input.focus_visible = focus->property("keyboardActive").toBool();
    input.overlay_open = overlay_open();
    input.page_refresh_pending = state_.page_refresh_pending;
    input.content = shown_content(root_value("gridColumns").toInt());

    const Placement placement = desktop::focus_in_region(input);
    if (placement.refresh_taken) state_.page_refresh_pending = false;
    if (!placement.target) return;
    // The write after a turn of the event loop must be a change, even to the same position, so
    // that the element it names takes the keyboard focus again once the screen has its items.
    focus->setProperty("focusIndex", -1);
    const QString zone_text = utf8_text(zone);
    const FocusPosition target = *placement.target;
    // The details view may be entered from a chrome that held the focus unseen (the pointer was
    // in use); only a move to the chrome made meanwhile, or made with keys, keeps it there.
    const bool from_chrome = input.focus_zone == "nav";
    focus_timers_.write.start(this, kFocusNextTurn, [this, zone_text, target, from_chrome] {
        if (!ui_ready()) return;
        QObject* state = global("FocusState");
        if (!state) return;
        if (state->property("zone").toString() == QStringLiteral("nav") &&
            (!from_chrome || state->property("keyboardActive").toBool()))
            return;
        set_focus(zone_text, target);
    });
}

void Controller::focus_initial() {
    if (!ui_ready()) return;
    if (QObject* focus = global("FocusState")) focus->setProperty("keyboardActive", true);
    focus_navigation(current_nav_entry());
}

void Controller::focus_navigation(int index) {
    if (!ui_ready()) return;
    QObject* focus = global("FocusState");
    if (!focus) return;
    window_update();
    const int entry = focus_navigation_index(index, current_nav_entry(), nav_entries());
    focus->setProperty("zone", QStringLiteral("nav"));
    focus->setProperty("navIndex", -1);
    // The newest request decides which entry the chrome focuses.
    focus_timers_.navigation.start(this, kFocusSettle, [this, entry] {
        if (!ui_ready()) return;
        QObject* state = global("FocusState");
        if (!state || state->property("zone").toString() != QStringLiteral("nav") || int_property(state, "navIndex") >= 0) return;
        state->setProperty("navIndex", entry);
    });
}

void Controller::focus_current_later() {
    if (!ui_ready()) return;
    QObject* focus = global("FocusState");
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
    if (focus_timers_.reapply.active()) column = reapply_column_;
    reapply_column_ = column;
    focus->setProperty("focusIndex", -1);
    focus_timers_.reapply.start(this, kFocusSettle, [this] {
        if (!ui_ready()) return;
        if (QObject* state = global("FocusState")) state->setProperty("focusIndex", reapply_column_);
    });
}

// ---------------------------------------------------------------- the focus-chain walk

void Controller::focus_next_frame(bool forward) {
    if (!ui_ready()) return;
    QObject* focus = global("FocusState");
    if (!focus) return;
    const NextFrameStart start = desktop::focus_next_frame(forward, int_property(focus, "focusSerial"),
                                                           focus->property("holdRect").toBool(), read_focus_rect(focus));
    if (!start.walk) {
        send_key_later(root_, start.key);
        return;
    }
    focus->setProperty("holdRect", true);
    focus_timers_.search.start(this, kFocusNextTurn, [this, search = start.search] { run_tab_search(search); });
}

void Controller::run_tab_search(TabSearch search) {
    for (;;) {
        if (!ui_ready()) return;
        QObject* focus = global("FocusState");
        if (!focus) return;
        // The window handles the key at once: the element it focuses reports its rectangle before
        // send_key returns.
        send_key(root_, search.forward ? Key::Tab : Key::Backtab);
        if (!ui_ready()) return;
        const SearchVerdict verdict = tab_search_after_key(search, int_property(focus, "focusSerial"), read_focus_rect(focus));
        if (verdict == SearchVerdict::Continue) continue;
        end_focus_search(verdict == SearchVerdict::Finish ? finish_focus_search(search.found, search.best_step, search)
                                                          : abandon_focus_search(search));
        return;
    }
}

void Controller::end_focus_search(const FocusSearchEnd& end) {
    QObject* focus = global("FocusState");
    if (!focus) return;
    if (end.plain_step) {
        // Abandoned: back to the start, then one plain step of the toolkit's own.
        for (int i = 0; i < end.keys && ui_ready(); ++i) send_key(root_, end.key);
        focus->setProperty("holdRect", false);
        send_key_later(root_, end.plain_key);
        return;
    }
    focus->setProperty("holdRect", false);
    if (end.report_again) {
        report_rect_again(focus, read_focus_rect(focus));
        return;
    }
    for (int i = 0; i < end.keys && ui_ready(); ++i) send_key(root_, end.key);
}

void Controller::left_focus_check(FocusRect start, int last_reports) {
    if (!ui_ready()) return;
    QObject* focus = global("FocusState");
    if (!focus) return;
    send_key(root_, Key::Backtab);
    if (!ui_ready()) return;
    const FocusRect now = read_focus_rect(focus);
    if (left_focus_accepted(start, last_reports, int_property(focus, "focusSerial"), now)) {
        focus->setProperty("holdRect", false);
        report_rect_again(focus, now);
        return;
    }
    // Nothing to the left on this row: undo, and the screen takes the focus itself.
    send_key(root_, Key::Tab);
    focus->setProperty("holdRect", false);
    focus->setProperty("zone", QStringLiteral("other"));
    bump_counter(focus, "tick");
}

// ---------------------------------------------------------------- navigation commands and Back

void Controller::dispatch_navigation_command(NavigationCommand command) {
    if (!ui_ready()) return;
    if (QObject* focus = global("FocusState")) focus->setProperty("keyboardActive", true);
    const std::optional<std::string_view> marked = route().marked_page_id();
    NavigationContext context{text_entry_open(), route().kind == Route::Kind::Player, marked.value_or("")};
    const NavigationAction action = navigation_action(command, context);
    switch (action.kind) {
    case NavigationAction::Kind::Nothing: break;
    // Delivered on the next turn of the event loop, so that a command dispatched from inside a
    // key handler reaches the window after that handler has returned. Arrows end in move_focus,
    // Escape (Back) in go_back, through the root's key handler.
    case NavigationAction::Kind::PressKey: send_key_later(root_, action.key); break;
    case NavigationAction::Kind::OpenPage: open_page(utf8_text(action.page)); break;
    case NavigationAction::Kind::TogglePause:
        if (auto player = require_service(*host_->capabilities(), capability_player()))
            (*player)->command(player_command::TogglePause{});
        break;
    }
}

void Controller::go_back() {
    // Any change of route ends the search typing delay.
    state_.search_timer.stop();
    BackInput input;
    input.window = ui_ready();
    input.hero_expanded = input.window && root_value("heroShown").toBool();
    input.hero_preview = input.window && root_value("heroRow").toInt() >= 0;
    BackPlan plan = desktop::go_back(state_.routes, input);
    if (plan.clear_hero_preview) clear_hero_preview();
    if (plan.show) state_.calendar_day_pending = std::move(plan.calendar_day);
    if (plan.restore) {
        if (global("FocusState")) {
            set_focus(QString::fromStdString(plan.restore->zone),
                      {plan.restore->region, plan.restore->row, plan.restore->column});
            // The page shown next keeps this focus when its content is placed.
            state_.page_refresh_pending = true;
            window_update();
        }
    }
    if (plan.show) push_route(std::move(*plan.show), false);
    switch (plan.after) {
    case BackPlan::After::Nothing: break;
    case BackPlan::After::FocusInitialIfNav:
        if (QObject* focus = global("FocusState"); focus && focus->property("zone").toString() == QStringLiteral("nav"))
            focus_initial();
        break;
    case BackPlan::After::FocusInitial: focus_initial(); break;
    }
}

// ---------------------------------------------------------------- root-window signals

void Controller::on_move_focus(const QString& direction, int columns) { move_focus(direction, std::max(columns, 1)); }

void Controller::on_go_back() {
    if (root_) QMetaObject::invokeMethod(root_.data(), "focusRoot");
    go_back();
}

void Controller::on_focus_current_later() { focus_current_later(); }

void Controller::on_focus_navigation() { focus_navigation(-1); }

void Controller::on_focus_next_frame(bool forward) { focus_next_frame(forward); }

} // namespace nortavine::desktop
