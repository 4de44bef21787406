// Not a check: photographs the phone panel over the on-screen keyboard in a real window, at the
// smallest window and at 1920 x 1080, before and after the phone has sent something, into the
// folder NORTAVINE_LOOK_DIR names (photograph-phone runs it on a virtual X server). Skipped
// without that folder.
#include "app/controller.hpp"
#include "frame/globals.hpp"
#include "screens/phone/phone_screen.hpp"
#include "testing/qt_scene.hpp"

#include <QDir>
#include <QImage>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

namespace nortavine::desktop::phone_look {
namespace {

using scene_support::process_until;
using scene_support::settle;

// Both window sizes share one scene, so whatever the first round leaves behind is still there in
// the second.
class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-phone-look-") {
        static const std::vector<CompositionEntry> none;
        start(none, LinkedModules{});
        PhoneLinkOptions options;
        // Loopback matches the address the test's own HTTP client posts to.
        options.bind_address = "127.0.0.1";
        screen<PhoneScreen>().set_link_options(options);
    }
};

// A failed assertion here returns from this function only: the test is marked failed, but the
// caller carries on with the next picture. The folder must already exist, as saving doesn't create
// it.
void photograph(QQuickWindow* window, const QString& folder, const QString& name) {
    settle(std::chrono::milliseconds(600));
    const QImage picture = window->grabWindow();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

TEST(PhonePanelLook, Photograph) {
    const QString folder = qEnvironmentVariable("NORTAVINE_LOOK_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "only for photograph-phone (NORTAVINE_LOOK_DIR names the folder)";
    // A real window on the display the environment names.
    scene_support::qt_app({"phone_look", false, scene_support::QtAppSetup::Renderer::Default});
    Scene scene;
    for (const QSize size : {QSize(860, 560), QSize(1920, 1080)}) {
        // The width alone tells the rounds apart, as in phone-keyboard-860.png and
        // phone-keyboard-1920.png, so two sizes of equal width would overwrite each other's
        // pictures.
        const QString tag = QString::number(size.width());
        QQuickWindow* window = scene.root();
        window->setPosition(0, 0);
        window->resize(size);
        window->show();
        window->requestActivate();
        ASSERT_TRUE(process_until([&] { return window->isExposed() && window->width() == size.width(); }));

        TextEntry* entry = TextEntry::instance();
        PhoneInput* phone = PhoneInput::instance();
        // The entry is a shared instance, and one left open would carry into this round.
        if (entry->open()) entry->closeTextEntry(false);
        entry->openTextEntry(QStringLiteral("the long nig"), QStringLiteral("Search"), false);
        scene.focus()->setProperty("keyboardActive", true);
        const QVariantMap field{{"id", "keyboard"}, {"label", "Search"}, {"value", entry->text()}, {"secret", false}};
        emit phone->openPhoneForm(QStringLiteral("Search"), {field});
        const QString before = phone->address();
        ASSERT_TRUE(process_until([&] { return phone->shown() && phone->address() != before; }));
        photograph(window, folder, QStringLiteral("phone-keyboard-") + tag);

        // The address supplies both port and token: one with port 4000 and query t=abc leads to a
        // post to /form?t=abc on port 4000.
        const QUrl url(phone->address());
        httplib::Client client("127.0.0.1", url.port());
        const std::string token = QUrlQuery(url).queryItemValue(QStringLiteral("t")).toStdString();
        // Read before posting, because the wait below looks for growth: from 1, it ends at 2 or
        // more.
        const int count = phone->submit_count();
        // The JSON key is the field's id. The result is true for any HTTP answer, even a refusal,
        // so it's the count that shows the text arrived.
        ASSERT_TRUE(client.Post("/form?t=" + token, R"({"keyboard":"the long night"})", "application/json"));
        ASSERT_TRUE(process_until([&] { return phone->submit_count() > count; }));
        photograph(window, folder, QStringLiteral("phone-received-") + tag);
        emit phone->closePhone();
        photograph(window, folder, QStringLiteral("phone-closed-") + tag);
    }
}

} // namespace
} // namespace nortavine::desktop::phone_look
