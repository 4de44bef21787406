// The page host's rules for QML (import Nortavine): the singleton `PageLayout` answers which
// slots a page shows, the shared sizes (hero band, search panel, grid columns, row heights) and
// where the page's list scrolls when the focus moves. It only wraps core/page_layout.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class PageLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double regionSpacing READ region_spacing CONSTANT)
    Q_PROPERTY(double pieceSpacing READ piece_spacing CONSTANT)
    Q_PROPERTY(double bottomInset READ bottom_inset CONSTANT)
    Q_PROPERTY(double heroRegionHeight READ hero_region_height CONSTANT)
    Q_PROPERTY(double loadMoreHeight READ load_more_height CONSTANT)

public:
    static PageLayout* instance();
    static PageLayout* create(QQmlEngine*, QJSEngine*);

    double region_spacing() const;
    double piece_spacing() const;
    double bottom_inset() const;
    double hero_region_height() const;
    double load_more_height() const;

    // The facts and slots of a page: {firstIsGuide, firstIsSearch, firstIsHero, settingsPage,
    // calendarIndex, errorPage, settingsHeaderPage, guideSlot, calendarSlot, homeSlot, searchSlot,
    // scrollAreaShown, messagePage, placeholderPage, loadingPage}.
    Q_INVOKABLE QVariantMap pageSlots(int regionCount, const QString& firstKind, const QString& secondKind,
                                  const QString& pageMessage, const QString& pageTitle, bool pageLoading,
                                  bool pageIsHome) const;
    Q_INVOKABLE bool discoverPage(const QString& pageId) const;
    Q_INVOKABLE double rowHeight(bool wideCards, double cardScale) const;
    Q_INVOKABLE double heroHeight(double pageHeight, bool wide1, bool wide2, double cardScale, bool compact) const;
    Q_INVOKABLE double searchPanelWidth(bool firstIsSearch, double pageWidth) const;
    Q_INVOKABLE int gridColumns(double pageWidth, double left, double cardScale) const;
    // The top bar's row (see core/top_bar_layout.hpp): {wordmark, tabsLeft, accountWidth,
    // bugLabel, bugLeft, bugWidth}.
    Q_INVOKABLE QVariantMap topBar(double width, double padding, double wordmark, double tabs, double account,
                                   double bug) const;
    Q_INVOKABLE int loadMoreRow(int count, int columns) const;
    Q_INVOKABLE double gridLineHeight(double cardScale) const;
    Q_INVOKABLE double gridCardPitch(double cardScale) const;
    // The list's new content offset, or undefined to stay; `lead` is the height of what shows with
    // the element above it (its row's header); `crossingTop`..`crossingBottom` the piece of another
    // section across the list's top (equal: none).
    Q_INVOKABLE QVariant scrollTarget(bool atTop, bool heroPage, double offset, double minOffset, double maxOffset,
                                      double viewTop, double viewHeight, double rectY, double rectHeight,
                                      double lead = 0, double crossingTop = 0, double crossingBottom = 0) const;
    Q_INVOKABLE bool atPageTop(bool keyboardActive, const QString& zone, int focusGroup, bool firstIsHero) const;

private:
    explicit PageLayout(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
