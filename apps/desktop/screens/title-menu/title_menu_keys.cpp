/*
 * Translates Qt key codes and plain QML values into the types of the core dialog rules, and packs
 * what those rules return into a map. The dialog's state lives with the caller: focused, armed and
 * pending come in with a call and their next values go back in the answer. The caller must
 * therefore store each answer before it asks again, or the next call works from an outdated state.
 */
#include "screens/title-menu/title_menu_keys.hpp"

#include "screens/title-menu/core/title_menu.hpp"

#include <QQmlEngine>
#include <QString>

namespace nortavine::desktop {
namespace {

// Keys without a case of their own leave the switch for the range test, which relies on Qt
// numbering F13 to F24 consecutively.
MenuKey menu_key(int key) {
    switch (key) {
    case Qt::Key_Up: return MenuKey::Up;
    case Qt::Key_Down: return MenuKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return MenuKey::Activate;
    case Qt::Key_Escape:
    case Qt::Key_Back: return MenuKey::Cancel;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return MenuKey::Swallow;
    default: break;
    }
    if (key >= Qt::Key_F13 && key <= Qt::Key_F24) return MenuKey::Remote;
    return MenuKey::Other;
}

QVariantMap answer(const MenuKeyResult& result) {
    QString effect;
    // The text stays empty for an effect other than these two, so QML can test it directly.
    if (result.effect == MenuKeyResult::Effect::Choose) effect = QStringLiteral("choose");
    if (result.effect == MenuKeyResult::Effect::Cancel) effect = QStringLiteral("cancel");
    return {{QStringLiteral("focused"), result.state.focused}, {QStringLiteral("armed"), result.state.armed},
            {QStringLiteral("pending"), result.state.pending}, {QStringLiteral("accepted"), result.accepted},
            {QStringLiteral("effect"), effect},                  {QStringLiteral("row"), result.row}};
}

MenuDialogState state_of(int focused, bool armed, bool pending) {
    MenuDialogState state;
    state.focused = focused;
    state.armed = armed;
    state.pending = pending;
    return state;
}

} // namespace

TitleMenuKeys* TitleMenuKeys::instance() {
    static TitleMenuKeys* global = new TitleMenuKeys();
    return global;
}

TitleMenuKeys* TitleMenuKeys::create(QQmlEngine*, QJSEngine*) {
    TitleMenuKeys* global = instance();
    // Without this the QML engine would own the object and delete it on shutdown, while instance()
    // would go on returning the old pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

int TitleMenuKeys::arming_interval() const { return kMenuArmingInterval; }

QVariantMap TitleMenuKeys::pressed(int key, bool autoRepeat, int focused, bool armed, bool pending, int rows) const {
    return answer(menu_key_pressed(state_of(focused, armed, pending), menu_key(key), autoRepeat, rows));
}

QVariantMap TitleMenuKeys::released(int key, int focused, bool armed, bool pending) const {
    return answer(menu_key_released(state_of(focused, armed, pending), menu_key(key)));
}

QVariantMap TitleMenuKeys::tick(int focused, bool armed, bool pending) const {
    MenuKeyResult result;
    // Only the state is set here; accepted, effect and row keep the defaults of MenuKeyResult.
    result.state = menu_arming_tick(state_of(focused, armed, pending));
    return answer(result);
}

QVariantMap TitleMenuKeys::clicked(int row, int rows, int focused, bool armed, bool pending) const {
    return answer(menu_row_clicked(state_of(focused, armed, pending), row, rows));
}

} // namespace nortavine::desktop
