// The phone as a keyboard against the real root window (offscreen) and a real link listening on
// 127.0.0.1: the panel opened from the on-screen keyboard, what the phone types reaching the
// keyboard over a real socket, "Send to TV" confirming it, the QR code the panel draws read back
// by a real decoder, a link left running for an earlier text entry never touching a later one,
// a replaced link's messages dropped, a form's values kept for the form, and a link that cannot
// start shown as a notice.
#include "app/controller.hpp"
#include "frame/globals.hpp"
#include "kit/core/qr_code.hpp"
#include "screens/phone/phone_screen.hpp"
#include "testing/qt_scene.hpp"

#include "hostile_clients.hpp"

#include "nortavine/system/process.hpp"

#include <QImage>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::phone_scenarios {
namespace {

using scene_support::process_until;
using scene_support::settle;

class Scene : public scene_support::ShellScene {
public:
    explicit Scene(std::string bind_address = "127.0.0.1", PhoneClock clock = {}) : ShellScene("nortavine-phone-") {
        // The globals outlive every scene: each starts from their defaults.
        if (entry()->open()) entry()->closeTextEntry(false);
        entry()->setText(QString());
        phone()->set_shown(false);
        phone()->set_submit_count(0);
        phone()->set_status(QString());
        phone()->set_title(QString());
        phone()->set_instructions(QString());
        phone()->set_address(QString());
        phone()->set_qr_code(QUrl());
        static const std::vector<CompositionEntry> none;
        start(none, LinkedModules{});
        PhoneLinkOptions options;
        options.bind_address = std::move(bind_address);
        options.clock = std::move(clock);
        screen<PhoneScreen>().set_link_options(options);
    }

    static TextEntry* entry() { return TextEntry::instance(); }
    static PhoneInput* phone() { return PhoneInput::instance(); }

    // Opens the keyboard on `text` and answers its request number.
    int open_keyboard(const QString& text, const QString& label) { return entry()->openTextEntry(text, label, false); }

    void open_form(const QString& title, const QVariantList& fields) { emit phone()->openPhoneForm(title, fields); }

    // The keyboard's Phone key: one field, "keyboard", with the text being edited.
    void hand_keyboard_to_phone() {
        QVariantMap field{{"id", TextEntryPhone::instance()->field_id()}, {"label", entry()->label()},
                          {"value", entry()->text()}, {"secret", false}};
        open_form(entry()->label(), {field});
    }

    // Waits for the panel of a new link (its address differs from `before`).
    ::testing::AssertionResult link_shown(const QString& before = QString()) {
        if (!process_until([&] { return phone()->shown() && phone()->address() != before; }))
            return ::testing::AssertionFailure() << "no link shown; notice: " << text("noticeText").toStdString();
        return ::testing::AssertionSuccess();
    }

    // Posts `body` to `path` of the link at `address` as the phone page does; answers the status.
    static int post(const QString& address, const std::string& path, const std::string& body) {
        const QUrl url(address);
        httplib::Client client("127.0.0.1", url.port());
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        const std::string token = QUrlQuery(url).queryItemValue(QStringLiteral("t")).toStdString();
        const auto answer = client.Post(path + "?t=" + token, body, "application/json");
        return answer ? answer->status : -1;
    }
    int post(const std::string& path, const std::string& body) const { return post(phone()->address(), path, body); }

    // The page the phone opens from the QR code ("" when it did not come).
    static std::string page() {
        const QUrl url(phone()->address());
        httplib::Client client("127.0.0.1", url.port());
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        const auto answer = client.Get("/?t=" + QUrlQuery(url).queryItemValue(QStringLiteral("t")).toStdString());
        return answer && answer->status == 200 ? answer->body : std::string();
    }

