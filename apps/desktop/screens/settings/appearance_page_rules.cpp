/*
 * Carries the calls of two settings pages from QML to the plain functions in appearance_page and
 * about_page, turning QString into UTF-8 on the way in and text views into QString on the way out.
 * Nothing is remembered between calls: the current choice, the pending one and the measured sizes
 * come in as arguments each time. Apart from texts(), which sorts out what kind of list QML handed
 * over, the methods only convert and forward.
 */
#include "screens/settings/appearance_page_rules.hpp"

#include "screens/settings/core/about_page.hpp"
#include "screens/settings/core/appearance_page.hpp"

#include <QJSValue>
#include <QQmlEngine>

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {
namespace {

// Copies the viewed bytes by length, so no terminating zero is needed and the result may outlive
// the view.
QString appearance_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

// One object for the whole process, created on first use and never deleted.
AppearancePageRules* AppearancePageRules::instance() {
    static AppearancePageRules* global = new AppearancePageRules();
    return global;
}

// Ownership is set before the pointer reaches the engine, which could otherwise destroy the object
// while instance() still hands it out.
AppearancePageRules* AppearancePageRules::create(QQmlEngine*, QJSEngine*) {
    AppearancePageRules* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString AppearancePageRules::skin_heading() const { return appearance_text(appearance_page::kSkinHeading); }
QString AppearancePageRules::skin_help() const { return appearance_text(appearance_page::kSkinHelp); }
QString AppearancePageRules::display_heading() const { return appearance_text(appearance_page::kDisplayHeading); }
QString AppearancePageRules::display_help() const { return appearance_text(appearance_page::kDisplayHelp); }
QString AppearancePageRules::card_size_heading() const { return appearance_text(appearance_page::kCardSizeHeading); }
QString AppearancePageRules::card_size_help() const { return appearance_text(appearance_page::kCardSizeHelp); }
QString AppearancePageRules::window_label() const { return appearance_text(appearance_page::kWindowLabel); }
QString AppearancePageRules::full_screen_label() const { return appearance_text(appearance_page::kFullScreenLabel); }

// Keeps the order of kCardSizeIds, so an entry's place here is its place there.
QStringList AppearancePageRules::card_size_ids() const {
    QStringList ids;
    for (const std::string_view id : appearance_page::kCardSizeIds) ids.append(appearance_text(id));
    return ids;
}

QString AppearancePageRules::modules_heading() const { return appearance_text(about_page::kModulesHeading); }
QString AppearancePageRules::modules_note() const { return appearance_text(about_page::kModulesNote); }
int AppearancePageRules::answer_wait_ms() const { return appearance_page::kAnswerWaitMs; }

QStringList AppearancePageRules::texts(const QVariant& list) const {
    // A JavaScript array can arrive wrapped in a QJSValue. It is unwrapped first, because the type
    // test below looks for a real list type and would turn the wrapper away.
    const QVariant value = list.canConvert<QJSValue>() && list.metaType() == QMetaType::fromType<QJSValue>()
                               ? list.value<QJSValue>().toVariant()
                               : list;
    // Compares exact types instead of asking canConvert(), since Qt can convert a lone QString to
    // a QStringList and a single text would then pass as a list.
    if (value.metaType() != QMetaType::fromType<QStringList>() && value.metaType() != QMetaType::fromType<QVariantList>())
        return {};
    QStringList out;
    // A null entry becomes an empty text instead of being skipped, so positions match the input:
    // "a", null, 3 gives "a", "", "3".
    for (const QVariant& entry : value.toList()) out.append(entry.isNull() ? QString() : entry.toString());
    return out;
}

QString AppearancePageRules::noticeText(bool settingsModulePresent) const {
    return appearance_text(appearance_page::notice_text(settingsModulePresent));
}

// The temporary std::string lives until the end of the full expression, and appearance_text()
// copies within it. Storing the label as a view and converting it in a later statement would lose
// that guarantee.
QString AppearancePageRules::cardSizeLabel(const QString& id) const {
    return appearance_text(appearance_page::card_size_label(id.toStdString()));
}

bool AppearancePageRules::skinCurrent(int row, int skinIndex, int skinCount) const {
    return appearance_page::skin_current(row, skinIndex, skinCount);
}

bool AppearancePageRules::cardSizeCurrent(const QString& id, const QString& current) const {
    return appearance_page::card_size_current(id.toStdString(), current.toStdString());
}

// The count comes before the index here, while skinCurrent() takes the index first. Both are ints,
// so swapped arguments compile without complaint.
bool AppearancePageRules::sendSkin(int row, int skinCount, int skinIndex, int pending) const {
    return appearance_page::send_skin(row, skinCount, skinIndex, pending);
}

bool AppearancePageRules::sendCardSize(const QString& id, const QString& current, const QString& pending) const {
    return appearance_page::send_card_size(id.toStdString(), current.toStdString(), pending.toStdString());
}

bool AppearancePageRules::sendDisplayMode(bool fullScreen, bool currentFullScreen, int pending) const {
    return appearance_page::send_display_mode(fullScreen, currentFullScreen, pending);
}

// The map is built anew on each call, so QML should read all four values from one result to keep
// them consistent.
QVariantMap AppearancePageRules::choiceGroupLayout(double preferredChoicesWidth, double groupWidth) const {
    const appearance_page::ChoiceGroupLayout layout = appearance_page::choice_group_layout(preferredChoicesWidth, groupWidth);
    return {{QStringLiteral("stacked"), layout.stacked},
            {QStringLiteral("textWidth"), layout.text_width},
            {QStringLiteral("choicesX"), layout.choices_x},
            {QStringLiteral("choicesWidth"), layout.choices_width}};
}

double AppearancePageRules::choiceGroupHeight(bool stacked, double textHeight, double choicesHeight) const {
    return appearance_page::choice_group_height(stacked, textHeight, choicesHeight);
}

double AppearancePageRules::cardSizeGroupHeight(double headerHeight, double chipsHeight) const {
    return appearance_page::card_size_group_height(headerHeight, chipsHeight);
}

double AppearancePageRules::cardHeight(double skinGroup, double displayGroup, double cardSizeGroup) const {
    return appearance_page::card_height(skinGroup, displayGroup, cardSizeGroup);
}

// Takes the card's height as one ready number, where cardHeight() takes the three group heights.
double AppearancePageRules::pageHeight(double card, bool hasNotice, double noticeHeight) const {
    return appearance_page::page_height(card, hasNotice, noticeHeight);
}

// The views point into `texts`, so that vector must be completely filled before they are made and
// must stay unchanged until the search returns. The result counts from 0: "Other@1",
// "ConnectionZAbout@2" gives 1, and an empty list gives −1.
int AppearancePageRules::aboutCardPlace(const QStringList& services) const {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(services.size()));
    for (const QString& service : services) texts.push_back(service.toStdString());
    std::vector<std::string_view> views(texts.begin(), texts.end());
    return about_page::about_card_place(views);
}

bool AppearancePageRules::moduleRowDivider(int row) const { return about_page::module_row_divider(row); }

} // namespace nortavine::desktop
