/*
 * Turns each QML call into one call of a core function and its answer into something QML can read:
 * enums become fixed strings, structs become maps, and an empty optional becomes undefined. The
 * object holds no state of its own, so the calls may come in any order. A focus position is
 * `region`, `row`, `column` in the core and `group`, `row`, `index` in QML; the renaming happens
 * here, in both directions.
 */
#include "screens/guide/guide_side_rules.hpp"

#include "screens/guide/core/guide_layout.hpp"
#include "screens/guide/core/guide_side.hpp"

#include <QQmlEngine>
#include <QVariantMap>

namespace nortavine::desktop {

GuideSideRules* GuideSideRules::instance() {
    // Made on the first call and never deleted here, so the pointer stays valid for every engine
    // the process creates.
    static GuideSideRules* global = new GuideSideRules();
    return global;
}

GuideSideRules* GuideSideRules::create(QQmlEngine*, QJSEngine*) {
    GuideSideRules* global = instance();
    // The engine would otherwise own what a singleton's factory returns and delete it when it goes
    // down, leaving `instance()` with a dangling pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

double GuideSideRules::category_list_y() const { return guide_category_list_y(); }

bool GuideSideRules::categorySelected(const QString& id, const QString& selectedId) const {
    return guide_category_selected(id.toStdString(), selectedId.toStdString());
}

double GuideSideRules::categoryContentHeight(int count) const { return guide_category_content_height(count); }

double GuideSideRules::categoryListHeight(double columnHeight, int count) const {
    return guide_category_list_height(columnHeight, count);
}

QVariant GuideSideRules::categoryRowReveal(double contentY, double listHeight, double contentHeight, int row) const {
    // The top comes from the row's index, so no delegate has to exist. With channel rows, one 60
    // high at 528 in a 548 px list at 0 gives 528 + 60 + 4 - 548 = 44.
    const auto target = guide_list_reveal(contentY, listHeight, contentHeight, guide_category_row_top(row),
                                          kGuideCategoryRowHeight);
    // Tests whether there is a target, not its value: 0 is a real answer (scroll to the start) and
    // must not turn into undefined.
    return target ? QVariant(*target) : QVariant();
}

QString GuideSideRules::searchEntryOutcome(int ownRequest, int currentRequest, bool confirmed) const {
    switch (guide_search_entry_outcome(ownRequest, currentRequest, confirmed)) {
    case SearchEntryOutcome::Confirmed: return QStringLiteral("confirmed");
    case SearchEntryOutcome::Cancelled: return QStringLiteral("cancelled");
    case SearchEntryOutcome::NotOurs: break;
    }
    return QStringLiteral("not-ours");
}

QString GuideSideRules::moreChannelsLabel(bool loading) const {
    const std::string_view label = guide_more_channels_label(loading);
    // A string_view need not end in a NUL, so its length goes along.
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

double GuideSideRules::moreChannelsX(double viewportWidth, double buttonWidth) const {
    return guide_more_channels_x(viewportWidth, buttonWidth);
}

QVariant GuideSideRules::focusAfterMoreChannels(const QString& zone, int group, int row, int index,
                                                int channelCount) const {
    const auto target = guide_focus_after_more_channels(zone.toStdString(), FocusPosition{group, row, index}, channelCount);
    if (!target) return {};
    return QVariantMap{{QStringLiteral("group"), target->region},
                       {QStringLiteral("row"), target->row},
                       {QStringLiteral("index"), target->column}};
}

QVariantMap GuideSideRules::chooserPanel(double areaWidth, double areaHeight, double chooserWidth, int count) const {
    const GuideChooserPanel panel = guide_chooser_panel(areaWidth, areaHeight, chooserWidth, count);
    // QML finds these by name at run time: a key renamed on one side only reads as undefined
    // there.
    return {{QStringLiteral("x"), panel.x},
            {QStringLiteral("y"), panel.y},
            {QStringLiteral("width"), panel.width},
            {QStringLiteral("height"), panel.height},
            {QStringLiteral("headingY"), panel.heading_y},
            {QStringLiteral("listX"), panel.list_x},
            {QStringLiteral("listY"), panel.list_y},
            {QStringLiteral("listWidth"), panel.list_width},
            {QStringLiteral("listHeight"), panel.list_height}};
}

QVariantMap GuideSideRules::foldedKey(int group, int row, int index, const QString& key, bool listOpen, int selectedRow,
                                      int count) const {
    const GuideFoldedAnswer answer =
        guide_folded_key(FocusPosition{group, row, index}, key.toStdString(), listOpen, selectedRow, count);
    // `Pass` shares the last return, so a step without a case of its own also leaves the key to
    // the page-wide focus map.
    const auto step = [&] {
        switch (answer.step) {
        case GuideFoldedStep::Stay: return QStringLiteral("stay");
        case GuideFoldedStep::Move: return QStringLiteral("move");
        case GuideFoldedStep::Open: return QStringLiteral("open");
        case GuideFoldedStep::Close: return QStringLiteral("close");
        case GuideFoldedStep::Pass: break;
        }
        return QStringLiteral("pass");
    }();
    return {{QStringLiteral("step"), step},
            {QStringLiteral("group"), answer.to.region},
            {QStringLiteral("row"), answer.to.row},
            {QStringLiteral("index"), answer.to.column}};
}

} // namespace nortavine::desktop
