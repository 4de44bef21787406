// The masked text inputs (a secret settings field, the account menu's password form) as
// accessibility sees them: what is typed into them stays off every accessible interface.
#include "testing/qt_scene.hpp"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace nortavine::desktop {
namespace {

const QString kSecret = QStringLiteral("hunter2-Secret");

// The texts an accessible interface gives of `object`: its name, value and description, and the
// whole of its text interface when it has one.
QStringList accessible_texts(QObject* object) {
    QStringList texts;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (face == nullptr) return texts;
    texts << face->text(QAccessible::Name) << face->text(QAccessible::Value) << face->text(QAccessible::Description);
    if (QAccessibleTextInterface* text = face->textInterface()) {
        texts << text->text(0, text->characterCount()) << text->text(0, 1000);
        int start = 0, end = 0;
        texts << text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    }
    return texts;
}

TEST(MaskedFieldAccessibility, TypedSecretsStayOffEveryAccessibleInterface) {
    scene_support::scene_app();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Nortavine
Item {
    width: 800; height: 600
    SettingsTextField { objectName: "secretField"; label: "Password"; secret: true }
    SettingsTextField { objectName: "plainField"; y: 60; label: "Name" }
    MenuTextForm { objectName: "menuForm"; y: 120; width: 400; masked: true }
}
)",
                      QUrl(QStringLiteral("qrc:/masked_field_accessibility_test.qml")));
    std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto* root = qobject_cast<QQuickItem*>(made.get());
    QQuickWindow window;
    window.resize(800, 600);
    root->setParentItem(window.contentItem());
    window.show();

    auto input_of = [root](const char* name) -> QQuickItem* {
        auto* holder = root->findChild<QQuickItem*>(QString::fromLatin1(name));
        return holder ? holder->findChild<QQuickItem*>(QStringLiteral("input")) : nullptr;
    };
    for (const char* name : {"secretField", "menuForm"}) {
        QQuickItem* input = input_of(name);
        ASSERT_NE(input, nullptr) << name;
        ASSERT_TRUE(input->setProperty("text", kSecret)) << name;
        ASSERT_EQ(input->property("text").toString(), kSecret) << name;
        for (const QString& text : accessible_texts(input))
            EXPECT_FALSE(text.contains(QStringLiteral("hunter2"))) << name << ": " << text.toStdString();
        // The field still tells what it is for, and that it is a password.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(input);
        ASSERT_NE(face, nullptr) << name;
        EXPECT_TRUE(face->state().passwordEdit) << name;
    }
    // A plain field keeps its text readable.
    QQuickItem* plain = input_of("plainField");
    ASSERT_NE(plain, nullptr);
    plain->setProperty("text", QStringLiteral("Ada"));
    EXPECT_TRUE(accessible_texts(plain).contains(QStringLiteral("Ada")));
}

} // namespace
} // namespace nortavine::desktop
