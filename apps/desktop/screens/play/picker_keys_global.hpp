// The source picker's rules for QML (import Nortavine): the singleton `PickerKeys` answers what a
// key does to the picker's cursor, which cell takes the keyboard focus, how far the list scrolls
// to a focused rectangle, what an answer of the on-screen keyboard does to the link field, and the
// header's count line. It only wraps core/picker_cursor.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class PickerKeys final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PickerKeys* instance();
    static PickerKeys* create(QQmlEngine*, QJSEngine*);

    // `downloads` says which source rows have a Download button: a list of one flag per row, or
    // one flag for every row.
    //
    // A key no cell took (`key` a Qt key code, `modifiers` the event's): {row, column, accepted,
    // close, focusLinkField}.
    Q_INVOKABLE QVariantMap pressed(int key, int modifiers, int row, int column, int rows,
                                    const QVariant& downloads) const;
    Q_INVOKABLE int columnCount(int row, int rows, const QVariant& downloads) const;
    // The cell that takes the keyboard focus: {cell: "source" | "download" | "link-field" |
    // "play-link" | "open-file" | "", row}; "" while none may take it.
    Q_INVOKABLE QVariantMap focusCell(int row, int column, int rows, const QVariant& downloads, bool keyboardActive,
                                      bool keyboardOpen, bool linkTyping) const;
    // Whether a cell of the picker may take the focus at all now.
    Q_INVOKABLE bool focusFree(bool keyboardActive, bool keyboardOpen, bool linkTyping) const;
    // The list's offset after a focused rectangle was shown (0 at the top, negative scrolled down).
    Q_INVOKABLE double scrollOffset(double offset, double top, double height, double listTop, double listHeight,
                                    double contentHeight) const;
    // "ignore", "refocus" or "play".
    Q_INVOKABLE QString linkAnswer(int linkRequest, int latestRequest, bool accepted) const;
    // "Looking for sources…" while loading, "1 source", else the count and " sources".
    Q_INVOKABLE QString countLine(bool loading, int rows) const;

private:
    explicit PickerKeys(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
