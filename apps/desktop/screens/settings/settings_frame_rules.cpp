/*
 * Translates between QML's values and the functions of settings_frame. Strings cross as UTF-8, Qt
 * key codes become RowKey values, and answers with several parts become QVariantMaps whose key
 * names QML reads. The object keeps no state: its methods only convert, forward to a rule and
 * convert the answer back. QML reaches it through create() and C++ through instance(), and both
 * get the same pointer.
 */
#include "screens/settings/settings_frame_rules.hpp"

#include "screens/settings/core/settings_frame.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {
namespace {

namespace rules = settings_frame;

// Reads exactly size() bytes, because a string_view need not end in a null byte. The QString is a
// copy of its own, so it does not depend on the view afterwards.
QString frame_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

rules::RowKey row_key(int key) {
    switch (key) {
    case Qt::Key_Up: return rules::RowKey::Up;
    case Qt::Key_Down: return rules::RowKey::Down;
    case Qt::Key_Left: return rules::RowKey::Left;
    case Qt::Key_Right: return rules::RowKey::Right;
    // Qt gives the main Return key and the keypad's Enter separate codes; both count as Return on
    // a row.
    case Qt::Key_Return:
    case Qt::Key_Enter: return rules::RowKey::Return;
    case Qt::Key_Space: return rules::RowKey::Space;
    default: return rules::RowKey::Other;
    }
}

QString action_name(rules::RowAction action) {
    switch (action) {
    case rules::RowAction::Move: return QStringLiteral("move");
    case rules::RowAction::Enter: return QStringLiteral("enter");
    case rules::RowAction::Leave: return QStringLiteral("leave");
    case rules::RowAction::None: break;
    }
    return {};
}

} // namespace

SettingsFrameRules* SettingsFrameRules::instance() {
    // Built on the first call and deleted nowhere here, so the pointer stays valid until the
    // process ends.
    static SettingsFrameRules* global = new SettingsFrameRules();
    return global;
}

SettingsFrameRules* SettingsFrameRules::create(QQmlEngine*, QJSEngine*) {
    SettingsFrameRules* global = instance();
    // The engine would otherwise own what create() returns and delete it along with itself,
    // leaving instance() with a dangling pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

double SettingsFrameRules::panel_width() const { return rules::kPanelWidth; }

QString SettingsFrameRules::sectionDescription(const QString& sectionId, bool signedIn) const {
    return frame_text(rules::section_description(sectionId.toStdString(), signedIn));
}

QString SettingsFrameRules::sectionPage(const QString& sectionId, bool signedIn) const {
    return frame_text(rules::section_page(sectionId.toStdString(), signedIn));
}

QString SettingsFrameRules::accountLine(bool signedIn, const QString& name, bool isMaster) const {
    return QString::fromStdString(rules::account_line(signedIn, name.toStdString(), isMaster));
}

int SettingsFrameRules::selectedSection(int requested, int count) const { return rules::selected_section(requested, count); }

int SettingsFrameRules::movedIndex(int index, int delta) const { return rules::moved_index(index, delta); }

double SettingsFrameRules::contentAreaWidth(double frameWidth) const { return rules::content_area_width(frameWidth); }

QVariantMap SettingsFrameRules::frameColumns(double frameWidth) const {
    const rules::FrameColumns columns = rules::frame_columns(frameWidth);
    return {{QStringLiteral("compact"), columns.compact},
            {QStringLiteral("padding"), columns.padding},
            {QStringLiteral("panelWidth"), columns.panel},
            {QStringLiteral("contentX"), columns.content_x},
            {QStringLiteral("contentAreaWidth"), columns.content_area}};
}

double SettingsFrameRules::contentWidth(double contentAreaWidth) const { return rules::content_width(contentAreaWidth); }

double SettingsFrameRules::contentAreaHeight(double frameHeight) const { return rules::content_area_height(frameHeight); }

QVariantMap SettingsFrameRules::followFocus(double x, double y, double height, double lead, double areaX, double areaY,
                                            double offset, double areaHeight, double viewportHeight, bool first,
                                            bool last) const {
    // Both structs are filled by position, the control first and then the area. Two doubles
    // swapped here would still compile.
    const auto next =
        rules::follow_focus({x, y, height, lead, first, last}, {areaX, areaY, offset, areaHeight, viewportHeight});
    // Without an answer the caller's own offset comes back: −120 passed in gives {move: false,
    // offset: −120}, so assigning it changes nothing.
    return {{QStringLiteral("move"), next.has_value()}, {QStringLiteral("offset"), next.value_or(offset)}};
}

QVariantMap SettingsFrameRules::sectionRowKey(int key, int index, int count, bool topBarLayout) const {
    const auto answer = rules::section_row_key(row_key(key), index, count, topBarLayout);
    return {{QStringLiteral("accepted"), answer.accepted},
            {QStringLiteral("action"), action_name(answer.action)},
            {QStringLiteral("delta"), answer.delta}};
}

int SettingsFrameRules::firstHarmless(const QStringList& actions) const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(actions.size()));
    for (const QString& action : actions) names.push_back(action.toStdString());
    const auto first = rules::first_harmless(names);
    // Tests the optional, not the number in it: a control found at index 0 gives 0, and only an
    // empty answer gives −1.
    return first ? static_cast<int>(*first) : -1;
}

} // namespace nortavine::desktop
