// The part of every title card that is the same on each of a hundred cards: its record, its size
// following the owner's target (animated), whether it is highlighted (pointed at, or focused while
// keys are in use) with the lift that animates it, and its keys, pointer and 600 ms long press,
// turned into the card's signals by the rules of core/cards.hpp. TitleCard is this item with the
// artwork, captions and the pieces only some cards show.
//
// A page makes a hundred cards at once; as a QML object tree each one carried its own pointer
// area, two animations and some thirty bindings, and making them was most of a page's first
// frame. Here a resting card is one object, and the animations exist once a card has moved.
#pragma once

#include "kit/core/cards.hpp"

#include <QBasicTimer>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlComponent;
class QVariantAnimation;

namespace nortavine::desktop {

class CardBody : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The card's record (outside text: the owner shows it as plain text).
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QUrl image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage WRITE setHasImage NOTIFY hasImageChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QString badge READ badge WRITE setBadge NOTIFY badgeChanged)
    Q_PROPERTY(QString marker READ marker WRITE setMarker NOTIFY markerChanged)
    Q_PROPERTY(bool nonTitle READ nonTitle WRITE setNonTitle NOTIFY nonTitleChanged)
    Q_PROPERTY(bool hasMenu READ hasMenu WRITE setHasMenu NOTIFY hasMenuChanged)
    // The artwork's size, and the card the owner wants (by default the artwork over its two
    // caption lines); the shown size follows the target, animated.
    Q_PROPERTY(double artWidth READ artWidth WRITE setArtWidth NOTIFY artWidthChanged)
    Q_PROPERTY(double artHeight READ artHeight WRITE setArtHeight NOTIFY artHeightChanged)
    Q_PROPERTY(double targetWidth READ targetWidth WRITE setTargetWidth NOTIFY targetWidthChanged)
    Q_PROPERTY(double targetHeight READ targetHeight WRITE setTargetHeight NOTIFY targetHeightChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY cardWidthChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY cardHeightChanged)
    // The owner shows something else over the card (the featured card): `cover`, in place of the
    // frame and captions.
    Q_PROPERTY(bool coverShown READ coverShown WRITE setCoverShown NOTIFY coverShownChanged)
    Q_PROPERTY(QQmlComponent* cover READ cover WRITE setCover NOTIFY coverChanged)
    // What most cards show none of (the highlight, progress bar, badge, marker and the cover):
    // made by the card, under its other pieces, only while the card is lifted, carries any of them
    // or shows its cover, so that a resting card holds no placeholder item for them.
    Q_PROPERTY(QQmlComponent* extras READ extras WRITE setExtras NOTIFY extrasChanged)
    // The focus position names this card: it takes the keyboard focus.
    Q_PROPERTY(bool focusTarget READ focusTarget WRITE setFocusTarget NOTIFY focusTargetChanged)
    // Pointed at, or focused while keys are in use.
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)
    // The one card chosen: the focused one while keys are in use, the pointed one otherwise.
    Q_PROPERTY(bool isPointed READ isPointed NOTIFY isPointedChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    // 0 at rest, 1 highlighted, animated; the artwork frame rises from 8 to 2 with it.
    Q_PROPERTY(double lift READ lift NOTIFY liftChanged)
    Q_PROPERTY(double frameY READ frameY NOTIFY liftChanged)
    // The press under way (see core/cards.hpp).
    Q_PROPERTY(bool keyPending READ keyPending NOTIFY pressChanged)
    Q_PROPERTY(bool longPressArmed READ longPressArmed NOTIFY pressChanged)
    Q_PROPERTY(bool longPressFired READ longPressFired NOTIFY pressChanged)

public:
    explicit CardBody(QQuickItem* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& value);
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString& value);
    QUrl image() const { return image_; }
    void setImage(const QUrl& value);
    bool hasImage() const { return has_image_; }
    void setHasImage(bool value);
    double progress() const { return progress_; }
    void setProgress(double value);
    QString badge() const { return badge_; }
    void setBadge(const QString& value);
    QString marker() const { return marker_; }
    void setMarker(const QString& value);
    bool nonTitle() const { return non_title_; }
    void setNonTitle(bool value);
    bool hasMenu() const { return has_menu_; }
    void setHasMenu(bool value);

    double artWidth() const { return art_width_; }
    void setArtWidth(double value);
    double artHeight() const { return art_height_; }
    void setArtHeight(double value);
    double targetWidth() const { return target_width_.value_or(art_width_); }
    void setTargetWidth(double value);
    double targetHeight() const { return target_height_.value_or(art_height_ + kCaptionsHeight); }
    void setTargetHeight(double value);
    double cardWidth() const { return shown_.width(); }
    double cardHeight() const { return shown_.height(); }

    bool coverShown() const { return cover_shown_; }
    void setCoverShown(bool value);
    QQmlComponent* cover() const { return cover_; }
    void setCover(QQmlComponent* value);
    QQmlComponent* extras() const { return extras_; }
    void setExtras(QQmlComponent* value);
    bool focusTarget() const { return focus_target_; }
    void setFocusTarget(bool value);

    bool highlighted() const { return highlighted_; }
    bool isPointed() const { return pointed_; }
    QString label() const { return title_ + QStringLiteral(", ") + subtitle_; }
    double lift() const { return lift_; }
    double frameY() const { return 8.0 - 6.0 * lift_; }
    bool keyPending() const { return press_.key_pending; }
    bool longPressArmed() const { return press_.armed; }
    bool longPressFired() const { return press_.fired; }

    // A key on the card (a held key repeats with `autoRepeat` set): answers whether it is taken.
    Q_INVOKABLE bool keyPressed(int key, bool autoRepeat);
    Q_INVOKABLE bool keyReleased(int key);
    // Tells the focus state where the card stands, while it holds the focus with keys in use.
    Q_INVOKABLE void reportRect();

    // The height of the two caption lines under the artwork.
    static constexpr double kCaptionsHeight = 58.0;

