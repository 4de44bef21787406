// The playback and subtitles pages' rules for QML (import Nortavine): the singleton
// `PlaybackPageRules` answers the size labels, whether a choice sends, when a send has its
// answer, the values the two-way choices stand for, and the pages' texts. It only wraps
// core/playback_page.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class PlaybackPageRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList bestSizeChoices READ best_size_choices CONSTANT)
    Q_PROPERTY(QStringList subtitleSizeChoices READ subtitle_size_choices CONSTANT)
    Q_PROPERTY(int answerWaitMs READ answer_wait_ms CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static PlaybackPageRules* instance();
    static PlaybackPageRules* create(QQmlEngine*, QJSEngine*);

    QStringList best_size_choices() const;
    QStringList subtitle_size_choices() const;
    int answer_wait_ms() const;
    // Every text of the two pages by name ("playTitle", "chooseEachTime", ...).
    QVariantMap texts() const;

    Q_INVOKABLE QString bestSizeLabel(const QString& sizeMb) const;
    Q_INVOKABLE QString subtitleSizeLabel(const QString& size) const;
    // {send, wait}: what activating the choice `chosen` does while the setting shows `stored`.
    Q_INVOKABLE QVariantMap activation(const QString& stored, const QString& chosen, bool waiting) const;
    // A send made while the setting showed `sentFrom` has its answer now that it shows `storedNow`.
    Q_INVOKABLE bool answered(const QString& sentFrom, const QString& storedNow) const;
    Q_INVOKABLE QString streamLanguageValue(bool englishFirst) const;
    Q_INVOKABLE QString onOffValue(bool on) const;

private:
    explicit PlaybackPageRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
