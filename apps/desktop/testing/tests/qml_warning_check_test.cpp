// The GoogleTest programs' QML warning check (tests/support/qml_warnings.hpp): each QML warning
// fails the running test, naming the message; an allowed one and a warning from C++ do not.
#include "qml_warnings.hpp"
#include "testing/qt_scene.hpp"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace nortavine::desktop {
namespace {

// Makes an object of this QML text, runs its start and lets it go.
void create_qml(const char* text) {
    scene_support::scene_app();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(text, QUrl(QStringLiteral("qrc:/qml_warning_check/Check.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
}

constexpr const char* kReadsNull = "import QtQml\nQtObject { property var source: null; property int size: source.size }";

TEST(QmlWarningCheck, EachQmlWarningFailsTheTestNamingIt) {
    struct Case {
        const char* qml;
        const char* named; // in the failure
    };
    const Case cases[] = {
        {kReadsNull, "TypeError: Cannot read property 'size' of null"},
        {"import QtQml\nQtObject { property int size: missing.size }", "ReferenceError: missing is not defined"},
        {"import QtQuick\nItem { width: height; height: width + 1 }", "Binding loop detected"},
        {"import QtQml\nQtObject { property var nothing: undefined; property int size: nothing }", "Unable to assign [undefined] to int"},
        {"import QtQml\nQtObject { Component.onCompleted: console.warn('a warning from QML') }", "a warning from QML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qml);
        EXPECT_NONFATAL_FAILURE(create_qml(c.qml), c.named);
    }
}

TEST(QmlWarningCheck, AnAllowedWarningAndOneFromCppPass) {
    testing_support::allow_qml_warning(QStringLiteral("Cannot read property 'size' of null"));
    create_qml(kReadsNull);
    qWarning("a warning from C++");
}

} // namespace
} // namespace nortavine::desktop
