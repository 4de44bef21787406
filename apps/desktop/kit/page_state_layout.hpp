// The page states' sizes for QML (import Nortavine): the singleton `PageStateLayout` answers the
// rules of core/page_states.hpp ("Load more"'s focus row, the skeleton's blocks, notice cards, the
// settings-styled page's filter column, notice and item grid) so the screens do no arithmetic of their own.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class PageStateLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PageStateLayout* instance();
    static PageStateLayout* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE int loadMoreRow(int cards, int columns) const;
    Q_INVOKABLE double centredX(double sectionWidth, double buttonWidth) const;
    Q_INVOKABLE double skeletonHeroHeight(double pageHeight) const;
    Q_INVOKABLE double skeletonRowHeight(double cardScale) const;
    Q_INVOKABLE double skeletonStripWidth(double cardScale) const;
    Q_INVOKABLE double noticeWidth(double available) const;
    Q_INVOKABLE double noticeHeight(double headingHeight, double messageHeight) const;
    Q_INVOKABLE double filterColumnWidth(double pageWidth) const;
    Q_INVOKABLE double filterChipWidth(double columnWidth, double contentWidth) const;
    Q_INVOKABLE double pageNoticeWidth(double contentWidth) const;
    Q_INVOKABLE int settingsGridColumns(double pageWidth) const;
    Q_INVOKABLE int settingsGridRows(int items, int columns) const;
    Q_INVOKABLE int settingsGridItem(int row, int column, int columns) const;
    Q_INVOKABLE double settingsGroupWidth(double contentWidth) const;

private:
    PageStateLayout() = default;
};

} // namespace nortavine::desktop