signals:
    void titleChanged();
    void subtitleChanged();
    void imageChanged();
    void hasImageChanged();
    void progressChanged();
    void badgeChanged();
    void markerChanged();
    void nonTitleChanged();
    void hasMenuChanged();
    void artWidthChanged();
    void artHeightChanged();
    void targetWidthChanged();
    void targetHeightChanged();
    void cardWidthChanged();
    void cardHeightChanged();
    void coverShownChanged();
    void coverChanged();
    void extrasChanged();
    void focusTargetChanged();
    void highlightedChanged();
    void isPointedChanged();
    void labelChanged();
    void liftChanged();
    void pressChanged();

    void activated();
    void menuRequested();
    void favouriteClicked();
    void gainedFocus();
    void pointedChanged(bool pointed);

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void react(const cards::CardReaction& reaction);
    // The pointer's `event` on the card, by the cards' rules.
    void pointer(cards::CardPointer event);
    void setHovered(bool value);
    // Works out the highlight and the chosen card again from the pointer, focus and keys.
    void refreshHighlight();
    void retarget();
    void showSize(const QSizeF& size);
    void setLift(double value);
    // Makes or lets go of the extras as the card comes to need them or not.
    void refreshExtras();

    QString title_;
    QString subtitle_;
    QUrl image_;
    bool has_image_ = false;
    double progress_ = 0.0;
    QString badge_;
    QString marker_;
    bool non_title_ = false;
    bool has_menu_ = false;

    double art_width_;
    double art_height_;
    std::optional<double> target_width_;
    std::optional<double> target_height_;
    QSizeF shown_;
    bool cover_shown_ = false;
    QPointer<QQmlComponent> cover_;
    QPointer<QQmlComponent> extras_;
    QPointer<QQuickItem> extras_item_;
    bool focus_target_ = false;

    bool hovered_ = false;
    bool highlighted_ = false;
    bool pointed_ = false;
    double lift_ = 0.0;
    Qt::MouseButtons pressed_buttons_;
    cards::CardPress press_;
    QBasicTimer long_press_;
    // Made the first time the card's size or lift changes after it is made.
    QVariantAnimation* size_animation_ = nullptr;
    QVariantAnimation* lift_animation_ = nullptr;
};

} // namespace nortavine::desktop
