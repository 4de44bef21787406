#include "screens/guide/guide_side_rules.hpp"

#include "screens/guide/core/guide_layout.hpp"
#include "screens/guide/core/guide_side.hpp"

#include <QQmlEngine>
#include <QVariantMap>

namespace nortavine::desktop {

GuideSideRules* GuideSideRules::instance() {
    static GuideSideRules* global = new GuideSideRules();
    return global;
}

GuideSideRules* GuideSideRules::create(QQmlEngine*, QJSEngine*) {
    GuideSideRules* global = instance();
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
    const auto target = guide_list_reveal(contentY, listHeight, contentHeight, guide_category_row_top(row),
                                          kGuideCategoryRowHeight);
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

} // namespace nortavine::desktop
