// The UI globals: C++ singletons the controller writes and the screens read (import Nortavine).
// Each has one instance per process, made before any screen exists.
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class Theme final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor bg READ bg WRITE set_bg NOTIFY bgChanged)

public:
    static Theme* instance();
    static Theme* create(QQmlEngine*, QJSEngine*);

    QColor bg() const { return bg_; }
    void set_bg(const QColor& value);

signals:
    void bgChanged();

private:
    explicit Theme(QObject* parent = nullptr) : QObject(parent) {}
    QColor bg_{QStringLiteral("#FF0B0D12")};
};

} // namespace nortavine::desktop
