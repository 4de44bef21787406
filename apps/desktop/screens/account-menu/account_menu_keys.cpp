/*
 * Carries the account menu's keys and choices from QML to the C++ rules and back. The menu's state
 * is passed in with the call as a map: state_of makes a struct of it, an account_menu function
 * decides, and answer returns the new state with the outcome, which the caller has to hand back
 * next time. Parts and effects travel as strings, so a name changed here must change in QML too.
 * The remaining methods convert types around label and geometry functions.
 */
#include "screens/account-menu/account_menu_keys.hpp"

#include "screens/account-menu/core/account_menu.hpp"

#include <QQmlEngine>

#include <array>
#include <utility>

namespace nortavine::desktop {
namespace {

AccountMenuKey menu_key(int key, bool typed) {
    // Typed text wins over the key code, so a space typed into a field is a character and doesn't
    // activate the row.
    if (typed) return AccountMenuKey::Type;
    switch (key) {
    case Qt::Key_Up: return AccountMenuKey::Up;
    case Qt::Key_Down: return AccountMenuKey::Down;
    case Qt::Key_Left: return AccountMenuKey::Left;
    case Qt::Key_Right: return AccountMenuKey::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return AccountMenuKey::Activate;
    case Qt::Key_Escape:
    case Qt::Key_Back: return AccountMenuKey::Close;
    // Tab and Backtab get a value of their own instead of Other, so the rules can tell them from
    // keys that go on to the window.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return AccountMenuKey::Swallow;
    case Qt::Key_Backspace: return AccountMenuKey::Erase;
    default: return AccountMenuKey::Other; // the remote's keys among them: they go on to the window
    }
}

// One table serves both directions, so part_name and part_of can't drift apart. The size is
// written out and has to grow with each new row, or the table doesn't compile.
constexpr std::array<std::pair<AccountMenuPart, const char*>, 11> kPartNames{{
    {AccountMenuPart::None, ""},
    {AccountMenuPart::UserRow, "user"},
    {AccountMenuPart::SignInField, "signInField"},
    {AccountMenuPart::SignInButton, "signInButton"},
    {AccountMenuPart::AddUser, "addUser"},
    {AccountMenuPart::NewUserField, "newUserField"},
    {AccountMenuPart::NewUserButton, "newUserButton"},
    {AccountMenuPart::PowerButton, "power"},
    {AccountMenuPart::ConfirmYes, "yes"},
    {AccountMenuPart::ConfirmCancel, "cancel"},
    {AccountMenuPart::Settings, "settings"},
}};

// A part that isn't in the table gives an empty string, the same as None, so a new part needs a
// row before QML can tell it apart.
QString part_name(AccountMenuPart part) {
    for (const auto& [value, name] : kPartNames)
        if (value == part) return QString::fromLatin1(name);
    return {};
}

// An empty or misspelled name becomes None without any report.
AccountMenuPart part_of(const QString& name) {
    for (const auto& [value, text] : kPartNames)
        if (name == QLatin1String(text)) return value;
    return AccountMenuPart::None;
}

QString effect_name(AccountMenuEffect effect) {
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a new effect that has no name yet.
    switch (effect) {
    case AccountMenuEffect::None: return {};
    case AccountMenuEffect::Close: return QStringLiteral("close");
    case AccountMenuEffect::SwitchUser: return QStringLiteral("switchUser");
    case AccountMenuEffect::EditPassword: return QStringLiteral("editPassword");
    case AccountMenuEffect::SubmitPassword: return QStringLiteral("submitPassword");
    case AccountMenuEffect::EditName: return QStringLiteral("editName");
    case AccountMenuEffect::SubmitName: return QStringLiteral("submitName");
    case AccountMenuEffect::OpenSettings: return QStringLiteral("openSettings");
    case AccountMenuEffect::ConfirmPower: return QStringLiteral("confirmPower");
    case AccountMenuEffect::TypePassword: return QStringLiteral("typePassword");
    case AccountMenuEffect::TypeName: return QStringLiteral("typeName");
    }
    return {};
}

// A missing key falls back to 0, false or an empty string. current and signInIndex fall back to -1
// instead, because 0 could be taken for the first entry.
AccountMenuState state_of(const QVariantMap& map) {
    AccountMenuState state;
    state.users = map.value(QStringLiteral("users")).toInt();
    state.current = map.value(QStringLiteral("current"), -1).toInt();
    state.can_add = map.value(QStringLiteral("canAdd")).toBool();
    state.sign_in_index = map.value(QStringLiteral("signInIndex"), -1).toInt();
    state.adding_user = map.value(QStringLiteral("addingUser")).toBool();
    state.pending_power = map.value(QStringLiteral("pendingPower")).toString().toStdString();
    state.cursor.row = map.value(QStringLiteral("row")).toInt();
    state.cursor.column = map.value(QStringLiteral("column")).toInt();
    return state;
}

// Must write the same keys that state_of reads. A field added to only one of the two would be back
// at its default on the next call.
QVariantMap map_of(const AccountMenuState& state) {
    return {{QStringLiteral("users"), state.users},
            {QStringLiteral("current"), state.current},
            {QStringLiteral("canAdd"), state.can_add},
            {QStringLiteral("signInIndex"), state.sign_in_index},
            {QStringLiteral("addingUser"), state.adding_user},
            {QStringLiteral("pendingPower"), QString::fromStdString(state.pending_power)},
            {QStringLiteral("row"), state.cursor.row},
            {QStringLiteral("column"), state.cursor.column}};
}

// State and outcome share one flat map, so an answer can be passed back as the next state:
// state_of ignores the four extra keys. A new state field must not use one of their names, because
// insert replaces the value already there.
QVariantMap answer(const AccountMenuStep& step) {
    QVariantMap map = map_of(step.state);
    map.insert(QStringLiteral("accepted"), step.accepted);
    map.insert(QStringLiteral("effect"), effect_name(step.effect));
    map.insert(QStringLiteral("index"), step.index);
    map.insert(QStringLiteral("powerAction"), QString::fromStdString(step.power_action));
    return map;
}

} // namespace

AccountMenuKeys* AccountMenuKeys::instance() {
    // Made on first use and never deleted here, so the object outlives any engine and doesn't
    // depend on the order in which statics are destroyed.
    static AccountMenuKeys* global = new AccountMenuKeys();
    return global;
}

AccountMenuKeys* AccountMenuKeys::create(QQmlEngine*, QJSEngine*) {
    AccountMenuKeys* global = instance();
    // Without this the engine could take the object as its own and delete it, and instance() would
    // go on returning a dangling pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

double AccountMenuKeys::panel_width() const { return kAccountMenuWidth; }

// rowHasPassword comes separately because the state holds only the number of users and nothing
// about each one.
QVariantMap AccountMenuKeys::pressed(int key, const QVariantMap& state, bool rowHasPassword, bool typed) const {
    return answer(account_menu_key(state_of(state), menu_key(key, typed), rowHasPassword));
}

// part and index have the form that target returns. A name that part_of doesn't know still reaches
// the rules, as None.
QVariantMap AccountMenuKeys::activate(const QVariantMap& state, const QString& part, int index, bool rowHasPassword) const {
    return answer(account_menu_activate(state_of(state), {part_of(part), index}, rowHasPassword));
}

QVariantMap AccountMenuKeys::target(const QVariantMap& state) const {
    const AccountMenuTarget target = account_menu_target(state_of(state));
    return {{QStringLiteral("part"), part_name(target.part)}, {QStringLiteral("index"), target.index}};
}

QVariantMap AccountMenuKeys::rows(const QVariantMap& state) const {
    const AccountMenuRows rows = account_menu_rows(state_of(state));
    return {{QStringLiteral("signIn"), rows.sign_in},
            {QStringLiteral("addUser"), rows.add_user},
            {QStringLiteral("newUser"), rows.new_user},
            {QStringLiteral("power"), rows.power},
            {QStringLiteral("settings"), rows.settings}};
}

QString AccountMenuKeys::rowLabel(const QString& name, const QString& avatar, bool current, bool hasPassword) const {
    return QString::fromStdString(account_row_label(avatar.toStdString(), name.toStdString(), current, hasPassword));
}

QString AccountMenuKeys::powerQuestion(const QString& action) const {
    // The std::string made from action is gone at the end of this statement, so power_question
    // must return a view of text that lives longer, never of its argument.
    const std::string_view question = power_question(action.toStdString());
    // The size is passed along because a string_view need not end in a NUL.
    return QString::fromUtf8(question.data(), static_cast<qsizetype>(question.size()));
}

QPointF AccountMenuKeys::panelPlace(bool topBarLayout, double windowWidth, double windowHeight, double panelHeight) const {
    const PanelPlace place = account_menu_place(topBarLayout, windowWidth, windowHeight, panelHeight);
    return {place.x, place.y};
}

QVariantMap AccountMenuKeys::listFit(double windowHeight, double accounts, double rest) const {
    const AccountListFit fit = account_list_fit(windowHeight, accounts, rest);
    return {{QStringLiteral("view"), fit.view}, {QStringLiteral("panel"), fit.panel}};
}

int AccountMenuKeys::listRow(const QVariantMap& state) const { return account_list_row(state_of(state)); }

// Returns the new position and moves nothing itself; the caller has to apply it.
double AccountMenuKeys::listScroll(double scroll, double view, double content, double top, double bottom) const {
    return account_list_scroll(scroll, view, content, top, bottom);
}

} // namespace nortavine::desktop
