/*
 * Implements the process-wide objects that QML and C++ share for colours, focus, text entry and
 * phone input. Each is built by the first instance() call, and create() hands QML that same
 * pointer once C++ ownership is set. The order of writes within a method matters: values are
 * stored before the count or flag that tells readers to look at them.
 */
#include "frame/globals.hpp"

#include "frame/core/notices.hpp"
#include "kit/core/brushes.hpp"

#include <QQmlEngine>

#include <algorithm>

namespace nortavine::desktop {

namespace {

// One instance per process, owned by C++ so the QML engine never deletes it.
template <typename T>
T* hand_to_qml(T* global) {
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

bool is_surrogate_pair(QChar high, QChar low) { return high.isHighSurrogate() && low.isLowSurrogate(); }

} // namespace

QColor brightened(const QColor& color, double factor) {
    // The colour passes through rgba(), so it is reduced to 8 bits a channel before the factor
    // applies.
    return QColor::fromRgba(brushes::to_argb(brushes::brightened(brushes::from_argb(color.rgba()), factor)));
}

QColor darkened(const QColor& color, double factor) {
    return QColor::fromRgba(brushes::to_argb(brushes::darkened(brushes::from_argb(color.rgba()), factor)));
}

// ---- Theme

Theme* Theme::instance() {
    // Built on first use and never deleted here, so the pointer does not depend on the life of a
    // QML engine. The other singletons below work the same way.
    static Theme* theme = new Theme();
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) { return hand_to_qml(instance()); }

void Theme::set_accent(const QColor& value) {
    if (assign(accent_, value)) colour_written();
}

void Theme::colour_written() {
    // While a hold is open a write only leaves a mark, so a whole set of colours can change with
    // one signal.
    if (colour_holds_ > 0) {
        colours_pending_ = true;
        return;
    }
    emit coloursChanged();
}

void Theme::release_colours() {
    // The zero test comes before the decrement, so a release without a hold cannot take the count
    // below zero. With two holds and three writes, the first release goes from 2 to 1 and stops;
    // the second reaches 0 and emits once.
    if (colour_holds_ == 0 || --colour_holds_ > 0 || !colours_pending_) return;
    // Cleared before the signal, so a slot that takes and releases a hold of its own does not emit
    // again for the same writes.
    colours_pending_ = false;
    emit coloursChanged();
}

QVariantList Theme::accent_gradient() const {
    return {QVariant::fromValue(brightened(accent_, 0.15)), QVariant::fromValue(darkened(accent_, 0.25))};
}

void Theme::set_card_scale(double value) {
    if (assign(card_scale_, value)) emit cardScaleChanged();
}

// ---- FocusState

FocusState* FocusState::instance() {
    static FocusState* state = new FocusState();
    return state;
}

FocusState* FocusState::create(QQmlEngine*, QJSEngine*) { return hand_to_qml(instance()); }

bool FocusState::focusIsAt(const QString& zone, int group, int row, int index) const {
    // While the keyboard is not active no item matches, even though the stored position remains.
    return keyboard_active_ && zone_ == zone && focus_group_ == group && focus_row_ == row && focus_index_ == index;
}

bool FocusState::focusIsNavItem(int index) const {
    // The navigation has its own index, so focus_index_ plays no part here.
    return keyboard_active_ && zone_ == QStringLiteral("nav") && nav_index_ == index;
}

void FocusState::reportFocusRect(double x, double y, double width, double height) {
    set_focus_x(x);
    set_focus_y(y);
    set_focus_width(width);
    set_focus_height(height);
    // Stepped after the four values, so code that reacts to the serial reads a complete rectangle.
    set_focus_serial(next_count(focus_serial_));
    // During a hold the focus values above still follow the report, but the shown ones keep the
    // last rectangle let through. This method does not replay a held report.
    if (hold_rect_) return;
    set_shown_x(x);
    set_shown_y(y);
    set_shown_width(width);
    set_shown_height(height);
    set_shown_serial(next_count(shown_serial_));
}

double FocusState::noticeCardY(double windowHeight, double cardHeight, bool ringShown, double ringTop,
                               double ringHeight) const {
    return notice_card_y(windowHeight, cardHeight, ringShown, ringTop, ringHeight);
}

// ---- TextEntry

TextEntry* TextEntry::instance() {
    static TextEntry* entry = new TextEntry();
    return entry;
}

TextEntry* TextEntry::create(QQmlEngine*, QJSEngine*) { return hand_to_qml(instance()); }

int TextEntry::openTextEntry(const QString& text, const QString& label, bool password) {
    setText(text);
    set_label(label);
    set_password(password);
    set_request_id(next_count(request_id_));
    // Opened last, so whoever reacts to it finds the text, label, password mode and request id of
    // this request.
    set_open(true);
    return request_id_;
}

void TextEntry::closeTextEntry(bool accepted) {
    // accepted first: openers react to closedCount and read it then.
    set_accepted(accepted);
    // Closed before the count moves: an opener that reacts to the count by opening again would
    // otherwise have its new entry closed at once.
    set_open(false);
    set_closed_count(next_count(closed_count_));
}

QString TextEntry::withoutLastChar(const QString& text) const {
    if (text.isEmpty()) return text;
    const qsizetype size = text.size();
    // A character outside the 16-bit range takes two QChars, and cutting one would leave half a
    // pair. "a" plus an emoji has size 3, so cut is 2 and "a" remains.
    const qsizetype cut = size >= 2 && is_surrogate_pair(text[size - 2], text[size - 1]) ? 2 : 1;
    return text.left(size - cut);
}

QString TextEntry::maskText(const QString& text) const {
    // Counts code points, not QChars, so an emoji is masked by one dot instead of two.
    return QString(text.toUcs4().size(), QChar(0x2022));
}

bool TextEntry::isTypedCharacter(const QString& key) const {
    const QList<uint> scalars = key.toUcs4();
    // Refuses empty key text and texts of several code points; a surrogate pair counts as one and
    // passes.
    if (scalars.size() != 1) return false;
    const uint c = scalars.front();
    // Control characters: Return, for example, may arrive as 0x0D, which is below 0x20.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    // A private-use range, where Unicode assigns no characters.
    if (c >= 0xE000 && c <= 0xF8FF) return false;
    return true;
}

QString TextEntry::typingStart(int key, const QString& keyText, int modifiers, int length) const {
    // Shift is not in the mask, so capitals still start typing.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    // Tested before the key text, since Backspace can carry a control character that
    // isTypedCharacter refuses. With nothing to erase the answer is empty, as for a key that
    // starts nothing.
    if (key == Qt::Key_Backspace) return length > 0 ? QStringLiteral("erase") : QString();
    return isTypedCharacter(keyText) ? QStringLiteral("type") : QString();
}

// ---- TextEntryPhone

TextEntryPhone* TextEntryPhone::instance() {
    static TextEntryPhone* phone = new TextEntryPhone();
    return phone;
}

TextEntryPhone* TextEntryPhone::create(QQmlEngine*, QJSEngine*) { return hand_to_qml(instance()); }

// ---- PhoneInput

PhoneInput* PhoneInput::instance() {
    static PhoneInput* input = new PhoneInput();
    return input;
}

PhoneInput* PhoneInput::create(QQmlEngine*, QJSEngine*) { return hand_to_qml(instance()); }

void PhoneInput::bind_value_handlers(HasValue has_value, ValueOf value_of) {
    has_value_ = std::move(has_value);
    value_of_ = std::move(value_of);
}

// Until a handler is bound the answer is false, and valueOf gives an empty text, so QML may ask
// before bind_value_handlers has run.
bool PhoneInput::hasValue(const QString& id) const { return has_value_ ? has_value_(id) : false; }

QString PhoneInput::valueOf(const QString& id) const { return value_of_ ? value_of_(id) : QString(); }

// ---- PreviewArea

PreviewArea* PreviewArea::instance() {
    static PreviewArea* area = new PreviewArea();
    return area;
}

PreviewArea* PreviewArea::create(QQmlEngine*, QJSEngine*) { return hand_to_qml(instance()); }

} // namespace nortavine::desktop
