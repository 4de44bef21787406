// Which log messages are QML warnings (shared by the GoogleTest check and the Qt Quick runner).
#include "qml_warnings.hpp"

#include <QLatin1StringView>
#include <QMessageLogContext>
#include <QString>

#include <array>

namespace nortavine::testing_support {

namespace {

bool from_qml_source(const char* file) {
    if (!file) return false;
    const QLatin1StringView path(file);
    return path.endsWith(QLatin1StringView(".qml")) || path.endsWith(QLatin1StringView(".js"))
           || path.endsWith(QLatin1StringView(".mjs"));
}

bool in_qml_category(const char* category) {
    if (!category) return false;
    const QLatin1StringView name(category);
    return name == QLatin1StringView("qml") || name == QLatin1StringView("js")
           || name.startsWith(QLatin1StringView("qt.qml"));
}

// What the engine writes without a source location (a component that failed before it had one).
bool in_engine_form(const QString& message) {
    static constexpr std::array forms{
        ".qml:", "TypeError:", "ReferenceError:", "SyntaxError:", "RangeError:", "Binding loop detected",
        "Unable to assign", "is not defined", "Cannot read property", "QQmlComponent:", "QQmlApplicationEngine failed",
    };
    for (const char* form : forms) {
        if (message.contains(QLatin1StringView(form))) return true;
    }
    return false;
}

} // namespace

bool is_qml_warning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg) return false;
    return from_qml_source(context.file) || in_qml_category(context.category) || in_engine_form(message);
}

} // namespace nortavine::testing_support