    // Posts and waits until the UI thread has applied the message.
    ::testing::AssertionResult deliver(const std::string& path, const std::string& body) {
        const int before = phone()->submit_count();
        const int status = post(path, body);
        if (status != 200) return ::testing::AssertionFailure() << "status " << status;
        if (!process_until([&] { return phone()->submit_count() > before; }))
            return ::testing::AssertionFailure() << "never applied";
        return ::testing::AssertionSuccess();
    }

    QQuickItem* panel_part(const char* name) const { return root()->findChild<QQuickItem*>(QString::fromLatin1(name)); }
};

TEST(PhoneScreen, TypingOnThePhoneReachesTheKeyboardAndSendToTvConfirmsIt) {
    Scene scene;
    const int request = scene.open_keyboard(QStringLiteral("he"), QStringLiteral("Name"));
    const int closed_before = Scene::entry()->closed_count();
    scene.hand_keyboard_to_phone();
    ASSERT_TRUE(scene.link_shown());

    PhoneInput* phone = Scene::phone();
    EXPECT_TRUE(phone->address().startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_TRUE(phone->address().contains(QStringLiteral("/?t=")));
    EXPECT_TRUE(phone->qr_code().toString().startsWith(QStringLiteral("image://qr/phone/")));
    EXPECT_EQ(phone->title(), "Name");
    EXPECT_EQ(phone->status(), "");
    EXPECT_EQ(scene.screen<PhoneScreen>().entry_owner(), request);
    ASSERT_NE(scene.panel_part("phoneCard"), nullptr) << "the panel is in its slot";
    EXPECT_TRUE(Scene::entry()->open()) << "the keyboard stays beneath";

    ASSERT_TRUE(scene.deliver("/form", R"({"keyboard":"hello"})"));
    EXPECT_EQ(Scene::entry()->text(), "hello");
    EXPECT_EQ(phone->submit_count(), 1);
    EXPECT_EQ(phone->status(), "Received from your phone.");
    EXPECT_TRUE(phone->hasValue(QStringLiteral("keyboard")));
    EXPECT_EQ(phone->valueOf(QStringLiteral("keyboard")), "hello");
    EXPECT_FALSE(phone->hasValue(QStringLiteral("other")));
    EXPECT_EQ(phone->valueOf(QStringLiteral("other")), "");
    ASSERT_NE(scene.panel_part("status"), nullptr) << "the status line shows";

    // Every typed update counts, the later text wins.
    ASSERT_TRUE(scene.deliver("/form", R"({"keyboard":"hello w"})"));
    EXPECT_EQ(Scene::entry()->text(), "hello w");
    EXPECT_EQ(phone->submit_count(), 2);

    const QString address = phone->address();
    ASSERT_TRUE(scene.deliver("/form-submit", R"({"keyboard":"hello world"})"));
    EXPECT_FALSE(Scene::entry()->open());
    EXPECT_TRUE(Scene::entry()->accepted());
    EXPECT_EQ(Scene::entry()->text(), "hello world");
    EXPECT_EQ(Scene::entry()->closed_count(), closed_before + 1);
    EXPECT_FALSE(phone->shown());
    EXPECT_EQ(phone->submit_count(), 3);
    // Closed: the address and the values go; the link lingers, but a page still open is no
    // longer heard.
    EXPECT_EQ(phone->address(), "");
    EXPECT_EQ(phone->qr_code(), QUrl());
    EXPECT_FALSE(phone->hasValue(QStringLiteral("keyboard")));
    ASSERT_NE(scene.screen<PhoneScreen>().link(), nullptr);
    EXPECT_TRUE(scene.screen<PhoneScreen>().link()->running());
    EXPECT_EQ(Scene::post(address, "/form", R"({"keyboard":"late"})"), 410);
    settle(std::chrono::milliseconds(200));
    EXPECT_EQ(phone->submit_count(), 3);
    EXPECT_EQ(phone->valueOf(QStringLiteral("keyboard")), "");
    EXPECT_EQ(Scene::entry()->text(), "hello world") << "a closed text entry is left alone";
}

// A whole exchange with the link from `source`; answers the status (-1: no answer) and the body.
std::pair<int, std::string> exchange_from(const std::string& source, const QString& address, const std::string& request) {
    const int fd = testing_support::connect_from(source, "127.0.0.1", static_cast<std::uint16_t>(QUrl(address).port()),
                                                 std::chrono::seconds(5));
    if (fd < 0) return {-1, {}};
    std::string_view rest = request;
    while (!rest.empty()) {
        const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    std::string reply;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) reply.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12) return {-1, {}};
    const std::size_t body = reply.find("\r\n\r\n");
    return {std::stoi(reply.substr(9, 3)), body == std::string::npos ? std::string() : reply.substr(body + 4)};
}

// One phone with the page open: where it sends from and the page's number.
struct OpenPage {
    std::string source;
    std::string number;
};
OpenPage open_page_from(const std::string& source, const QString& address) {
    const std::string token = QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("t")).toStdString();
    const auto [status, page] = exchange_from(source, address, "GET /?t=" + token + " HTTP/1.1\r\n\r\n");
    const std::size_t at = page.find("var page = \"");
    if (status != 200 || at == std::string::npos) return {source, {}};
    const std::size_t from = at + 12;
    return {source, page.substr(from, page.find('"', from) - from)};
}
int post_from(const OpenPage& phone, const QString& address, const std::string& path, const std::string& body) {
    const std::string token = QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("t")).toStdString();
    return exchange_from(phone.source, address,
                         "POST " + path + "?t=" + token + "&p=" + phone.number + " HTTP/1.1\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body)
        .first;
}

