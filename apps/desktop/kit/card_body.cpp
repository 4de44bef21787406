#include "kit/card_body.hpp"

#include "frame/globals.hpp"
#include "kit/card_layout.hpp"

#include <QCursor>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTimer>
#include <QVariantAnimation>

namespace nortavine::desktop {

namespace {

constexpr int kLongPressMs = 600;

// The cards' ease-out (cubic Bézier 0, 0, 0.58, 1) over the slow duration.
QVariantAnimation* card_animation(QObject* owner) {
    auto* animation = new QVariantAnimation(owner);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    animation->setEasingCurve(curve);
    animation->setDuration(Theme::instance()->duration_slow());
    return animation;
}

} // namespace

CardBody::CardBody(QQuickItem* parent)
    : QQuickItem(parent), art_width_(Theme::instance()->poster_width()), art_height_(Theme::instance()->poster_height()) {
    shown_ = QSizeF(targetWidth(), targetHeight());
    setSize(shown_);
    setImplicitSize(shown_.width(), shown_.height());
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
    setCursor(Qt::PointingHandCursor);
    connect(FocusState::instance(), &FocusState::keyboardActiveChanged, this, &CardBody::refreshHighlight);
    for (auto change : {&CardBody::liftChanged, &CardBody::progressChanged, &CardBody::badgeChanged,
                        &CardBody::markerChanged, &CardBody::coverShownChanged, &CardBody::coverChanged})
        connect(this, change, this, &CardBody::refreshExtras);
}

// ---- the record

void CardBody::setTitle(const QString& value) {
    if (!assign(title_, value)) return;
    emit titleChanged();
    emit labelChanged();
}

void CardBody::setSubtitle(const QString& value) {
    if (!assign(subtitle_, value)) return;
    emit subtitleChanged();
    emit labelChanged();
}

void CardBody::setImage(const QUrl& value) {
    if (assign(image_, value)) emit imageChanged();
}

void CardBody::setHasImage(bool value) {
    if (assign(has_image_, value)) emit hasImageChanged();
}

void CardBody::setProgress(double value) {
    if (assign(progress_, value)) emit progressChanged();
}

void CardBody::setBadge(const QString& value) {
    if (assign(badge_, value)) emit badgeChanged();
}

void CardBody::setMarker(const QString& value) {
    if (assign(marker_, value)) emit markerChanged();
}

void CardBody::setNonTitle(bool value) {
    if (assign(non_title_, value)) emit nonTitleChanged();
}

void CardBody::setHasMenu(bool value) {
    if (assign(has_menu_, value)) emit hasMenuChanged();
}

// ---- sizes

void CardBody::setArtWidth(double value) {
    if (!assign(art_width_, value)) return;
    emit artWidthChanged();
    if (!target_width_) {
        emit targetWidthChanged();
        retarget();
    }
}

void CardBody::setArtHeight(double value) {
    if (!assign(art_height_, value)) return;
    emit artHeightChanged();
    if (!target_height_) {
        emit targetHeightChanged();
        retarget();
    }
}

void CardBody::setTargetWidth(double value) {
    const double before = targetWidth();
    target_width_ = value;
    if (before == value) return;
    emit targetWidthChanged();
    retarget();
}

void CardBody::setTargetHeight(double value) {
    const double before = targetHeight();
    target_height_ = value;
    if (before == value) return;
    emit targetHeightChanged();
    retarget();
}

// The shown size takes a new target at once while the card is being made, and animated after.
void CardBody::retarget() {
    const QSizeF target(targetWidth(), targetHeight());
    if (!isComponentComplete()) {
        showSize(target);
        return;
    }
    if (!size_animation_) {
        size_animation_ = card_animation(this);
        connect(size_animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { showSize(value.toSizeF()); });
    }
    size_animation_->stop();
    if (target == shown_) return;
    size_animation_->setStartValue(shown_);
    size_animation_->setEndValue(target);
    size_animation_->start();
}

void CardBody::showSize(const QSizeF& size) {
    const QSizeF before = shown_;
    if (!assign(shown_, size)) return;
    setSize(shown_);
    setImplicitSize(shown_.width(), shown_.height());
    if (before.width() != shown_.width()) {
        emit cardWidthChanged();
        reportRect();
    }
    if (before.height() != shown_.height()) emit cardHeightChanged();
}

void CardBody::setCoverShown(bool value) {
    if (assign(cover_shown_, value)) emit coverShownChanged();
}

void CardBody::setCover(QQmlComponent* value) {
    if (cover_ == value) return;
    cover_ = value;
    emit coverChanged();
}

void CardBody::setExtras(QQmlComponent* value) {
    if (extras_ == value) return;
    if (extras_item_) {
        extras_item_->setParentItem(nullptr);
        extras_item_->deleteLater();
        extras_item_ = nullptr;
    }
    extras_ = value;
    emit extrasChanged();
    refreshExtras();
}

void CardBody::refreshExtras() {
    const bool wanted = extras_ && isComponentComplete() &&
                        (lift_ > 0.0 || progress_ > 0.0 || !badge_.isEmpty() || !marker_.isEmpty() ||
                         (cover_shown_ && cover_));
    if (wanted == !extras_item_.isNull()) return;
    if (!wanted) {
        // Out of the card at once (nothing of it shows or takes the pointer), deleted later: the
        // change may come from a binding inside it.
        extras_item_->setParentItem(nullptr);
        extras_item_->deleteLater();
        extras_item_ = nullptr;
        return;
    }
    QQmlContext* context = extras_->creationContext() ? extras_->creationContext() : qmlContext(this);
    // A card its list has let go of (its context already torn down, the card deleted later)
    // makes nothing more.
    const QQmlContext* own = qmlContext(this);
    if (!context || !context->isValid() || !own || !own->isValid()) return;
    QObject* made = extras_->beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        if (made) extras_->completeCreate();
        delete made;
        return;
    }
    item->setParent(this);
    item->setParentItem(this);
    // Under the frame and captions, as the first of the card's pieces.
    const auto children = childItems();
    if (!children.isEmpty() && children.first() != item) item->stackBefore(children.first());
    extras_->completeCreate();
    extras_item_ = item;
}

