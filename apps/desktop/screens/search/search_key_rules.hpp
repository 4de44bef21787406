// The search page's keys for QML (import Nortavine): the singleton `SearchKeyRules` hands the key
// area its two key tables, the key sizes for a column of a given width and the area's height. It
// only wraps core/search_keys.hpp.
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class SearchKeyRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // [{ id, label }] left to right: "Space", "Delete", "Clear".
    Q_PROPERTY(QVariantList actionKeys READ action_keys CONSTANT)
    // Six rows of six one-character strings, top to bottom.
    Q_PROPERTY(QVariantList letterRows READ letter_rows CONSTANT)
    Q_PROPERTY(double keyHeight READ key_height CONSTANT)
    Q_PROPERTY(double keySpacing READ key_spacing CONSTANT)
    Q_PROPERTY(double areaHeight READ area_height CONSTANT)

public:
    static SearchKeyRules* instance();
    static SearchKeyRules* create(QQmlEngine*, QJSEngine*);

    QVariantList action_keys() const;
    QVariantList letter_rows() const;
    double key_height() const;
    double key_spacing() const;
    double area_height() const;

    Q_INVOKABLE double actionKeyWidth(double keyboardWidth) const;
    Q_INVOKABLE double letterKeyWidth(double keyboardWidth) const;

private:
    explicit SearchKeyRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
