// The phone page in a real browser: headless Chromium at a phone's size, driven through
// chromedriver's WebDriver protocol (plain JSON over HTTP on 127.0.0.1), fills the form that the
// offscreen root window's on-screen keyboard handed to the phone. What is typed reaches the
// keyboard's text, "Send to TV" confirms it and closes the panel, a label is shown as the text it
// is, and a secret field starts empty. Skipped, with the reason, where Chromium or chromedriver
// is not installed (scripts/deps --tests installs both).
#include "app/controller.hpp"
#include "frame/globals.hpp"
#include "screens/phone/phone_screen.hpp"
#include "testing/qt_scene.hpp"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop::phone_browser {
namespace {

using nlohmann::json;
using scene_support::process_until;
using scene_support::settle;

constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

extern "C" char** environ;

// A program running beside the test, in a process group of its own (so that stopping it stops the
// browser it started too), its output discarded. Started with posix_spawn, as every program a
// test starts: QProcess starts its child with a clone that shares the test's memory, which
// ThreadSanitizer takes for a fork of the test itself, so that the test's next thread would end
// the program.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (::posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // Asks the group to end, then ends it after five seconds; the child is always reaped.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// chromedriver on a free port of 127.0.0.1, and one browser session through it.
class Browser {
public:
    Browser(const QString& driver, const QString& chromium) {
        port_ = free_port();
        if (!profile_.isValid() || port_ == 0) return;
        driver_.emplace(std::vector<std::string>{driver.toStdString(), "--port=" + std::to_string(port_),
                                                 "--allowed-ips=127.0.0.1"});
        if (!driver_->started()) return;
        client_.emplace("127.0.0.1", port_);
        client_->set_connection_timeout(2);
        client_->set_read_timeout(60);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool ready = false;
        while (!ready && std::chrono::steady_clock::now() < deadline) {
            const auto status = client_->Get("/status");
            ready = status && status->status == 200 && json::parse(status->body, nullptr, false).value("/value/ready"_json_pointer, false);
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ready) return;
        // A phone's screen: 390 x 844 CSS pixels at three device pixels each.
        json options{{"binary", chromium.toStdString()},
                     {"args", {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                               "--no-first-run", "--user-data-dir=" + profile_.path().toStdString()}},
                     {"mobileEmulation", {{"deviceMetrics", {{"width", 390}, {"height", 844}, {"pixelRatio", 3.0}}}}}};
        json capabilities{{"capabilities", {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", options}}}}}};
        const json answer = call("POST", "/session", capabilities);
        session_ = answer.value("/value/sessionId"_json_pointer, std::string{});
        if (session_.empty()) error_ = answer.dump();
    }
    ~Browser() {
        if (!session_.empty()) call("DELETE", "/session/" + session_, json());
        if (driver_) driver_->stop();
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    bool ready() const { return !session_.empty(); }
    std::string why_not() const { return error_.empty() ? "chromedriver did not start" : error_; }

    json call(const std::string& method, const std::string& path, const json& body) {
        if (!client_) return json();
        const std::string text = body.is_null() ? std::string("{}") : body.dump();
        httplib::Result answer = method == "GET" ? client_->Get(path)
                                 : method == "DELETE" ? client_->Delete(path)
                                                      : client_->Post(path, text, "application/json");
        if (!answer) return json();
        return json::parse(answer->body, nullptr, false);
    }
    json session(const std::string& method, const std::string& path, const json& body = json()) {
        return call(method, "/session/" + session_ + path, body);
    }

    void open(const std::string& address) { session("POST", "/url", json{{"url", address}}); }
    // The first element for a CSS selector, or "" when there is none.
    std::string find(const std::string& css) {
        const json answer = session("POST", "/element", json{{"using", "css selector"}, {"value", css}});
        return answer.contains("value") && answer["value"].is_object() ? answer["value"].value(kElementKey, std::string{}) : std::string{};
    }
    std::size_t count(const std::string& css) {
        const json answer = session("POST", "/elements", json{{"using", "css selector"}, {"value", css}});
        return answer.contains("value") && answer["value"].is_array() ? answer["value"].size() : 0;
    }
    void type(const std::string& element, const std::string& text) {
        session("POST", "/element/" + element + "/value", json{{"text", text}});
    }
    void clear(const std::string& element) { session("POST", "/element/" + element + "/clear", json::object()); }
    void click(const std::string& element) { session("POST", "/element/" + element + "/click", json::object()); }
    std::string text_of(const std::string& element) { return string_value(session("GET", "/element/" + element + "/text")); }
    std::string property(const std::string& element, const std::string& name) {
        return string_value(session("GET", "/element/" + element + "/property/" + name));
    }
    std::string attribute(const std::string& element, const std::string& name) {
        return string_value(session("GET", "/element/" + element + "/attribute/" + name));
    }
    // Runs a script in the page and answers its result.
    json script(const std::string& body) { return session("POST", "/execute/sync", json{{"script", body}, {"args", json::array()}})["value"]; }

private:
    static std::string string_value(const json& answer) {
        return answer.contains("value") && answer["value"].is_string() ? answer["value"].get<std::string>() : std::string{};
    }
    // A port of 127.0.0.1 that was free a moment ago.
    static quint16 free_port() {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        if (probe < 0) return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        quint16 port = 0;
        if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(probe);
        return port;
    }

    QTemporaryDir profile_;
    std::optional<Child> driver_;
    quint16 port_ = 0;
    std::optional<httplib::Client> client_;
    std::string session_;
    std::string error_;
};

class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-phone-browser-") {
        if (TextEntry::instance()->open()) TextEntry::instance()->closeTextEntry(false);
        PhoneInput::instance()->set_shown(false);
        PhoneInput::instance()->set_submit_count(0);
        static const std::vector<CompositionEntry> none;
        start(none, LinkedModules{});
        PhoneLinkOptions options;
        options.bind_address = "127.0.0.1";
        screen<PhoneScreen>().set_link_options(options);
    }
    // The on-screen keyboard opened for Search, and its one field put on the phone panel.
    void open_search_on_the_phone() {
        TextEntry* entry = TextEntry::instance();
        PhoneInput* phone = PhoneInput::instance();
        entry->openTextEntry(QString(), QStringLiteral("Search"), false);
        const QVariantMap field{{"id", "keyboard"}, {"label", entry->label()}, {"value", QString()}, {"secret", false}};
        emit phone->openPhoneForm(QStringLiteral("Search"), {field});
        ASSERT_TRUE(process_until([&] { return phone->shown(); })) << text("noticeText").toStdString();
    }
};

// The page's status line.
std::string page_status(Browser& browser) {
    const json text = browser.script("const s = document.getElementById('s'); return s ? s.textContent : '';");
    return text.is_string() ? text.get<std::string>() : std::string();
}

// Whether every input and button of the page's form is disabled.
bool page_form_disabled(Browser& browser) {
    const json all = browser.script(
        "const c = Array.from(document.querySelectorAll('#f input, #f textarea, #f button'));"
        "return c.length > 0 && c.every(e => e.disabled);");
    return all.is_boolean() && all.get<bool>();
}

struct Tools {
    QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    bool present() const { return !driver.isEmpty() && !chromium.isEmpty(); }
};

TEST(PhonePageInABrowser, TypingReachesTheKeyboardAndSendToTvConfirmsAndCloses) {
    const Tools tools;
    if (!tools.present()) GTEST_SKIP() << "Chromium and chromedriver are not installed (Debian: chromium chromium-driver)";
    Scene scene;
    TextEntry* entry = TextEntry::instance();
    PhoneInput* phone = PhoneInput::instance();
    entry->openTextEntry(QStringLiteral("ab"), QStringLiteral("<b>x</b>"), false);
    const QVariantMap field{{"id", "keyboard"}, {"label", entry->label()}, {"value", entry->text()}, {"secret", false}};
    const QVariantMap secret{{"id", "pin"}, {"label", "PIN"}, {"value", "1234"}, {"secret", true}};
    emit phone->openPhoneForm(QStringLiteral("Search"), {field, secret});
    ASSERT_TRUE(process_until([&] { return phone->shown(); })) << scene.text("noticeText").toStdString();

    Browser browser(tools.driver, tools.chromium);
    ASSERT_TRUE(browser.ready()) << browser.why_not();
    browser.open(phone->address().toStdString());
    const json size = browser.script("return [window.innerWidth, window.innerHeight];");
    ASSERT_TRUE(size.is_array() && size.size() == 2) << size.dump();
    EXPECT_EQ(size[0].get<int>(), 390) << "a phone-sized page";

    // The label is the text it is, with no markup made of it.
    EXPECT_EQ(browser.count("label b"), 0U);
    const json labels = browser.script("return Array.from(document.querySelectorAll('label')).map(l => l.textContent.trim());");
    ASSERT_TRUE(labels.is_array()) << labels.dump();
    bool label_shown = false;
    for (const auto& label : labels) label_shown = label_shown || label.get<std::string>().find("<b>x</b>") != std::string::npos;
    EXPECT_TRUE(label_shown) << labels.dump();

    // The secret field is a password input that starts empty: its value never left the TV.
    const std::string pin = browser.find("input[name='pin']");
    ASSERT_FALSE(pin.empty());
    EXPECT_EQ(browser.attribute(pin, "type"), "password");
    EXPECT_EQ(browser.property(pin, "value"), "");

    const std::string input = browser.find("input[name='keyboard']");
    ASSERT_FALSE(input.empty());
    EXPECT_EQ(browser.property(input, "value"), "ab") << "prefilled with the TV's text";
    browser.clear(input);
    browser.type(input, "abc from the phone");
    ASSERT_TRUE(process_until([&] { return entry->text() == "abc from the phone"; }, std::chrono::seconds(15)))
        << entry->text().toStdString();
    EXPECT_TRUE(entry->open());
    EXPECT_GE(phone->submit_count(), 1);
    EXPECT_EQ(phone->status(), "Received from your phone.");

    const json buttons = browser.script(
        "const b = Array.from(document.querySelectorAll('button, input[type=submit]'))"
        ".find(e => (e.textContent || e.value || '').trim() === 'Send to TV'); if (b) b.click(); return !!b;");
    ASSERT_TRUE(buttons.is_boolean() && buttons.get<bool>()) << "a \"Send to TV\" button";
    ASSERT_TRUE(process_until([&] { return !entry->open(); }, std::chrono::seconds(15)));
    EXPECT_TRUE(entry->accepted());
    EXPECT_EQ(entry->text(), "abc from the phone");
    EXPECT_FALSE(phone->shown());
    // The page is done: the keyboard took the text, and its form takes nothing more.
    ASSERT_TRUE(process_until([&] { return page_status(browser) == "Sent. It's entered on the TV."; },
                              std::chrono::seconds(15)))
        << page_status(browser);
    EXPECT_TRUE(page_form_disabled(browser));
}

// Once the panel has closed on the TV, the page says so, its form is disabled, and nothing it
// sends or claims makes it look as if the TV still changed: whether the phone types meanwhile
// (its send is answered "Gone") or is left alone (its next ping is).
TEST(PhonePageInABrowser, AfterThePanelClosesOnTheTvThePageSaysSo) {
    const Tools tools;
    if (!tools.present()) GTEST_SKIP() << "Chromium and chromedriver are not installed (Debian: chromium chromium-driver)";
    const std::string closed(kPhonePageClosedText);
    for (const bool typing_after : {true, false}) {
        SCOPED_TRACE(typing_after ? "typing after the closing" : "left alone after the closing");
        Scene scene;
        TextEntry* entry = TextEntry::instance();
        PhoneInput* phone = PhoneInput::instance();
        ASSERT_NO_FATAL_FAILURE(scene.open_search_on_the_phone());

        Browser browser(tools.driver, tools.chromium);
        ASSERT_TRUE(browser.ready()) << browser.why_not();
        browser.open(phone->address().toStdString());
        const std::string input = browser.find("input[name='keyboard']");
        ASSERT_FALSE(input.empty());
        browser.type(input, "dune");
        ASSERT_TRUE(process_until([&] { return entry->text() == "dune"; }, std::chrono::seconds(15)));
        ASSERT_TRUE(process_until([&] { return page_status(browser) == "Updated on the TV."; }, std::chrono::seconds(5)));

        emit phone->closePhone();
        ASSERT_FALSE(phone->shown());
        if (typing_after) {
            // As the phone's keyboard types: the value changes and the input event fires.
            browser.script("const i = document.querySelector(\"input[name='keyboard']\");"
                           "if (!i.disabled) { i.value += ' 2'; i.dispatchEvent(new Event('input', {bubbles: true})); }"
                           "return true;");
        }
        // A ping comes every 5 s.
        EXPECT_TRUE(process_until([&] { return page_status(browser) == closed; }, std::chrono::seconds(8)))
            << page_status(browser);
        EXPECT_TRUE(page_form_disabled(browser));
        settle(std::chrono::milliseconds(300));
        EXPECT_EQ(page_status(browser), closed) << "nothing claims an update after";
        EXPECT_EQ(entry->text(), "dune") << "the TV's text is left alone";
    }
}

// Two phones scan the code: once the second types, the first phone's page says another phone took
// over and takes no more typing, whether it types meanwhile (its send is refused) or is left alone
// (its next ping is), and the TV keeps the second phone's text. A phone that opens an old or cut
// address is told to scan the TV's code again.
TEST(PhonePageInABrowser, ThePhoneTakenOverFromIsTold) {
    const Tools tools;
    if (!tools.present()) GTEST_SKIP() << "Chromium and chromedriver are not installed (Debian: chromium chromium-driver)";
    const std::string taken(kPhonePageTakenOverText);
    for (const bool typing_after : {true, false}) {
        SCOPED_TRACE(typing_after ? "the first phone types after" : "the first phone is left alone");
        Scene scene;
        TextEntry* entry = TextEntry::instance();
        PhoneInput* phone = PhoneInput::instance();
        ASSERT_NO_FATAL_FAILURE(scene.open_search_on_the_phone());

        Browser first(tools.driver, tools.chromium);
        ASSERT_TRUE(first.ready()) << first.why_not();
        Browser second(tools.driver, tools.chromium);
        ASSERT_TRUE(second.ready()) << second.why_not();
        first.open(phone->address().toStdString());
        second.open(phone->address().toStdString());
        const std::string first_input = first.find("input[name='keyboard']");
        const std::string second_input = second.find("input[name='keyboard']");
        ASSERT_FALSE(first_input.empty());
        ASSERT_FALSE(second_input.empty());
        first.type(first_input, "harbour");
        ASSERT_TRUE(process_until([&] { return entry->text() == "harbour"; }, std::chrono::seconds(15)));
        second.type(second_input, "maple");
        ASSERT_TRUE(process_until([&] { return entry->text() == "maple"; }, std::chrono::seconds(15)));
        ASSERT_TRUE(process_until([&] { return page_status(second) == "Updated on the TV."; }, std::chrono::seconds(5)));

        if (typing_after) {
            first.script("const i = document.querySelector(\"input[name='keyboard']\");"
                         "if (!i.disabled) { i.value += ' lights'; i.dispatchEvent(new Event('input', {bubbles: true})); }"
                         "return true;");
        }
        // A ping comes every 5 s.
        EXPECT_TRUE(process_until([&] { return page_status(first) == taken; }, std::chrono::seconds(8)))
            << page_status(first);
        EXPECT_TRUE(page_form_disabled(first));
        EXPECT_EQ(entry->text(), "maple") << "the second phone's text stays";
        EXPECT_FALSE(page_form_disabled(second));
        EXPECT_TRUE(entry->open());
    }

    // An address whose token is not the link's (an old code, or one cut short).
    Scene scene;
    PhoneInput* phone = PhoneInput::instance();
    const QVariantMap field{{"id", "sync-email"}, {"label", "Email"}, {"value", QString()}, {"secret", false}};
    emit phone->openPhoneForm(QStringLiteral("Add-on sync"), {field});
    ASSERT_TRUE(process_until([&] { return phone->shown(); })) << scene.text("noticeText").toStdString();
    Browser browser(tools.driver, tools.chromium);
    ASSERT_TRUE(browser.ready()) << browser.why_not();
    const std::string address = phone->address().toStdString();
    browser.open(address.substr(0, address.size() - 1));
    const json text = browser.script("return document.body ? document.body.innerText : '';");
    ASSERT_TRUE(text.is_string()) << text.dump();
    EXPECT_NE(text.get<std::string>().find(std::string(kPhoneWrongLinkText)), std::string::npos) << text.dump();
    EXPECT_EQ(browser.count("input"), 0U);
}

// A link that has stopped altogether (a newer form took over, or the app ended) answers nothing:
// what the phone types then brings a sentence saying the TV cannot be reached, not the browser's
// own error, and no claim of an update.
TEST(PhonePageInABrowser, WhenTheLinkHasStoppedThePageSaysTheTvCannotBeReached) {
    const Tools tools;
    if (!tools.present()) GTEST_SKIP() << "Chromium and chromedriver are not installed (Debian: chromium chromium-driver)";
    Scene scene;
    // The browser starts first: a child started later would inherit the link's listener and keep
    // its port open after the link has stopped (the app's own children inherit nothing).
    Browser browser(tools.driver, tools.chromium);
    ASSERT_TRUE(browser.ready()) << browser.why_not();
    PhoneInput* phone = PhoneInput::instance();
    const QVariantMap field{{"id", "sync-email"}, {"label", "Email"}, {"value", QString()}, {"secret", false}};
    emit phone->openPhoneForm(QStringLiteral("Add-on sync"), {field});
    ASSERT_TRUE(process_until([&] { return phone->shown(); })) << scene.text("noticeText").toStdString();

    browser.open(phone->address().toStdString());
    const std::string input = browser.find("input[name='sync-email']");
    ASSERT_FALSE(input.empty());
    browser.type(input, "me@home");
    ASSERT_TRUE(process_until([&] { return page_status(browser) == "Updated on the TV."; }, std::chrono::seconds(10)));

    const PhoneLinkHandle* link = scene.screen<PhoneScreen>().link();
    ASSERT_NE(link, nullptr);
    link->stop();
    ASSERT_TRUE(process_until([&] { return !link->running(); }));
    browser.type(input, ".net");
    EXPECT_TRUE(process_until([&] { return page_status(browser) == std::string(kPhonePageLostText); },
                              std::chrono::seconds(10)))
        << page_status(browser);
    EXPECT_FALSE(page_form_disabled(browser)) << "a phone back on the Wi-Fi may still send";
}

} // namespace
} // namespace nortavine::desktop::phone_browser