void CardBody::setFocusTarget(bool value) {
    if (!assign(focus_target_, value)) return;
    emit focusTargetChanged();
    if (focus_target_ && isComponentComplete()) forceActiveFocus();
}

void CardBody::componentComplete() {
    QQuickItem::componentComplete();
    refreshExtras();
    if (focus_target_) forceActiveFocus();
}

// ---- the highlight

void CardBody::setHovered(bool value) {
    if (assign(hovered_, value)) refreshHighlight();
}

void CardBody::refreshHighlight() {
    const bool keys = FocusState::instance()->keyboard_active();
    const bool focused = hasActiveFocus();
    if (assign(highlighted_, hovered_ || (focused && keys))) {
        emit highlightedChanged();
        setLift(highlighted_ ? 1.0 : 0.0);
    }
    if (assign(pointed_, keys ? focused : hovered_)) {
        emit isPointedChanged();
        emit pointedChanged(pointed_);
    }
}

// The lift moves to 0 or 1 animated once the card is made.
void CardBody::setLift(double target) {
    if (!isComponentComplete()) {
        if (assign(lift_, target)) emit liftChanged();
        return;
    }
    if (!lift_animation_) {
        lift_animation_ = card_animation(this);
        connect(lift_animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (assign(lift_, value.toDouble())) emit liftChanged();
        });
    }
    lift_animation_->stop();
    if (lift_ == target) return;
    lift_animation_->setStartValue(lift_);
    lift_animation_->setEndValue(target);
    lift_animation_->start();
}

