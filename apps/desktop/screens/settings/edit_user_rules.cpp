/*
 * Turns QML's arguments into plain C++ values, asks the rules in core/edit_user.hpp and turns the
 * answers back into QString, int or QVariantMap. The object has no fields, so the focused index,
 * the typed text and the picked icon come in with each call, and the caller must pass on what a
 * save returns. QML gets the shared object through create(), which hands out the same one as
 * instance().
 */
#include "screens/settings/edit_user_rules.hpp"

#include "screens/settings/core/edit_user.hpp"

#include <QQmlEngine>

#include <string_view>

namespace nortavine::desktop {
namespace {

// The length goes along because a string_view need not end in a zero byte. The bytes are read as
// UTF-8, as in the overload below, so both kinds of rule result decode alike.
QString edit_user_qstring(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
QString edit_user_qstring(const std::string& value) { return QString::fromStdString(value); }

// Return and the keypad's Enter are different Qt codes, so both are listed. Keys without a case
// become Other and still reach icon_grid_key, which decides whether they are consumed.
IconGridKey edit_user_grid_key(int key) {
    switch (key) {
    case Qt::Key_Up: return IconGridKey::Up;
    case Qt::Key_Down: return IconGridKey::Down;
    case Qt::Key_Left: return IconGridKey::Left;
    case Qt::Key_Right: return IconGridKey::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return IconGridKey::Activate;
    default: return IconGridKey::Other;
    }
}

} // namespace

// Built on the first call and never deleted, so pointers to it stay valid until the process ends.
EditUserRules* EditUserRules::instance() {
    static EditUserRules* global = new EditUserRules();
    return global;
}

// The constructor is private, so the QML engine gets the singleton from this factory. Without
// CppOwnership the engine could delete the object when it shuts down, leaving instance() with a
// dangling pointer.
EditUserRules* EditUserRules::create(QQmlEngine*, QJSEngine*) {
    EditUserRules* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString EditUserRules::subtitle() const { return edit_user_qstring(edit_user_text::kSubtitle); }
QString EditUserRules::name_label() const { return edit_user_qstring(edit_user_text::kNameLabel); }
QString EditUserRules::name_hint() const { return edit_user_qstring(edit_user_text::kNameHint); }
QString EditUserRules::field_label() const { return edit_user_qstring(edit_user_text::kFieldLabel); }
QString EditUserRules::placeholder() const { return edit_user_qstring(edit_user_text::kPlaceholder); }
QString EditUserRules::save_label() const { return edit_user_qstring(edit_user_text::kSave); }
QString EditUserRules::qr_label() const { return edit_user_qstring(edit_user_text::kQrCode); }
QString EditUserRules::phone_title() const { return edit_user_qstring(edit_user_text::kPhoneTitle); }
QString EditUserRules::phone_field_id() const { return edit_user_qstring(edit_user_text::kPhoneFieldId); }
QString EditUserRules::icon_heading() const { return edit_user_qstring(edit_user_text::kIconHeading); }
QString EditUserRules::icon_hint() const { return edit_user_qstring(edit_user_text::kIconHint); }
QString EditUserRules::signed_out_title() const { return edit_user_qstring(edit_user_text::kSignedOutTitle); }
QString EditUserRules::signed_out_description() const { return edit_user_qstring(edit_user_text::kSignedOutDescription); }
QString EditUserRules::emoji_font() const { return edit_user_qstring(edit_user_text::kEmojiFont); }

// QML reads the answer by these exact names; a misspelt one gives undefined there instead of an
// error.
QVariantMap EditUserRules::gridKey(int key, bool autoRepeat, int index, int count) const {
    const IconGridStep step = icon_grid_key(index, count, edit_user_grid_key(key), autoRepeat);
    return {{QStringLiteral("consumed"), step.consumed},
            {QStringLiteral("target"), step.target},
            {QStringLiteral("pick"), step.pick},
            {QStringLiteral("keyboardMode"), step.keyboard_mode}};
}

// With 20 icons in rows of eight, the arguments are 3, 16 and 4: the last row starts at index 16
// and holds four, which makes 16 + 4 = 20.
int EditUserRules::iconCount(int rowCount, int lastFirstIndex, int lastRowSize) const {
    return icon_count(rowCount, lastFirstIndex, lastRowSize);
}

QString EditUserRules::shownIcon(const QString& picked, const QString& accountIcon) const {
    return edit_user_qstring(shown_icon(picked.toStdString(), accountIcon.toStdString()));
}

QString EditUserRules::previewName(const QString& fieldText, const QString& accountName) const {
    return edit_user_qstring(preview_name(fieldText.toStdString(), accountName.toStdString()));
}

// Capitals are made after decoding, on the QString, so a letter of several UTF-8 bytes changes
// too: "é" becomes "É".
QString EditUserRules::iconStandIn(const QString& name) const {
    return edit_user_qstring(icon_stand_in(name.toStdString())).toUpper();
}

QVariantMap EditUserRules::save(const QString& fieldText, const QString& picked, const QString& accountIcon) const {
    const EditUserSave sent = edit_user_save(fieldText.toStdString(), picked.toStdString(), accountIcon.toStdString());
    return {{QStringLiteral("name"), edit_user_qstring(sent.name)}, {QStringLiteral("icon"), edit_user_qstring(sent.icon)}};
}

// The width is an argument, so a QML binding that passes its row's width runs again when that
// width changes.
QVariantMap EditUserRules::gridMetrics(double rowWidth) const {
    const IconGridMetrics metrics = icon_grid_metrics(rowWidth);
    return {{QStringLiteral("cell"), metrics.cell},
            {QStringLiteral("spacing"), metrics.spacing},
            {QStringLiteral("emojiSize"), metrics.emoji_size},
            {QStringLiteral("rowSpacing"), metrics.row_spacing}};
}

QString EditUserRules::cellLabel(const QString& icon) const { return edit_user_qstring(icon_cell_label(icon.toStdString())); }

} // namespace nortavine::desktop
