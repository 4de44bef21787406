/*
 * Answers QML's questions about the preview pane by passing each one to a free function or
 * constant of the core rules and converting the result to Qt types. Text crosses the border as
 * UTF-8 in both directions through the two helpers below, while numbers and flags pass unchanged.
 * The object holds no state of its own, so an answer depends on the arguments alone and calls may
 * come in any order.
 */
#include "screens/guide/guide_preview_rules.hpp"

#include "screens/guide/core/guide_preview.hpp"

#include <QQmlEngine>

#include <string>
#include <string_view>

namespace nortavine::desktop {

namespace {
// The length is passed along because a string_view need not end in a zero byte; the cast turns its
// unsigned size into Qt's signed one.
QString preview_rule_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string preview_rule_utf8(const QString& text) { return text.toStdString(); }
} // namespace

GuidePreviewRules* GuidePreviewRules::instance() {
    static GuidePreviewRules* global = new GuidePreviewRules();
    return global;
}

// The QML engine calls this for the singleton and would otherwise own the result. With
// CppOwnership it does not delete the object, so the pointer kept in instance() stays valid after
// an engine is gone.
GuidePreviewRules* GuidePreviewRules::create(QQmlEngine*, QJSEngine*) {
    GuidePreviewRules* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

// These five back CONSTANT properties, which have no change signal: a value that varied at run
// time would not reach bindings already evaluated.
double GuidePreviewRules::preview_width() const { return kGuidePreviewWidth; }
double GuidePreviewRules::preview_height() const { return kGuidePreviewHeight; }
QString GuidePreviewRules::placeholder_text() const { return preview_rule_text(kGuidePreviewPlaceholder); }
QString GuidePreviewRules::live_badge_text() const { return preview_rule_text(kGuideLiveBadge); }
QString GuidePreviewRules::from_start_label() const { return preview_rule_text(kGuideFromStart); }

QVariantMap GuidePreviewRules::primaryAction(bool previewPlaying, int previewChannel, int selectedChannel,
                                             int selectedProgramme, int programmeCount, bool finished,
                                             bool canReplay, bool previewStopped) const {
    const GuidePrimaryAction action = guide_primary_action(previewPlaying, previewChannel, selectedChannel,
                                                           selectedProgramme, programmeCount, finished, canReplay,
                                                           previewStopped);
    // QML reads these keys by name, so renaming one breaks its readers without a compile error.
    return {{QStringLiteral("label"), preview_rule_text(action.label)},
            {QStringLiteral("programme"), action.programme}};
}
QString GuidePreviewRules::favouriteLabel(bool favourite) const { return preview_rule_text(guide_favourite_label(favourite)); }

QString GuidePreviewRules::channelLine(const QString& number, const QString& name) const {
    // Both temporary UTF-8 strings live until this whole expression ends, so the conversion to
    // QString is done before they go.
    return preview_rule_text(guide_channel_line(preview_rule_utf8(number), preview_rule_utf8(name)));
}
QString GuidePreviewRules::timeLine(const QString& timeRange, const QString& category) const {
    return preview_rule_text(guide_time_line(preview_rule_utf8(timeRange), preview_rule_utf8(category)));
}

QString GuidePreviewRules::statusText(const QString& status) const {
    return preview_rule_text(guide_preview_status_text(preview_rule_utf8(status)));
}
double GuidePreviewRules::statusBoxWidth(double textWidth) const { return guide_preview_status_box_width(textWidth); }
double GuidePreviewRules::statusTextWidth(double textWidth) const { return guide_preview_status_text_width(textWidth); }

double GuidePreviewRules::progressTrackWidth(double columnWidth) const { return guide_progress_track_width(columnWidth); }
// Takes the track's width, not the column's, so progressTrackWidth is asked first.
double GuidePreviewRules::progressFillWidth(double trackWidth, double fraction) const {
    return guide_progress_fill_width(trackWidth, fraction);
}

int GuidePreviewRules::actionsIconOnly(double first, double second, double third, double iconWidth,
                                       double available) const {
    // The order matters because the answer counts from the last: 2 means the second and third show
    // icons alone.
    const double widths[3] = {first, second, third};
    return guide_actions_icon_only(widths, iconWidth, available);
}

} // namespace nortavine::desktop