// Two phones scan the code: the second one's typing wins, the TV says it came from another
// phone, and the first phone is told (its sends refused) instead of silently losing its text.
TEST(PhoneScreen, ASecondPhoneTakingOverIsSaidOnTheTvAndToTheFirstPhone) {
    if (!testing_support::loopback_source_usable("127.0.0.2")) GTEST_SKIP() << "127.0.0.2 cannot be a source here";
    Scene scene;
    scene.open_keyboard(QString(), QStringLiteral("Search"));
    scene.hand_keyboard_to_phone();
    ASSERT_TRUE(scene.link_shown());
    const QString address = Scene::phone()->address();
    const OpenPage first = open_page_from("127.0.0.1", address);
    const OpenPage second = open_page_from("127.0.0.2", address);
    ASSERT_FALSE(first.number.empty());
    ASSERT_FALSE(second.number.empty());

    ASSERT_EQ(post_from(first, address, "/form", R"({"keyboard":"harbour"})"), 200);
    ASSERT_TRUE(process_until([] { return Scene::entry()->text() == "harbour"; }));
    EXPECT_EQ(Scene::phone()->status(), "Received from your phone.");

    ASSERT_EQ(post_from(second, address, "/form", R"({"keyboard":"maple"})"), 200);
    ASSERT_TRUE(process_until([] { return Scene::entry()->text() == "maple"; }));
    EXPECT_EQ(Scene::phone()->status(), "Received from another phone.");

    const int count = Scene::phone()->submit_count();
    EXPECT_EQ(post_from(first, address, "/ping", ""), 409);
    EXPECT_EQ(post_from(first, address, "/form-submit", R"({"keyboard":"harbour lights"})"), 409);
    // The second phone goes on; what the first sent was never taken.
    ASSERT_EQ(post_from(second, address, "/form", R"({"keyboard":"maple lights"})"), 200);
    ASSERT_TRUE(process_until([&] { return Scene::phone()->submit_count() > count; }));
    EXPECT_EQ(Scene::phone()->submit_count(), count + 1);
    EXPECT_EQ(Scene::entry()->text(), "maple lights");
    EXPECT_TRUE(Scene::entry()->open());
    EXPECT_TRUE(Scene::phone()->shown());
    // The globals outlive the scene: the panel and the keyboard close with it.
    emit Scene::phone()->closePhone();
    Scene::entry()->closeTextEntry(false);
    EXPECT_FALSE(Scene::phone()->shown());
}

