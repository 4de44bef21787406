// The Live TV guide preview pane's rules for QML (import Nortavine): the singleton
// `GuidePreviewRules` answers the action labels, the information column's two-part lines, the
// status label over a playing preview and the widths of its box and of the live progress bar. It
// only wraps core/guide_preview.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class GuidePreviewRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double previewWidth READ preview_width CONSTANT)
    Q_PROPERTY(double previewHeight READ preview_height CONSTANT)
    Q_PROPERTY(QString placeholderText READ placeholder_text CONSTANT)
    Q_PROPERTY(QString liveBadgeText READ live_badge_text CONSTANT)
    Q_PROPERTY(QString fromStartLabel READ from_start_label CONSTANT)

public:
    static GuidePreviewRules* instance();
    static GuidePreviewRules* create(QQmlEngine*, QJSEngine*);

    double preview_width() const;
    double preview_height() const;
    QString placeholder_text() const;
    QString live_badge_text() const;
    QString from_start_label() const;

    // The primary action: `label` ("Fullscreen", "Watch" or "Watch live") and `programme`, the
    // index its Watch names (past the row's programmes for the channel live); see
    // guide_primary_action (`previewStopped`: the preview box says why its stream stopped).
    // "Favourite" or "Add to favourites".
    Q_INVOKABLE QVariantMap primaryAction(bool previewPlaying, int previewChannel, int selectedChannel,
                                          int selectedProgramme, int programmeCount, bool finished,
                                          bool canReplay, bool previewStopped = false) const;
    Q_INVOKABLE QString favouriteLabel(bool favourite) const;
    // "101  ·  News 24", or the name alone; "20:00 – 21:00  ·  Sports", or the range alone.
    Q_INVOKABLE QString channelLine(const QString& number, const QString& name) const;
    Q_INVOKABLE QString timeLine(const QString& timeRange, const QString& category) const;
    // "● " and the playing preview's title; the box around a text `textWidth` wide and the width
    // the text is given in it.
    Q_INVOKABLE QString statusText(const QString& status) const;
    Q_INVOKABLE double statusBoxWidth(double textWidth) const;
    Q_INVOKABLE double statusTextWidth(double textWidth) const;
    // The live progress bar's track in a column `columnWidth` wide, and its fill.
    Q_INVOKABLE double progressTrackWidth(double columnWidth) const;
    Q_INVOKABLE double progressFillWidth(double trackWidth, double fraction) const;
    // How many of the three actions, from the last, show their icon alone to fit `available`.
    Q_INVOKABLE int actionsIconOnly(double first, double second, double third, double iconWidth, double available) const;

private:
    explicit GuidePreviewRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
