// The rules of rows and cards for QML (import Nortavine): the singleton `CardLayout` answers card
// sizes per card scale, a row's strip height and follow, a row's header buttons, a grid card's
// place, what a key pressed on a card does, and publishes a featured card's preview rectangle. Every answer comes from
// core/cards.hpp; this class only converts.
//
// A card's press state crosses as a map {keyPending, armed, fired}; a reaction as that map plus
// {accepted, activate, menu, takeFocus, clearKeyboard}.
#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

namespace cards {
enum class CardKey : std::uint8_t;
}
// What a Qt key code means to a card.
cards::CardKey card_key(int key);

class CardLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The buttons of an arrangeable row's header, in their order (cards::kRowButtons), each as
    // {action, label, wideLabel}: the label on a row of posters, and on a row of wide cards.
    Q_PROPERTY(QVariantList rowButtons READ rowButtons CONSTANT)

public:
    static CardLayout* instance();
    static CardLayout* create(QQmlEngine*, QJSEngine*);

    QVariantList rowButtons() const;

    // {artWidth, artHeight, width, height} of a poster (wide false) or wide card at `scale`.
    Q_INVOKABLE QVariantMap cardSize(double scale, bool wide) const;
    // The same for the featured card `width` wide.
    Q_INVOKABLE QVariantMap featuredSize(double width) const;
    Q_INVOKABLE double featuredWidth(double viewportWidth) const;
    // The featured width in a page list `viewHeight` high under a row lead `lead` high (see
    // cards::featured_width_in); a `viewHeight` that is no number sets no limit.
    Q_INVOKABLE double featuredWidthIn(double viewportWidth, double viewHeight, double lead) const;
    Q_INVOKABLE double stripHeight(double scale, bool wide, bool featured, double featuredWidth) const;
    Q_INVOKABLE double stripContentWidth(int count, double cardWidth, int featuredIndex, double featuredWidth) const;
    // {line, column, x, y} of the grid card at `index`.
    Q_INVOKABLE QVariantMap gridPlace(int index, int columns, double scale) const;
    // The strip's new scroll offset (0 or negative) for the focus rectangle, or undefined when it
    // stays.
    Q_INVOKABLE QVariant stripFollow(double stripX, double stripY, double stripHeight, double visibleWidth,
                                     double contentWidth, double offset, double focusX, double focusY,
                                     double focusWidth) const;
    // Where the strip stands while its focused card at `index` is the featured one.
    Q_INVOKABLE double featuredStripOffset(int index, double cardWidth, double featuredWidth, double visibleWidth,
                                           double contentWidth) const;
    // The room after the cards that lets the featured card at `index` lead (cards::featured_strip_tail).
    Q_INVOKABLE double featuredStripTail(int index, double cardWidth, double featuredWidth, double visibleWidth,
                                         double contentWidth) const;
    // Where a strip the focus has left rests (cards::strip_rest_offset).
    Q_INVOKABLE double stripRestOffset(double offset, double cardWidth, double visibleWidth, double contentWidth) const;

    // A key pressed on a card (`key` is a Qt key code); the cards themselves are CardBody, this
    // serves a button that presses as a card without a menu does.
    Q_INVOKABLE QVariantMap keyPressed(const QVariantMap& press, int key, bool hasMenu, bool autoRepeat) const;

    // Writes the featured card's picture area into PreviewArea while `live`; answers whether it did.
    Q_INVOKABLE bool publishFeaturedPreview(bool live, double windowX, double windowY, double cardWidth) const;

private:
    explicit CardLayout(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
