// The details page's rules for QML (import Nortavine): the singleton `DetailsLayout` answers the
// header and column sizes, the action buttons' focus numbers and where the page and the episode
// strip scroll when the focus moves. It only wraps core/details_layout.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class DetailsLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double episodeCardWidth READ episode_card_width CONSTANT)
    Q_PROPERTY(double episodeCardSpacing READ episode_card_spacing CONSTANT)
    Q_PROPERTY(double episodeStripInset READ episode_strip_inset CONSTANT)

public:
    static DetailsLayout* instance();
    static DetailsLayout* create(QQmlEngine*, QJSEngine*);

    double episode_card_width() const;
    double episode_card_spacing() const;
    double episode_strip_inset() const;

    Q_INVOKABLE double headerHeight(double pageHeight) const;
    Q_INVOKABLE double infoWidth(double pageWidth) const;
    // {library, trailerBase, libraryStop}
    Q_INVOKABLE QVariantMap actionColumns(bool hasPlay, const QString& libraryWord) const;
    Q_INVOKABLE bool atTop(bool keyboardActive, const QString& zone, int focusGroup) const;
    // The new content offset (contentY / contentX), or undefined to stay.
    Q_INVOKABLE QVariant pageScroll(double offset, double viewTop, double viewHeight, double contentHeight,
                                    double rectY, double rectHeight) const;
    Q_INVOKABLE QVariant episodeStripScroll(double offset, double stripLeft, double stripWidth, double contentWidth,
                                            double rectX, double rectWidth) const;
    Q_INVOKABLE double episodeCardX(int index) const;
    Q_INVOKABLE double episodeRowWidth(int count) const;

private:
    explicit DetailsLayout(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
