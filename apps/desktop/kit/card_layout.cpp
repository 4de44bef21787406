#include "kit/card_layout.hpp"

#include "frame/globals.hpp"
#include "kit/core/cards.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {

namespace {

QVariantMap size_map(const cards::CardSize& size) {
    return {{QStringLiteral("artWidth"), size.art_width},
            {QStringLiteral("artHeight"), size.art_height},
            {QStringLiteral("width"), size.width},
            {QStringLiteral("height"), size.height}};
}

cards::CardPress press_from(const QVariantMap& map) {
    return {map.value(QStringLiteral("keyPending")).toBool(), map.value(QStringLiteral("armed")).toBool(),
            map.value(QStringLiteral("fired")).toBool()};
}

QVariantMap reaction_map(const cards::CardReaction& reaction) {
    return {{QStringLiteral("keyPending"), reaction.press.key_pending},
            {QStringLiteral("armed"), reaction.press.armed},
            {QStringLiteral("fired"), reaction.press.fired},
            {QStringLiteral("accepted"), reaction.accepted},
            {QStringLiteral("activate"), reaction.activate},
            {QStringLiteral("menu"), reaction.menu},
            {QStringLiteral("takeFocus"), reaction.take_focus},
            {QStringLiteral("clearKeyboard"), reaction.clear_keyboard}};
}

} // namespace

cards::CardKey card_key(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return cards::CardKey::Activate;
    case Qt::Key_Menu: return cards::CardKey::Menu;
    default: return cards::CardKey::Other;
    }
}

CardLayout* CardLayout::instance() {
    static CardLayout* global = new CardLayout();
    return global;
}

CardLayout* CardLayout::create(QQmlEngine*, QJSEngine*) {
    CardLayout* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QVariantList CardLayout::rowButtons() const {
    const auto text = [](std::string_view value) {
        return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    };
    QVariantList out;
    for (const cards::RowButton button : cards::kRowButtons)
        out.append(QVariantMap{{QStringLiteral("action"), text(cards::row_button_action(button))},
                               {QStringLiteral("label"), text(cards::row_button_label(button, false))},
                               {QStringLiteral("wideLabel"), text(cards::row_button_label(button, true))}});
    return out;
}

QVariantMap CardLayout::cardSize(double scale, bool wide) const {
    return size_map(cards::card_size(scale, wide ? cards::CardShape::Wide : cards::CardShape::Poster));
}

QVariantMap CardLayout::featuredSize(double width) const { return size_map(cards::featured_size(width)); }

double CardLayout::featuredWidth(double viewportWidth) const { return cards::featured_width(viewportWidth); }

double CardLayout::featuredWidthIn(double viewportWidth, double viewHeight, double lead) const {
    return cards::featured_width_in(viewportWidth, viewHeight, lead);
}

double CardLayout::stripHeight(double scale, bool wide, bool featured, double featuredWidth) const {
    return cards::strip_height(scale, wide ? cards::CardShape::Wide : cards::CardShape::Poster, featured, featuredWidth);
}

double CardLayout::stripContentWidth(int count, double cardWidth, int featuredIndex, double featuredWidth) const {
    return cards::strip_content_width(count, cardWidth, featuredIndex, featuredWidth);
}

QVariantMap CardLayout::gridPlace(int index, int columns, double scale) const {
    const cards::GridPlace place = cards::grid_place(index, columns, scale);
    return {{QStringLiteral("line"), place.line},
            {QStringLiteral("column"), place.column},
            {QStringLiteral("x"), place.x},
            {QStringLiteral("y"), place.y}};
}

QVariant CardLayout::stripFollow(double stripX, double stripY, double stripHeight, double visibleWidth,
                                 double contentWidth, double offset, double focusX, double focusY,
                                 double focusWidth) const {
    const std::optional<double> target = cards::strip_follow(
        {stripX, stripY, stripHeight, visibleWidth, contentWidth, offset}, {focusX, focusY, focusWidth});
    return target ? QVariant(*target) : QVariant();
}

double CardLayout::featuredStripOffset(int index, double cardWidth, double featuredWidth, double visibleWidth,
                                       double contentWidth) const {
    return cards::featured_strip_offset(index, cardWidth, featuredWidth, visibleWidth, contentWidth);
}

double CardLayout::featuredStripTail(int index, double cardWidth, double featuredWidth, double visibleWidth,
                                     double contentWidth) const {
    return cards::featured_strip_tail(index, cardWidth, featuredWidth, visibleWidth, contentWidth);
}

double CardLayout::stripRestOffset(double offset, double cardWidth, double visibleWidth, double contentWidth) const {
    return cards::strip_rest_offset(offset, cardWidth, visibleWidth, contentWidth);
}

QVariantMap CardLayout::keyPressed(const QVariantMap& press, int key, bool hasMenu, bool autoRepeat) const {
    return reaction_map(cards::card_key_pressed(press_from(press), card_key(key), hasMenu, autoRepeat));
}

bool CardLayout::publishFeaturedPreview(bool live, double windowX, double windowY, double cardWidth) const {
    const std::optional<cards::PreviewRect> rect = cards::featured_preview(live, windowX, windowY, cardWidth);
    if (!rect) return false;
    PreviewArea* area = PreviewArea::instance();
    area->set_x(rect->x);
    area->set_y(rect->y);
    area->set_width(rect->width);
    area->set_height(rect->height);
    return true;
}

} // namespace nortavine::desktop