TEST(PhoneScreen, TheHintsSayWhatFinishesTheForm) {
    // The keyboard's entry (Search, a name, ...) has no Save or Sign in: Send to TV enters it.
    {
        Scene scene;
        scene.open_keyboard(QString(), QStringLiteral("Search movies and series"));
        scene.hand_keyboard_to_phone();
        ASSERT_TRUE(scene.link_shown());
        EXPECT_EQ(Scene::phone()->title(), "Search movies and series");
        EXPECT_EQ(Scene::phone()->instructions(),
                  "Scan with a phone on the same Wi-Fi and type there. It appears here as you type. Press Send to TV on "
                  "the phone to enter it.");
        const std::string page = Scene::page();
        EXPECT_NE(page.find("<p id=\"s\">Send to TV enters it on the TV.</p>"), std::string::npos);
        EXPECT_EQ(page.find("Save or Sign in"), std::string::npos);
    }
    // A settings form is finished with its own button on the TV.
    {
        Scene scene;
        QVariantMap email{{"id", "sync-email"}, {"label", "Email"}, {"value", ""}, {"secret", false}};
        scene.open_form(QStringLiteral("Add-on sync"), {email});
        ASSERT_TRUE(scene.link_shown());
        EXPECT_EQ(Scene::phone()->instructions(),
                  "Scan with a phone on the same Wi-Fi and fill in the fields. They appear here as you type. Press Send "
                  "to TV on the phone, then finish with Save or Sign in here.");
        EXPECT_NE(Scene::page().find("<p id=\"s\">Then finish with Save or Sign in on the TV. Saved passwords aren't shown.</p>"),
                  std::string::npos);
    }
}

TEST(PhoneScreen, ALinkLeftRunningForAnEarlierTextEntryNeverChangesALaterOne) {
    Scene scene;
    scene.open_keyboard(QStringLiteral(""), QStringLiteral("Search"));
    scene.hand_keyboard_to_phone();
    ASSERT_TRUE(scene.link_shown());
    // The keyboard cancelled beneath the panel, and another field opens it.
    Scene::entry()->closeTextEntry(false);
    const int later = scene.open_keyboard(QStringLiteral("mine"), QStringLiteral("Password"));
    const int closed = Scene::entry()->closed_count();

    ASSERT_TRUE(scene.deliver("/form", R"({"keyboard":"stale"})"));
    EXPECT_EQ(Scene::entry()->text(), "mine");
    EXPECT_EQ(Scene::phone()->valueOf(QStringLiteral("keyboard")), "stale") << "the value itself is kept";
    const QString address = Scene::phone()->address();
    ASSERT_TRUE(scene.deliver("/form-submit", R"({"keyboard":"stale"})"));
    EXPECT_TRUE(Scene::entry()->open()) << "nor confirmed";
    EXPECT_FALSE(Scene::entry()->accepted());
    EXPECT_EQ(Scene::entry()->request_id(), later);
    EXPECT_EQ(Scene::entry()->closed_count(), closed);
    EXPECT_EQ(Scene::entry()->text(), "mine");
    EXPECT_FALSE(Scene::phone()->shown());
    // And once the panel is closed the link changes nothing at all.
    EXPECT_EQ(Scene::post(address, "/form-submit", R"({"keyboard":"stale"})"), 410);
    settle(std::chrono::milliseconds(200));
    EXPECT_TRUE(Scene::entry()->open());
    EXPECT_EQ(Scene::entry()->text(), "mine");
}

