// The file chooser's key rule for QML (import Nortavine): the singleton `FileChooserKeys` answers
// what a key does to the chooser's highlight and whether it chooses the highlighted row or goes
// back. It only wraps core/file_chooser.hpp.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class FileChooserKeys final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static FileChooserKeys* instance();
    static FileChooserKeys* create(QQmlEngine*, QJSEngine*);

    // A key press (`key` a Qt key code, `modifiers` and `autoRepeat` as the event gave them) over
    // `rows` rows with `highlight` highlighted and `page` rows in view: {highlight, accepted,
    // action}, action "choose", "back" or "".
    Q_INVOKABLE QVariantMap pressed(int key, int modifiers, bool autoRepeat, int highlight, int rows, int page) const;

private:
    explicit FileChooserKeys(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
