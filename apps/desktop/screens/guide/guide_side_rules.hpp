// The rules of the guide's left column and of its grid's extras for QML (import Nortavine): the
// singleton `GuideSideRules` answers which category row is marked, how tall the category list
// is, what an ended on-screen entry means to the channel search field, the More channels
// button's label and place, and where the focus goes when that button goes away under it. It
// only wraps core/guide_side.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class GuideSideRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double categoryListY READ category_list_y CONSTANT)

public:
    static GuideSideRules* instance();
    static GuideSideRules* create(QQmlEngine*, QJSEngine*);

    double category_list_y() const;

    Q_INVOKABLE bool categorySelected(const QString& id, const QString& selectedId) const;
    // The rows' height with their spacing; the list's height in a column `columnHeight` high.
    Q_INVOKABLE double categoryContentHeight(int count) const;
    Q_INVOKABLE double categoryListHeight(double columnHeight, int count) const;
    // The list's new contentY (counted from the content's top) that brings category row `row`,
    // not made yet, in whole with its 4 px margin, or undefined to stay (see guide_list_reveal):
    // the list is `listHeight` high, scrolled to `contentY` of `contentHeight`.
    Q_INVOKABLE QVariant categoryRowReveal(double contentY, double listHeight, double contentHeight, int row) const;
    // "not-ours", "cancelled" or "confirmed".
    Q_INVOKABLE QString searchEntryOutcome(int ownRequest, int currentRequest, bool confirmed) const;
    Q_INVOKABLE QString moreChannelsLabel(bool loading) const;
    Q_INVOKABLE double moreChannelsX(double viewportWidth, double buttonWidth) const;
    // The position to write ({ group, row, index }) or undefined to leave it.
    Q_INVOKABLE QVariant focusAfterMoreChannels(const QString& zone, int group, int row, int index,
                                                int channelCount) const;

    // The folded page's category panel under the chooser (see guide_chooser_panel): `x`, `y`,
    // `width`, `height`, `headingY`, `listX`, `listY`, `listWidth`, `listHeight`, in the lower
    // area's coordinates.
    Q_INVOKABLE QVariantMap chooserPanel(double areaWidth, double areaHeight, double chooserWidth, int count) const;
    // What `key` ("up", "down", "left", "right", "select", "back") does at the focus position
    // (`group`, `row`, `index`) of the folded page (see guide_folded_key): `step` "pass" (the
    // page-wide focus map's), "stay", "move", "open" or "close", and the position `group`, `row`,
    // `index` it names.
    Q_INVOKABLE QVariantMap foldedKey(int group, int row, int index, const QString& key, bool listOpen, int selectedRow,
                                      int count) const;

private:
    explicit GuideSideRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
