// The search page's rules for QML (import Nortavine): the singleton `SearchRules` answers the
// column's width, the list's heading, icon and rows (recent searches or suggestions), the room
// the rows get and their scroll to the focused row, where the focus goes when its suggestion
// row is gone, what an ended on-screen entry means to the query field, and what a key typed on
// a keyboard does in the column. It only wraps core/search_page.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class SearchRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double fieldHeight READ field_height CONSTANT)
    Q_PROPERTY(double columnSpacing READ column_spacing CONSTANT)
    Q_PROPERTY(double headingHeight READ heading_height CONSTANT)
    Q_PROPERTY(double rowHeight READ row_height CONSTANT)
    Q_PROPERTY(double rowSpacing READ row_spacing CONSTANT)
    Q_PROPERTY(int fieldRow READ field_row CONSTANT)
    Q_PROPERTY(int firstSuggestionRow READ first_suggestion_row CONSTANT)

public:
    static SearchRules* instance();
    static SearchRules* create(QQmlEngine*, QJSEngine*);

    double field_height() const;
    double column_spacing() const;
    double heading_height() const;
    double row_height() const;
    double row_spacing() const;
    int field_row() const;
    int first_suggestion_row() const;

    Q_INVOKABLE double columnWidth(double pageWidth) const;
    Q_INVOKABLE bool listsRecent(const QString& query) const;
    Q_INVOKABLE QString heading(const QString& query) const;
    Q_INVOKABLE QString rowIcon(const QString& query) const;
    Q_INVOKABLE double rowsHeight(int count) const;
    Q_INVOKABLE double rowTop(int index) const;
    Q_INVOKABLE double rowsViewHeight(double room, int count) const;
    Q_INVOKABLE double rowsScroll(double scroll, double viewHeight, int count, int index) const;
    // The position to write ({ group, row, index }) or undefined to leave it.
    Q_INVOKABLE QVariant focusAfterRows(const QString& zone, int group, int row, int index, int section, int count) const;
    // "not-ours", "cancelled" or "confirmed".
    Q_INVOKABLE QString entryOutcome(int ownRequest, int endedRequest, bool confirmed) const;
    // A keyboard key the column's elements let through (its key code, text and modifiers):
    // "type" (its text goes into the query), "delete" (the query's last character goes) or ""
    // (the window's).
    Q_INVOKABLE QString typedKey(int key, const QString& text, int modifiers) const;

private:
    explicit SearchRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