TEST(PhoneScreen, ANewFormReplacesTheLinkAndTheOldOnesMessagesAreDropped) {
    Scene scene;
    scene.open_keyboard(QStringLiteral(""), QStringLiteral("Name"));
    scene.hand_keyboard_to_phone();
    ASSERT_TRUE(scene.link_shown());
    const QString first = Scene::phone()->address();
    const QString first_picture = Scene::phone()->qr_code().toString();
    scene.hand_keyboard_to_phone();
    ASSERT_TRUE(scene.link_shown(first));
    EXPECT_NE(Scene::phone()->qr_code().toString(), first_picture);

    // The first link either no longer answers or is no longer heard.
    const int count = Scene::phone()->submit_count();
    Scene::post(first, "/form", R"({"keyboard":"old"})");
    settle(std::chrono::milliseconds(200));
    EXPECT_EQ(Scene::phone()->submit_count(), count);
    EXPECT_EQ(Scene::entry()->text(), "");
    EXPECT_FALSE(Scene::phone()->hasValue(QStringLiteral("keyboard")));
    ASSERT_TRUE(scene.deliver("/form", R"({"keyboard":"new"})"));
    EXPECT_EQ(Scene::entry()->text(), "new");
}

TEST(PhoneScreen, AFormsValuesAreKeptForItAndSendToTvClosesOnlyThePanel) {
    Scene scene;
    scene.open_keyboard(QStringLiteral("typed here"), QStringLiteral("Search"));
    QVariantMap email{{"id", "sync-email"}, {"label", "Email"}, {"value", "a@b.c"}, {"secret", false}};
    QVariantMap password{{"id", "sync-password"}, {"label", "Password"}, {"value", "hunter2"}, {"secret", true}};
    scene.open_form(QStringLiteral("Add-on sync"), {email, password});
    ASSERT_TRUE(scene.link_shown());
    EXPECT_EQ(scene.screen<PhoneScreen>().entry_owner(), std::nullopt);

    // The fields take the values as the count changes (as SettingsTextField does).
    QString email_taken;
    QString password_taken;
    const QMetaObject::Connection taking = QObject::connect(Scene::phone(), &PhoneInput::submitCountChanged, [&] {
        email_taken = Scene::phone()->valueOf(QStringLiteral("sync-email"));
        password_taken = Scene::phone()->valueOf(QStringLiteral("sync-password"));
    });
    const QString address = Scene::phone()->address();
    ASSERT_TRUE(scene.deliver("/form-submit", R"({"sync-email":"me@x.y","sync-password":"s3cret"})"));
    QObject::disconnect(taking);
    EXPECT_EQ(email_taken, "me@x.y");
    EXPECT_EQ(password_taken, "s3cret");
    EXPECT_FALSE(Scene::phone()->shown());
    // Closed: every value is gone.
    for (const char* id : {"sync-email", "sync-password"}) {
        EXPECT_FALSE(Scene::phone()->hasValue(QString::fromLatin1(id))) << id;
        EXPECT_EQ(Scene::phone()->valueOf(QString::fromLatin1(id)), "") << id;
    }
    EXPECT_TRUE(Scene::entry()->open()) << "the keyboard was on another field";
    EXPECT_EQ(Scene::entry()->text(), "typed here");
    // The closed link refuses anything more.
    EXPECT_EQ(Scene::post(address, "/form", R"({"keyboard":"x"})"), 410);
}

TEST(PhoneScreen, AnUnknownFieldIsRefused) {
    Scene scene;
    QVariantMap email{{"id", "sync-email"}, {"label", "Email"}, {"value", "a@b.c"}, {"secret", false}};
    scene.open_form(QStringLiteral("Add-on sync"), {email});
    ASSERT_TRUE(scene.link_shown());
    EXPECT_EQ(scene.post("/form", R"({"keyboard":"x"})"), 400);
    settle(std::chrono::milliseconds(100));
    EXPECT_EQ(Scene::phone()->submit_count(), 0);
}

