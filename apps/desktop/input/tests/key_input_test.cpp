#include "input/key_input.hpp"
#include "input/remote_key_filter.hpp"

#include "testing/qt_app.hpp"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace nortavine::desktop;
using nortavine::desktop::scene_support::process_until;
using nortavine::desktop::scene_support::qt_app;

namespace {

struct QtCase {
    int qt_key;
    Qt::KeyboardModifiers modifiers;
    Key key;
    char32_t text;
};

const QtCase kQtCases[] = {
    {Qt::Key_Up, Qt::NoModifier, Key::Up, 0xF700},
    {Qt::Key_Down, Qt::NoModifier, Key::Down, 0xF701},
    {Qt::Key_Left, Qt::NoModifier, Key::Left, 0xF702},
    {Qt::Key_Right, Qt::NoModifier, Key::Right, 0xF703},
    {Qt::Key_F11, Qt::NoModifier, Key::F11, 0xF70E},
    {Qt::Key_F13, Qt::NoModifier, Key::F13, 0xF710},
    {Qt::Key_F20, Qt::ShiftModifier, Key::F20, 0xF717},
    {Qt::Key_F24, Qt::NoModifier, Key::F24, 0xF71B},
    {Qt::Key_PageUp, Qt::NoModifier, Key::PageUp, 0xF72C},
    {Qt::Key_PageDown, Qt::NoModifier, Key::PageDown, 0xF72D},
    {Qt::Key_Back, Qt::NoModifier, Key::Back, 0xF748},
    {Qt::Key_Escape, Qt::NoModifier, Key::Escape, 0x1B},
    {Qt::Key_Tab, Qt::NoModifier, Key::Tab, 0x09},
    {Qt::Key_Tab, Qt::ShiftModifier, Key::Backtab, 0x19},
    {Qt::Key_Backtab, Qt::ShiftModifier, Key::Backtab, 0x19},
    {Qt::Key_Backspace, Qt::NoModifier, Key::Backspace, 0x08},
    {Qt::Key_Return, Qt::NoModifier, Key::Return, 0x0A},
    {Qt::Key_Enter, Qt::KeypadModifier, Key::Return, 0x0A},
    {Qt::Key_Space, Qt::NoModifier, Key::Space, 0x20},
    {Qt::Key_Menu, Qt::NoModifier, Key::Menu, 0xF735},
};

class RecordingWindow : public QWindow {
public:
    struct Seen {
        QEvent::Type type;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<Seen> seen;

protected:
    void keyPressEvent(QKeyEvent* event) override { record(event); }
    void keyReleaseEvent(QKeyEvent* event) override { record(event); }

private:
    void record(QKeyEvent* event) { seen.push_back({event->type(), event->key(), event->text(), event->modifiers()}); }
};

} // namespace

TEST(KeyInput, QtKeysMapToKeyTextsAndBack) {
    for (const auto& c : kQtCases) {
        SCOPED_TRACE(c.qt_key);
        EXPECT_EQ(key_from_qt(c.qt_key, c.modifiers), c.key);
        const QString expected = QString::fromUcs4(&c.text, 1);
        EXPECT_EQ(key_text_of(c.qt_key, QString(), c.modifiers), expected);
        const QKeyEvent event(QEvent::KeyPress, c.qt_key, c.modifiers, QString());
        EXPECT_EQ(key_text_of(event), expected);
        EXPECT_EQ(key_from_qt(qt_key_of(c.key), c.key == Key::Backtab ? Qt::ShiftModifier : Qt::NoModifier), c.key);
    }
    // Return maps back to Return, not Enter.
    EXPECT_EQ(qt_key_of(Key::Return), Qt::Key_Return);
}

TEST(KeyInput, OtherKeysKeepTheTextQtGave) {
    EXPECT_EQ(key_text_of(Qt::Key_H, QStringLiteral("h"), Qt::NoModifier), QStringLiteral("h"));
    EXPECT_EQ(key_text_of(Qt::Key_H, QStringLiteral("H"), Qt::ShiftModifier), QStringLiteral("H"));
    EXPECT_EQ(key_text_of(Qt::Key_F12, QString(), Qt::NoModifier), QString());
    EXPECT_FALSE(key_from_qt(Qt::Key_H));
    EXPECT_FALSE(key_from_qt(Qt::Key_F12));
    EXPECT_FALSE(key_from_qt(Qt::Key_F25));
}

TEST(KeyInput, QmlHelperGivesRemoteTextsOnlyForF13ToF24) {
    const KeyTexts* texts = KeyTexts::instance();
    EXPECT_EQ(texts->remoteKeyText(Qt::Key_F13), QString(QChar(0xF710)));
    EXPECT_EQ(texts->remoteKeyText(Qt::Key_F24), QString(QChar(0xF71B)));
    EXPECT_EQ(texts->remoteKeyText(Qt::Key_F11), QString());
    EXPECT_EQ(texts->remoteKeyText(Qt::Key_Up), QString());
    EXPECT_EQ(texts->keyText(Qt::Key_Up, QString(), 0), QString(QChar(0xF700)));
    EXPECT_EQ(texts->keyText(Qt::Key_Tab, QStringLiteral("\t"), Qt::ShiftModifier), QString(QChar(0x19)));
    EXPECT_EQ(texts->keyText(Qt::Key_A, QStringLiteral("a"), 0), QStringLiteral("a"));
}

TEST(KeyInput, RemoteKeyReadsTheTextOfTheRootsSignal) {
    KeyRepeatState state;
    const QString select(QChar(0xF710));
    EXPECT_FALSE(remote_key(state, select, true));
    EXPECT_EQ(remote_key(state, select, false), NavigationCommand::Activate);
    EXPECT_EQ(remote_key(state, QString(QChar(0xF716)), true), NavigationCommand::OpenAccounts);
    EXPECT_FALSE(remote_key(state, QString(), true));
    EXPECT_FALSE(remote_key(state, select + select, true));
    EXPECT_FALSE(state.hold_started);
}

TEST(KeyInput, SentKeysArriveAsAPressAndAReleaseLikeTypedKeys) {
    qt_app();
    RecordingWindow window;
    struct Case {
        Key key;
        int qt_key;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {Key::Up, Qt::Key_Up, QString(), Qt::NoModifier},
        {Key::Return, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier},
        {Key::Escape, Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier},
        {Key::Space, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier},
        {Key::Backspace, Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier},
        {Key::Tab, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier},
        {Key::Backtab, Qt::Key_Backtab, QString(), Qt::ShiftModifier},
        {Key::Menu, Qt::Key_Menu, QString(), Qt::NoModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qt_key);
        window.seen.clear();
        send_key(&window, c.key);
        ASSERT_EQ(window.seen.size(), 2u);
        EXPECT_EQ(window.seen[0].type, QEvent::KeyPress);
        EXPECT_EQ(window.seen[1].type, QEvent::KeyRelease);
        for (const auto& seen : window.seen) {
            EXPECT_EQ(seen.key, c.qt_key);
            EXPECT_EQ(seen.text, c.text);
            EXPECT_EQ(seen.modifiers, c.modifiers);
        }
    }
}

TEST(KeyInput, KeysSentLaterArriveOnTheNextTurnAndNotAfterTheWindowIsGone) {
    qt_app();
    RecordingWindow window;
    send_key_later(&window, Key::Down);
    EXPECT_TRUE(window.seen.empty());
    ASSERT_TRUE(process_until([&] { return window.seen.size() == 2; }));
    EXPECT_EQ(window.seen[0].key, Qt::Key_Down);

    auto gone = std::make_unique<RecordingWindow>();
    send_key_later(gone.get(), Key::Down);
    gone.reset();
    // The step was dropped with its window: running the loop does not touch freed memory.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

namespace {

// Hands the remote's keys to `remote_key` as the root window's handler does, and keeps what they
// sent.
class RemoteWindow : public QWindow {
public:
    KeyRepeatState state;
    std::vector<NavigationCommand> sent;

protected:
    void keyPressEvent(QKeyEvent* event) override { hand_on(event, true); }
    void keyReleaseEvent(QKeyEvent* event) override { hand_on(event, false); }

private:
    void hand_on(QKeyEvent* event, bool pressed) {
        const QString remote = KeyTexts::instance()->remoteKeyText(event->key());
        if (remote.isEmpty()) return;
        if (auto command = remote_key(state, remote, pressed)) sent.push_back(*command);
    }
};

struct QueuedKey {
    QEvent::Type type;
    int key;
    bool auto_repeat = false;
};

} // namespace

// Key events queued together reach the window in one turn of the event loop, through the filter:
// a press moves once and the release ends it, also when the release reads as no key (the key map
// changed between them) and when the system's own repeat comes between.
TEST(RemoteKeyFilter, APressAndItsReleaseInOneBatchMoveOnceAndEndTheRepeat) {
    qt_app();
    constexpr quint32 kScan = 198;
    const auto press = [](int key, bool repeat = false) { return QueuedKey{QEvent::KeyPress, key, repeat}; };
    const auto release = [](int key, bool repeat = false) { return QueuedKey{QEvent::KeyRelease, key, repeat}; };
    struct Case {
        const char* name;
        std::vector<QueuedKey> keys;
        std::vector<NavigationCommand> expected;
    };
    const Case cases[] = {
        {"a tap", {press(Qt::Key_F20), release(Qt::Key_F20)}, {NavigationCommand::MoveUp}},
        {"a release read as no key", {press(Qt::Key_F20), release(0)}, {NavigationCommand::MoveUp}},
        {"the system's repeat between", {press(Qt::Key_F20), release(Qt::Key_F20, true), press(Qt::Key_F20, true),
                                         release(Qt::Key_F20)}, {NavigationCommand::MoveUp}},
        {"a select tap read as no key on release", {press(Qt::Key_F13), release(0)}, {NavigationCommand::Activate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteWindow window;
        RemoteKeyFilter filter(&window);
        for (const QueuedKey& k : c.keys) {
            QCoreApplication::postEvent(&window, new QKeyEvent(k.type, k.key, Qt::NoModifier, kScan, 0, 0, QString(),
                                                               k.auto_repeat));
        }
        QCoreApplication::sendPostedEvents(&window);
        EXPECT_EQ(window.sent, c.expected);
        EXPECT_FALSE(window.state.waiting()) << "a key is still held";
    }
}

namespace {

// An item that takes the keys it is given, or lets them go on up.
class KeyItem : public QQuickItem {
public:
    explicit KeyItem(QQuickItem* parent, bool takes) : QQuickItem(parent), takes_(takes) {}

protected:
    void keyPressEvent(QKeyEvent* event) override { event->setAccepted(takes_); }
    void keyReleaseEvent(QKeyEvent* event) override { event->setAccepted(takes_); }

private:
    bool takes_;
};

// Taps `key` (with its key code `scan`) at the window, with the remote's filter on it reading key
// codes: the commands the filter's hand gave.
std::vector<NavigationCommand> tap_through_the_filter(QQuickWindow& window, KeyRepeatState& state, int key,
                                                      quint32 scan) {
    std::vector<NavigationCommand> sent;
    RemoteKeyFilter filter(&window, [&](const QKeyEvent& event) {
        const QString remote = KeyTexts::instance()->remoteKeyText(event.key());
        if (auto command = remote_key(state, remote, event.type() == QEvent::KeyPress)) sent.push_back(*command);
    }, nullptr, true);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scan, 0, 0);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scan, 0, 0);
    QCoreApplication::sendEvent(&window, &release);
    return sent;
}

} // namespace

// A remote key that no item took on its way up from the focused one (the focus in a list drawn on
// the window's overlay, outside the root's handler) still moves: press and release reach the
// filter's hand once each. A key an item took, and every other key, are not handed on.
TEST(RemoteKeyFilter, ARemoteKeyNoItemTookIsHandedOn) {
    qt_app();
    struct Case {
        const char* name;
        bool item_takes;
        int key;
        std::vector<NavigationCommand> expected;
        quint32 scan = 0;
    };
    const Case cases[] = {
        {"the remote's Down, let through", false, Qt::Key_F21, {NavigationCommand::MoveDown}},
        {"the remote's select, let through", false, Qt::Key_F13, {NavigationCommand::Activate}},
        {"the remote's Down, taken", true, Qt::Key_F21, {}},
        {"a keyboard Down, let through", false, Qt::Key_Down, {}},
        {"the remote's Down read by its key code, let through", false, Qt::Key_TouchpadToggle,
         {NavigationCommand::MoveDown}, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow window;
        auto* list = new KeyItem(window.contentItem(), c.item_takes);
        list->forceActiveFocus();
        ASSERT_EQ(window.activeFocusItem(), list);
        KeyRepeatState state;
        const std::vector<NavigationCommand> sent = tap_through_the_filter(window, state, c.key, c.scan);
        EXPECT_EQ(sent, c.expected);
        EXPECT_FALSE(state.waiting()) << "a key is still held";
    }
}

namespace {

// Keeps every key event the window gets, as the items see it.
class CodeWindow : public QWindow {
public:
    struct Seen {
        QEvent::Type type;
        int key;
        quint32 scan;
        bool auto_repeat;
        Qt::KeyboardModifiers modifiers;
        friend bool operator==(const Seen&, const Seen&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
            return out << (s.type == QEvent::KeyPress ? "press " : "release ") << std::hex << s.key << std::dec
                       << " scan " << s.scan << (s.auto_repeat ? " repeat" : "") << " modifiers "
                       << s.modifiers.toInt();
        }
    };
    std::vector<Seen> seen;

protected:
    void keyPressEvent(QKeyEvent* event) override { record(event); }
    void keyReleaseEvent(QKeyEvent* event) override { record(event); }

private:
    void record(QKeyEvent* event) {
        seen.push_back({event->type(), event->key(), event->nativeScanCode(), event->isAutoRepeat(), event->modifiers()});
    }
};

struct CodedKey {
    QEvent::Type type;
    int key;
    quint32 scan;
    bool auto_repeat = false;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

} // namespace

// The kernel's F13 ... F24 (key codes 191 ... 202) go on as the remote's keys whatever the map
// names them (the stock map's XF86Tools, XF86TouchpadToggle, or no key), once, with their scan
// code and modifiers; one that reads as F13 ... F24 already goes on as it is, not twice; the
// system's repeats of them are taken as the named keys' are. Other keys, and every key where the
// platform's scan codes are not key codes, go on untouched.
TEST(RemoteKeyFilter, TheRemotesKeyCodesReadAsItsKeysWhateverTheMapNamesThem) {
    qt_app();
    const auto press = [](int key, quint32 scan, bool repeat = false) { return CodedKey{QEvent::KeyPress, key, scan, repeat}; };
    const auto release = [](int key, quint32 scan, bool repeat = false) {
        return CodedKey{QEvent::KeyRelease, key, scan, repeat};
    };
    using Seen = CodeWindow::Seen;
    const auto pressed = [](int key, quint32 scan, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return Seen{QEvent::KeyPress, key, scan, false, modifiers};
    };
    const auto released = [](int key, quint32 scan, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return Seen{QEvent::KeyRelease, key, scan, false, modifiers};
    };
    struct Case {
        const char* name;
        bool key_codes;
        std::vector<CodedKey> keys;
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"the remote's Down read as XF86TouchpadToggle", true,
         {press(Qt::Key_TouchpadToggle, 199), release(Qt::Key_TouchpadToggle, 199)},
         {pressed(Qt::Key_F21, 199), released(Qt::Key_F21, 199)}},
        {"select read as XF86Tools", true, {press(Qt::Key_Tools, 191), release(Qt::Key_Tools, 191)},
         {pressed(Qt::Key_F13, 191), released(Qt::Key_F13, 191)}},
        {"F19 and F24, which the stock map leaves nameless", true,
         {press(0, 197), release(0, 197), press(0, 202), release(0, 202)},
         {pressed(Qt::Key_F19, 197), released(Qt::Key_F19, 197), pressed(Qt::Key_F24, 202), released(Qt::Key_F24, 202)}},
        {"a map that names them F13 ... F24", true, {press(Qt::Key_F21, 199), release(Qt::Key_F21, 199)},
         {pressed(Qt::Key_F21, 199), released(Qt::Key_F21, 199)}},
        {"the system's repeat of a held XF86TouchpadToggle", true,
         {press(Qt::Key_TouchpadToggle, 199), release(Qt::Key_TouchpadToggle, 199, true),
          press(Qt::Key_TouchpadToggle, 199, true), release(Qt::Key_TouchpadToggle, 199)},
         {pressed(Qt::Key_F21, 199), released(Qt::Key_F21, 199)}},
        {"F13 on a spare key code, as a remapper binds it", true, {press(Qt::Key_F13, 8), release(0, 8)},
         {pressed(Qt::Key_F13, 8), released(Qt::Key_F13, 8)}},
        {"the keys beside: Redo (190), the keyboard's Down", true,
         {press(Qt::Key_Redo, 190), release(Qt::Key_Redo, 190), press(Qt::Key_Down, 116), release(Qt::Key_Down, 116)},
         {pressed(Qt::Key_Redo, 190), released(Qt::Key_Redo, 190), pressed(Qt::Key_Down, 116), released(Qt::Key_Down, 116)}},
        {"a platform whose scan codes are no key codes", false, {press(Qt::Key_Tools, 191), release(Qt::Key_Tools, 191)},
         {pressed(Qt::Key_Tools, 191), released(Qt::Key_Tools, 191)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodeWindow window;
        RemoteKeyFilter filter(&window, {}, nullptr, c.key_codes);
        for (const CodedKey& k : c.keys) {
            QKeyEvent event(k.type, k.key, k.modifiers, k.scan, 0, 0, QString(), k.auto_repeat);
            QCoreApplication::sendEvent(&window, &event);
        }
        EXPECT_EQ(window.seen, c.expected);
    }

    // Modifiers held with it stay with it.
    CodeWindow window;
    RemoteKeyFilter filter(&window, {}, nullptr, true);
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Launch5, Qt::ShiftModifier, 192, 0, 0);
    QCoreApplication::sendEvent(&window, &shifted);
    EXPECT_EQ(window.seen, std::vector<Seen>{pressed(Qt::Key_F14, 192, Qt::ShiftModifier)});
}

namespace {

// A text field being typed in, as a platform's edit keys see it: it takes every key it is given,
// and reads the keys that are the standard Undo, Copy, Paste and Cut on X11 (F14, F16, F18, F20)
// as those, emptying or keeping its text.
class EditorItem : public QQuickItem {
public:
    explicit EditorItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemAcceptsInputMethod); }
    QString text = QStringLiteral("sil");
    std::vector<int> edit_keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        event->accept();
        if (event->key() == Qt::Key_F14) text.clear(); // Undo
        else if (event->key() == Qt::Key_F20) text.clear(); // Cut
        if (event->key() >= Qt::Key_F13 && event->key() <= Qt::Key_F24) edit_keys.push_back(event->key());
        else text += event->text();
    }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
};

} // namespace

// While a text field being typed in has the keys, the remote's keys reach the filter's hand as the
// remote's, before the field could read them as edit keys: Back, search, the next page and Up act,
// also when they come by their key codes as the stock map names them, and the text typed stays.
// A keyboard's keys still go to the field.
TEST(RemoteKeyFilter, TheRemotesKeysPassATextFieldBeingTypedIn) {
    qt_app();
    struct Case {
        const char* name;
        int key;
        quint32 scan;
        NavigationCommand expected;
    };
    const Case cases[] = {
        {"Back (F14, Undo)", Qt::Key_F14, 0, NavigationCommand::GoBack},
        {"search (F16, Copy)", Qt::Key_F16, 0, NavigationCommand::OpenSearch},
        {"the next page (F18, Paste)", Qt::Key_F18, 0, NavigationCommand::NextPage},
        {"Up (F20, Cut)", Qt::Key_F20, 0, NavigationCommand::MoveUp},
        {"select (F13)", Qt::Key_F13, 0, NavigationCommand::Activate},
        {"Back by its key code, read as XF86Launch5", Qt::Key_Launch5, 192, NavigationCommand::GoBack},
        {"Up by its key code, read as XF86AudioMicMute", Qt::Key_MicMute, 198, NavigationCommand::MoveUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow window;
        auto* field = new EditorItem(window.contentItem());
        field->forceActiveFocus();
        ASSERT_EQ(window.activeFocusItem(), field);
        KeyRepeatState state;
        const std::vector<NavigationCommand> sent = tap_through_the_filter(window, state, c.key, c.scan);
        EXPECT_EQ(sent, std::vector<NavigationCommand>{c.expected});
        EXPECT_EQ(field->text, QStringLiteral("sil")) << "the text typed stays";
        EXPECT_TRUE(field->edit_keys.empty()) << "the field read the remote's key";
        EXPECT_FALSE(state.waiting()) << "a key is still held";

        // The keyboard's own keys are the field's.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&window, &typed);
        EXPECT_EQ(field->text, QStringLiteral("sila"));
        EXPECT_EQ(sent, std::vector<NavigationCommand>{c.expected});
    }
}
