// The appearance and About pages' rules for QML (import Nortavine): the singleton
// `AppearancePageRules` answers the pages' texts, the card sizes and their labels, which choice
// shows as current, whether a choice is sent on, the groups' widths and heights, and where the
// About card stands in the card list. It only wraps core/appearance_page.hpp and
// core/about_page.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class AppearancePageRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString skinHeading READ skin_heading CONSTANT)
    Q_PROPERTY(QString skinHelp READ skin_help CONSTANT)
    Q_PROPERTY(QString displayHeading READ display_heading CONSTANT)
    Q_PROPERTY(QString displayHelp READ display_help CONSTANT)
    Q_PROPERTY(QString cardSizeHeading READ card_size_heading CONSTANT)
    Q_PROPERTY(QString cardSizeHelp READ card_size_help CONSTANT)
    Q_PROPERTY(QString windowLabel READ window_label CONSTANT)
    Q_PROPERTY(QString fullScreenLabel READ full_screen_label CONSTANT)
    Q_PROPERTY(QStringList cardSizeIds READ card_size_ids CONSTANT)
    Q_PROPERTY(QString modulesHeading READ modules_heading CONSTANT)
    Q_PROPERTY(QString modulesNote READ modules_note CONSTANT)
    Q_PROPERTY(int answerWaitMs READ answer_wait_ms CONSTANT)

public:
    static AppearancePageRules* instance();
    static AppearancePageRules* create(QQmlEngine*, QJSEngine*);

    QString skin_heading() const;
    QString skin_help() const;
    QString display_heading() const;
    QString display_help() const;
    QString card_size_heading() const;
    QString card_size_help() const;
    QString window_label() const;
    QString full_screen_label() const;
    QStringList card_size_ids() const;
    QString modules_heading() const;
    QString modules_note() const;
    int answer_wait_ms() const;

    // A list of texts from the settings (an array or the controller's list of texts); anything
    // else, a lone text included, gives no entry.
    Q_INVOKABLE QStringList texts(const QVariant& list) const;

    // ---- the appearance page
    Q_INVOKABLE QString noticeText(bool settingsModulePresent) const;
    Q_INVOKABLE QString cardSizeLabel(const QString& id) const;
    Q_INVOKABLE bool skinCurrent(int row, int skinIndex, int skinCount) const;
    Q_INVOKABLE bool cardSizeCurrent(const QString& id, const QString& current) const;
    // `pending`: the row (−1 none), the id ("" none) or the mode (0 none, 1 window, 2 full screen)
    // sent and not yet applied.
    Q_INVOKABLE bool sendSkin(int row, int skinCount, int skinIndex, int pending) const;
    Q_INVOKABLE bool sendCardSize(const QString& id, const QString& current, const QString& pending) const;
    Q_INVOKABLE bool sendDisplayMode(bool fullScreen, bool currentFullScreen, int pending) const;
    // {stacked: bool, textWidth, choicesX, choicesWidth: real}
    Q_INVOKABLE QVariantMap choiceGroupLayout(double preferredChoicesWidth, double groupWidth) const;
    Q_INVOKABLE double choiceGroupHeight(bool stacked, double textHeight, double choicesHeight) const;
    Q_INVOKABLE double cardSizeGroupHeight(double headerHeight, double chipsHeight) const;
    Q_INVOKABLE double cardHeight(double skinGroup, double displayGroup, double cardSizeGroup) const;
    Q_INVOKABLE double pageHeight(double card, bool hasNotice, double noticeHeight) const;

    // ---- the About page
    // The About card's place in the full card list (the rows' `service` keys), −1 when none.
    Q_INVOKABLE int aboutCardPlace(const QStringList& services) const;
    Q_INVOKABLE bool moduleRowDivider(int row) const;

private:
    explicit AppearancePageRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
