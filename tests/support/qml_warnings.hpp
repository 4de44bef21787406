// No QML or JavaScript warning passes unnoticed in a test program that loads the app's QML: each
// one fails the test it happens in, naming the message, and is still printed.
//
// GoogleTest programs get the check by linking `nortavine_test_qml_warnings` (every desktop test
// program built on the QML module does); the Qt Quick test runner arms Qt Test's own
// fail-on-warning with each one, so `ignoreWarning` / `QTest::ignoreMessage` still allow one.
#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

namespace nortavine::testing_support {

// True for a warning (or worse) that QML or JavaScript wrote: from a .qml or .js source, in the
// "qml", "js" or "qt.qml.*" categories, or in one of the QML engine's own error forms (a type or
// reference error, a binding loop, a failed assignment, a component error).
bool is_qml_warning(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Allows, until the running test ends, the QML warnings that contain `text` (for a test that
// provokes one on purpose). GoogleTest programs only.
void allow_qml_warning(const QString& text);

} // namespace nortavine::testing_support