// A password typed on the phone is handed to its field once, then forgotten: it is not there
// for anyone to read after, while the panel is still up (nor after Save, Send to TV or leaving
// Settings, which come later still).
TEST(PhoneScreen, ASecretIsHandedOverOnceAndForgotten) {
    Scene scene;
    QVariantMap user{{"id", "trakt/username"}, {"label", "Username"}, {"value", ""}, {"secret", false}};
    QVariantMap password{{"id", "trakt/password"}, {"label", "Password"}, {"value", ""}, {"secret", true}};
    scene.open_form(QStringLiteral("Trakt"), {user, password});
    ASSERT_TRUE(scene.link_shown());
    QStringList taken;
    const QMetaObject::Connection taking = QObject::connect(Scene::phone(), &PhoneInput::submitCountChanged, [&] {
        taken.push_back(Scene::phone()->valueOf(QStringLiteral("trakt/password")));
    });
    ASSERT_TRUE(scene.deliver("/form", R"({"trakt/username":"me","trakt/password":"hunter2"})"));
    EXPECT_EQ(taken, QStringList{QStringLiteral("hunter2")}) << "handed over as the count changed";
    EXPECT_FALSE(Scene::phone()->hasValue(QStringLiteral("trakt/password")));
    EXPECT_EQ(Scene::phone()->valueOf(QStringLiteral("trakt/password")), "");
    EXPECT_EQ(Scene::phone()->valueOf(QStringLiteral("trakt/username")), "me") << "a plain value stays while the panel is up";
    EXPECT_TRUE(Scene::phone()->shown());
    // The page resends it with the next change: handed over once more, forgotten again.
    ASSERT_TRUE(scene.deliver("/form", R"({"trakt/username":"me2","trakt/password":"hunter2"})"));
    EXPECT_EQ(Scene::phone()->valueOf(QStringLiteral("trakt/password")), "");
    EXPECT_EQ(taken.size(), 2);
    QObject::disconnect(taking);
    emit Scene::phone()->closePhone();
    EXPECT_FALSE(Scene::phone()->hasValue(QStringLiteral("trakt/username")));
}

// The phone page pings every 5 s while it stays open: the link still ends 15 s after the panel
// closed, and nothing posted meanwhile is applied. On a clock the test moves.
TEST(PhoneScreen, AClosedLinkEndsOnTimeAndAppliesNothing) {
    struct Clock {
        const std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
        std::atomic<std::int64_t> offset_ms{0};
    };
    auto clock = std::make_shared<Clock>();
    Scene scene("127.0.0.1", [clock] { return clock->base + std::chrono::milliseconds(clock->offset_ms.load()); });
    QVariantMap email{{"id", "sync-email"}, {"label", "Email"}, {"value", ""}, {"secret", false}};
    QVariantMap password{{"id", "sync-password"}, {"label", "Password"}, {"value", ""}, {"secret", true}};
    scene.open_form(QStringLiteral("Settings"), {email, password});
    ASSERT_TRUE(scene.link_shown());
    const QString address = Scene::phone()->address();
    ASSERT_TRUE(scene.deliver("/form", R"({"sync-email":"first"})"));
    EXPECT_EQ(Scene::phone()->submit_count(), 1);

    emit Scene::phone()->closePhone();
    EXPECT_EQ(Scene::phone()->address(), "") << "the token's address goes at the closing";
    EXPECT_FALSE(Scene::phone()->hasValue(QStringLiteral("sync-email")));
    const PhoneLinkHandle* link = scene.screen<PhoneScreen>().link();
    ASSERT_NE(link, nullptr);
    for (int n = 0; n < 3; ++n) {
        clock->offset_ms.fetch_add(5000);
        EXPECT_EQ(Scene::post(address, "/ping", ""), 410);
        EXPECT_EQ(Scene::post(address, "/form-submit", R"({"sync-email":"late"})"), 410);
    }
    settle(std::chrono::milliseconds(200));
    EXPECT_TRUE(link->running()) << "15 s since the closing, not yet more";
    clock->offset_ms.fetch_add(50000); // 65 s since the closing
    EXPECT_TRUE(process_until([&] { return !link->running(); }));
    EXPECT_EQ(Scene::post(address, "/form-submit", R"({"sync-email":"late"})"), -1);
    EXPECT_EQ(Scene::phone()->submit_count(), 1);
    EXPECT_EQ(Scene::phone()->valueOf(QStringLiteral("sync-email")), "");
}

