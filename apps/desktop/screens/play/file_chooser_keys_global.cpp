/*
 * Turns a Qt key press into the chooser's key text, asks chooser_key_pressed what it does, and
 * returns the outcome to QML as a map. One object serves both instance() and the QML engine's
 * create(), and it keeps nothing between presses: QML passes the highlight in and takes the new
 * one from the map.
 */
#include "screens/play/file_chooser_keys_global.hpp"

#include "input/core/keys.hpp"
#include "input/key_input.hpp"
#include "screens/play/core/file_chooser.hpp"

#include <QQmlEngine>
#include <QString>

#include <string>

namespace nortavine::desktop {

FileChooserKeys* FileChooserKeys::instance() {
    static FileChooserKeys* global = new FileChooserKeys();
    return global;
}

FileChooserKeys* FileChooserKeys::create(QQmlEngine*, QJSEngine*) {
    FileChooserKeys* global = instance();
    // Without this the engine would own the object and delete it on shutdown, while instance()
    // would go on returning the old pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QVariantMap FileChooserKeys::pressed(int key, int modifiers, bool autoRepeat, int highlight, int rows, int page) const {
    const auto named = key_from_qt(key, Qt::KeyboardModifiers(modifiers));
    // Keys without a name of ours (letters, digits) are none of the chooser's business.
    const std::u32string text = named ? std::u32string(1, text_of(*named)) : std::u32string();
    const ChooserKeyOutcome out = chooser_key_pressed(text, autoRepeat, highlight, rows, page);
    QString action;
    switch (out.action) {
    case ChooserAction::Choose: action = QStringLiteral("choose"); break;
    case ChooserAction::Back: action = QStringLiteral("back"); break;
    // The action stays a null QString, which QML sees as "".
    case ChooserAction::None: break;
    }
    return {{QStringLiteral("highlight"), out.highlight},
            {QStringLiteral("accepted"), out.accepted},
            {QStringLiteral("action"), action}};
}

} // namespace nortavine::desktop
