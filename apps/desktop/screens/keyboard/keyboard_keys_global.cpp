/*
 * Bridges QML to the pure keyboard functions: each call packs its plain arguments into a
 * KeyboardState, runs the core function and converts the result to Qt types. The KeyboardKeys
 * methods here keep no keyboard state between calls, so the caller must store the shift, symbols
 * and focused values from each answer and pass them to the next call. Presses come back as a map
 * that also carries the effect, its text and whether the key was accepted.
 */
#include "screens/keyboard/keyboard_keys_global.hpp"

#include "input/key_input.hpp"
#include "screens/keyboard/core/text_entry_keys.hpp"

#include <QQmlEngine>
#include <QString>

#include <string>

namespace nortavine::desktop {
namespace {

QStringList keyboard_layer(const std::array<std::string_view, kKeyboardCharacterKeys>& keys) {
    QStringList out;
    out.reserve(kKeyboardCharacterKeys);
    // The size is passed explicitly because a string_view does not promise a terminating zero.
    for (const std::string_view key : keys) out.append(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    return out;
}

KeyboardState keyboard_state_of(bool shift, bool symbols, int focused) {
    KeyboardState state;
    state.shift = shift;
    state.symbols = symbols;
    state.focused_key = focused;
    return state;
}

// These strings are what the QML side compares against, so renaming one changes the interface.
// None falls out of the switch and gives an empty string.
QString keyboard_effect_name(KeyboardEffect effect) {
    switch (effect) {
    case KeyboardEffect::Append: return QStringLiteral("append");
    case KeyboardEffect::DeleteLast: return QStringLiteral("delete");
    case KeyboardEffect::Clear: return QStringLiteral("clear");
    case KeyboardEffect::Phone: return QStringLiteral("phone");
    case KeyboardEffect::Done: return QStringLiteral("done");
    case KeyboardEffect::Cancel: return QStringLiteral("cancel");
    case KeyboardEffect::None: break;
    }
    return {};
}

// All six entries are present in every answer, even when the effect is empty, so the caller can
// copy the state back without checking for missing keys.
QVariantMap keyboard_answer(const KeyboardOutcome& outcome) {
    return {{QStringLiteral("shift"), outcome.state.shift},
            {QStringLiteral("symbols"), outcome.state.symbols},
            {QStringLiteral("focused"), outcome.state.focused_key},
            {QStringLiteral("effect"), keyboard_effect_name(outcome.effect)},
            {QStringLiteral("text"), QString::fromStdString(outcome.text)},
            {QStringLiteral("accepted"), outcome.accepted}};
}

// A QString holds UTF-16, where a character above U+FFFF takes two units. toUcs4 joins them, so
// U+1F600 arrives as one element and passes the core's size() == 1 tests.
std::u32string keyboard_scalars_of(const QString& text) {
    const QList<uint> ucs4 = text.toUcs4();
    std::u32string out;
    out.reserve(static_cast<std::size_t>(ucs4.size()));
    for (const uint c : ucs4) out.push_back(static_cast<char32_t>(c));
    return out;
}

} // namespace

// Created on the first call and never deleted, so the pointer stays valid until the process ends.
KeyboardKeys* KeyboardKeys::instance() {
    static KeyboardKeys* global = new KeyboardKeys();
    return global;
}

KeyboardKeys* KeyboardKeys::create(QQmlEngine*, QJSEngine*) {
    KeyboardKeys* global = instance();
    // Without this the QML engine could take ownership and delete the object while instance()
    // still hands it out.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QStringList KeyboardKeys::letter_keys() const { return keyboard_layer(kLetterKeys); }
QStringList KeyboardKeys::symbol_keys() const { return keyboard_layer(kSymbolKeys); }
int KeyboardKeys::first_key() const { return kKeyboardFirstKey; }
int KeyboardKeys::character_keys() const { return kKeyboardCharacterKeys; }

QString KeyboardKeys::keyLabel(bool shift, bool symbols, int index) const {
    // Labels do not depend on the highlight, so kKeyboardFirstKey only fills the field here, as it
    // does in actionLabels and latched.
    return QString::fromStdString(keyboard_key_label(keyboard_state_of(shift, symbols, kKeyboardFirstKey), index));
}

QStringList KeyboardKeys::actionLabels(bool shift, bool symbols) const {
    QStringList out;
    for (const std::string_view label : keyboard_action_labels(keyboard_state_of(shift, symbols, kKeyboardFirstKey))) {
        out.append(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    }
    return out;
}

bool KeyboardKeys::latched(bool shift, bool symbols, int index) const {
    return keyboard_key_latched(keyboard_state_of(shift, symbols, kKeyboardFirstKey), index);
}

int KeyboardKeys::move(int focused, int dx, int dy) const { return keyboard_move(focused, dx, dy); }

// The answer's "focused" is index, since keyboard_press overwrites the focus passed in.
QVariantMap KeyboardKeys::press(bool shift, bool symbols, int focused, int index) const {
    return keyboard_answer(keyboard_press(keyboard_state_of(shift, symbols, focused), index));
}

QVariantMap KeyboardKeys::keyPressed(int key, const QString& text, int modifiers, bool autoRepeat, bool shift,
                                     bool symbols, int focused) const {
    const auto mods = Qt::KeyboardModifiers(modifiers);
    const bool control_or_alt = mods.testAnyFlags(Qt::ControlModifier | Qt::AltModifier);
    // key_text_of comes first because the core recognises keys by their text alone, never by a Qt
    // key code.
    const std::u32string key_text = keyboard_scalars_of(key_text_of(key, text, mods));
    const KeyboardKeyOrigin origin = key_is_sent() ? KeyboardKeyOrigin::Sent : KeyboardKeyOrigin::Typed;
    return keyboard_answer(
        keyboard_key_pressed(keyboard_state_of(shift, symbols, focused), key_text, control_or_alt, origin, autoRepeat));
}

bool KeyboardKeys::releasePassesOn(int key) const {
    // Uses the same test that keyboard_key_pressed applies to presses, here from the key code
    // alone, with empty text and no modifiers.
    return keyboard_passes_on(keyboard_scalars_of(key_text_of(key, {}, Qt::NoModifier)));
}

} // namespace nortavine::desktop
