// The settings frame's rules for QML (import Nortavine): the singleton `SettingsFrameRules`
// answers which page and description a section shows, the account line, the selected section,
// the frame's widths, how far the content scrolls to keep the focused control in view and what a
// key does on a section row. It only wraps core/settings_frame.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class SettingsFrameRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double panelWidth READ panel_width CONSTANT)

public:
    static SettingsFrameRules* instance();
    static SettingsFrameRules* create(QQmlEngine*, QJSEngine*);

    double panel_width() const;

    Q_INVOKABLE QString sectionDescription(const QString& sectionId, bool signedIn) const;
    // "", "account", "profiles", "edit-user-notice", "edit-user", "downloads", "playback", "subtitles",
    // "addons", "services", "appearance" or "about".
    Q_INVOKABLE QString sectionPage(const QString& sectionId, bool signedIn) const;
    Q_INVOKABLE QString accountLine(bool signedIn, const QString& name, bool isMaster) const;
    Q_INVOKABLE int selectedSection(int requested, int count) const;
    Q_INVOKABLE int movedIndex(int index, int delta) const;
    Q_INVOKABLE double contentAreaWidth(double frameWidth) const;
    // {compact: bool, padding, panelWidth, contentX, contentAreaWidth}: the panel and the content
    // area side by side in a frame this wide.
    Q_INVOKABLE QVariantMap frameColumns(double frameWidth) const;
    Q_INVOKABLE double contentWidth(double contentAreaWidth) const;
    Q_INVOKABLE double contentAreaHeight(double frameHeight) const;
    // {move: bool, offset: real}; offsets are 0 at the top and negative further down; `lead`: how
    // far above the control its card's heading begins; `first` / `last`: the control is the
    // page's first / last focus stop.
    Q_INVOKABLE QVariantMap followFocus(double x, double y, double height, double lead, double areaX, double areaY,
                                        double offset, double areaHeight, double viewportHeight, bool first = false,
                                        bool last = false) const;
    // `key` is a Qt key code; answers {accepted: bool, action: "" / "move" / "enter" / "leave",
    // delta: int}.
    Q_INVOKABLE QVariantMap sectionRowKey(int key, int index, int count, bool topBarLayout) const;
    // The control a page or card opens with, from its controls' `focusAction`s in their order:
    // its index, or −1 when each of them undoes the household's work.
    Q_INVOKABLE int firstHarmless(const QStringList& actions) const;

private:
    explicit SettingsFrameRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
