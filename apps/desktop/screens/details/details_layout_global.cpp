/*
 * Hands QML the page's sizes and scroll targets by passing each call on to the plain functions and
 * converting the types at the border. One shared object answers both C++ callers, through
 * instance, and the QML engine, through create. It holds no page state, so QML passes in the
 * present geometry with each call.
 */
#include "screens/details/details_layout_global.hpp"

#include "focus/core/focus.hpp"
#include "screens/details/core/details_layout.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {

namespace {
// An invalid QVariant reaches QML as undefined, which keeps "stay" apart from a real target of 0.
QVariant offset_or_stay(const std::optional<double>& target) { return target ? QVariant(*target) : QVariant(); }
} // namespace

DetailsLayout* DetailsLayout::instance() {
    static DetailsLayout* global = new DetailsLayout();
    return global;
}

DetailsLayout* DetailsLayout::create(QQmlEngine*, QJSEngine*) {
    DetailsLayout* global = instance();
    // The object is a static that outlives any one engine; without C++ ownership an engine could
    // delete it while instance still hands it out.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

double DetailsLayout::episode_card_width() const { return kEpisodeCardWidth; }
double DetailsLayout::episode_card_spacing() const { return kEpisodeCardSpacing; }
double DetailsLayout::episode_strip_inset() const { return kEpisodeStripInset; }

double DetailsLayout::headerHeight(double pageHeight) const { return details_header_height(pageHeight); }
double DetailsLayout::infoWidth(double pageWidth) const { return details_info_width(pageWidth); }

QVariantMap DetailsLayout::actionColumns(bool hasPlay, const QString& libraryWord) const {
    const ActionColumns columns = details_action_columns(hasPlay, libraryWord.toStdString());
    return {{QStringLiteral("library"), columns.library},
            {QStringLiteral("trailerBase"), columns.trailer_base},
            {QStringLiteral("libraryStop"), columns.library_stop}};
}

bool DetailsLayout::atTop(bool keyboardActive, const QString& zone, int focusGroup) const {
    // The temporary std::string lives until the call returns, which is as long as the string_view
    // parameter needs it.
    return details_at_top(keyboardActive, zone.toStdString(), focusGroup);
}

QVariant DetailsLayout::pageScroll(double offset, double viewTop, double viewHeight, double contentHeight, double rectY,
                                   double rectHeight) const {
    return offset_or_stay(details_page_scroll(offset, viewTop, viewHeight, contentHeight, rectY, rectHeight));
}

QVariant DetailsLayout::episodeStripScroll(double offset, double stripLeft, double stripWidth, double contentWidth,
                                           double rectX, double rectWidth) const {
    return offset_or_stay(episode_strip_scroll(offset, stripLeft, stripWidth, contentWidth, rectX, rectWidth));
}

double DetailsLayout::episodeCardX(int index) const { return episode_card_x(index); }
double DetailsLayout::episodeRowWidth(int count) const { return episode_row_width(count); }

} // namespace nortavine::desktop