// What the phone sends is outside text: no control character or bidirectional control reaches
// the TV's field.
TEST(PhoneScreen, ControlCharactersFromThePhoneNeverReachTheKeyboard) {
    Scene scene;
    scene.open_keyboard(QStringLiteral(""), QStringLiteral("Name"));
    scene.hand_keyboard_to_phone();
    ASSERT_TRUE(scene.link_shown());
    ASSERT_TRUE(scene.deliver("/form", R"({"keyboard":"a\u0000b\u001b[2Jc\r\nd\u202eexe.gnp\u2066e"})"));
    EXPECT_EQ(Scene::entry()->text(), "ab[2Jcdexe.gnpe");
    EXPECT_EQ(Scene::phone()->valueOf(QStringLiteral("keyboard")), "ab[2Jcdexe.gnpe");
}

TEST(PhoneScreen, ThePanelsQrCodeReadsBackAsTheAddress) {
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    Scene scene;
    scene.open_form(QStringLiteral("Type"), {QVariantMap{{"id", "keyboard"}, {"label", "Text"}, {"value", ""}, {"secret", false}}});
    ASSERT_TRUE(scene.link_shown());
    QQuickItem* image = scene.panel_part("qrImage");
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(process_until([&] { return image->property("status").toInt() == 1; })) << "the picture loads";
    const auto full = qr_code_image(Scene::phone()->address().toStdString(), 6);
    ASSERT_TRUE(full);
    EXPECT_EQ(image->property("sourceSize").toSize().width(), full->side) << "the whole picture at 6 px per module";

    // As the window draws it: 220 px, unsmoothed, in its white box.
    settle(std::chrono::milliseconds(100));
    const QImage window = scene.root()->grabWindow();
    ASSERT_FALSE(window.isNull());
    QQuickItem* box = scene.panel_part("qrBox");
    const QPointF at = box->mapToScene(QPointF(0, 0));
    const qreal ratio = window.devicePixelRatio();
    const QImage drawn = window.copy(QRect(QPoint(int(at.x() * ratio), int(at.y() * ratio)), QSize(int(236 * ratio), int(236 * ratio))));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(drawn.save(file));
    // Started with posix_spawn, as every program a test starts: QProcess starts its child with a
    // clone that shares the test's memory, which ThreadSanitizer takes for a fork of the test
    // itself, so that the test's next thread would end the program.
    const std::vector<std::string> decode{zbarimg.toStdString(), "--quiet", "--raw", file.toStdString()};
    const auto decoded = run_process(decode);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->exit_code, 0);
    EXPECT_EQ(QString::fromStdString(decoded->out).trimmed(), Scene::phone()->address());
}

TEST(PhoneScreen, ALinkThatCannotStartShowsWhyAndNoPanel) {
    // An address of no interface here: listening on it fails (nothing is sent anywhere).
    Scene scene("192.0.2.1");
    scene.open_form(QStringLiteral("Type"), {QVariantMap{{"id", "keyboard"}, {"label", "Text"}, {"value", ""}, {"secret", false}}});
    ASSERT_TRUE(process_until([&] { return !scene.text("noticeText").isEmpty(); }));
    EXPECT_TRUE(scene.text("noticeText").startsWith(QStringLiteral("The phone link couldn't start: "))) << scene.text("noticeText").toStdString();
    EXPECT_FALSE(Scene::phone()->shown());
    EXPECT_EQ(scene.screen<PhoneScreen>().link(), nullptr);
}

} // namespace
} // namespace nortavine::desktop::phone_scenarios
