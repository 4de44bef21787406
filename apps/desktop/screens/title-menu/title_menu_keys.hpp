// The title menu dialog's key rules for QML (import Nortavine): the singleton `TitleMenuKeys`
// answers what a key press or release, a tick of the arming timer or a click does to the dialog.
// It only wraps the dialog rules of core/title_menu.hpp. Each answer is a map
// {focused, armed, pending, accepted, effect ("" / "choose" / "cancel"), row}.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class TitleMenuKeys final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int armingInterval READ arming_interval CONSTANT)

public:
    static TitleMenuKeys* instance();
    static TitleMenuKeys* create(QQmlEngine*, QJSEngine*);

    int arming_interval() const;

    // `key` is a Qt key code.
    Q_INVOKABLE QVariantMap pressed(int key, bool autoRepeat, int focused, bool armed, bool pending, int rows) const;
    Q_INVOKABLE QVariantMap released(int key, int focused, bool armed, bool pending) const;
    Q_INVOKABLE QVariantMap tick(int focused, bool armed, bool pending) const;
    Q_INVOKABLE QVariantMap clicked(int row, int rows, int focused, bool armed, bool pending) const;

private:
    explicit TitleMenuKeys(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