void CardBody::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change != ItemActiveFocusHasChanged) return;
    refreshHighlight();
    if (!data.boolValue) {
        react(cards::card_focus_lost(press_));
        return;
    }
    emit gainedFocus();
    // A card just made by its list is placed after it is completed: report once it stands.
    QTimer::singleShot(0, this, &CardBody::reportRect);
}

void CardBody::reportRect() {
    FocusState* focus = FocusState::instance();
    if (!hasActiveFocus() || !focus->keyboard_active()) return;
    const QPointF corner = mapToScene(QPointF(0, 0));
    focus->reportFocusRect(corner.x(), corner.y(), shown_.width(), shown_.height());
}

// ---- keys, pointer and the long press

void CardBody::react(const cards::CardReaction& reaction) {
    const bool was_armed = press_.armed;
    const bool changed = assign(press_, reaction.press);
    // The long press fires 600 ms after the press is armed, and again every 600 ms while it is.
    if (press_.armed && !was_armed) long_press_.start(kLongPressMs, this);
    else if (!press_.armed) long_press_.stop();
    if (changed) emit pressChanged();
    if (reaction.clear_keyboard) FocusState::instance()->set_keyboard_active(false);
    if (reaction.take_focus) forceActiveFocus();
    if (reaction.menu) emit menuRequested();
    if (reaction.activate) emit activated();
}

void CardBody::pointer(cards::CardPointer event) { react(cards::card_pointer(press_, event, has_menu_)); }

bool CardBody::keyPressed(int key, bool autoRepeat) {
    const cards::CardReaction reaction =
        cards::card_key_pressed(press_, card_key(key), has_menu_, autoRepeat);
    react(reaction);
    return reaction.accepted;
}

bool CardBody::keyReleased(int key) {
    const cards::CardReaction reaction = cards::card_key_released(press_, card_key(key));
    react(reaction);
    return reaction.accepted;
}

void CardBody::keyPressEvent(QKeyEvent* event) { event->setAccepted(keyPressed(event->key(), event->isAutoRepeat())); }

void CardBody::keyReleaseEvent(QKeyEvent* event) { event->setAccepted(keyReleased(event->key())); }

void CardBody::timerEvent(QTimerEvent* event) {
    if (event->timerId() != long_press_.timerId()) {
        QQuickItem::timerEvent(event);
        return;
    }
    react(cards::card_long_press(press_, pressed_buttons_ != Qt::NoButton));
}

void CardBody::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (!(button & acceptedMouseButtons())) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_buttons_ |= button;
    setHovered(true);
    if (button == Qt::LeftButton)
        pointer(cards::CardPointer::LeftPress);
}

void CardBody::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (!(pressed_buttons_ & button)) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_buttons_ &= ~button;
    const bool inside = contains(event->position());
    const cards::CardPointer release =
        button == Qt::LeftButton ? cards::CardPointer::LeftRelease : cards::CardPointer::RightRelease;
    pointer(release);
    // A release over the card is its click.
    if (inside && button == Qt::LeftButton)
        pointer(cards::CardPointer::Click);
    if (!inside) setHovered(false);
}

void CardBody::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_buttons_ == Qt::NoButton) {
        event->ignore();
        return;
    }
    setHovered(contains(event->position()));
    pointer(cards::CardPointer::Move);
}

// The press was taken over (a list started flicking) or the card went away under it.
void CardBody::mouseUngrabEvent() {
    if (pressed_buttons_ == Qt::NoButton) return;
    pressed_buttons_ = Qt::NoButton;
    pointer(cards::CardPointer::Cancel);
}

void CardBody::hoverEnterEvent(QHoverEvent* event) {
    event->accept();
    setHovered(true);
}

void CardBody::hoverLeaveEvent(QHoverEvent* event) {
    event->accept();
    if (pressed_buttons_ == Qt::NoButton) setHovered(false);
}

} // namespace nortavine::desktop
