// The QML warning check of a GoogleTest program: a message handler, installed before main, that
// prints every message as before and turns each QML warning into a failure of the running test
// (one outside any test fails the program when its tests have ended).
#include "qml_warnings.hpp"

#include <gtest/gtest.h>

#include <QMessageLogContext>
#include <QString>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::testing_support {

namespace {

struct Allowed {
    const ::testing::TestInfo* test; // the test it holds in
    QString text;
};

struct CheckState {
    std::mutex mutex;
    std::vector<Allowed> allowed;
    std::vector<std::string> outside_tests; // warnings while no test ran
    QtMessageHandler previous = nullptr;
};

CheckState& state() {
    static auto* const shared = new CheckState; // kept to the end: messages come until exit
    return *shared;
}

std::string describe(const QMessageLogContext& context, const QString& message) {
    std::string text = "QML warning: " + message.toStdString();
    if (context.file) text += " (" + std::string(context.file) + ":" + std::to_string(context.line) + ")";
    return text;
}

void check_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    auto& check = state();
    if (check.previous) check.previous(type, context, message);
    if (!is_qml_warning(type, context, message)) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    {
        std::lock_guard lock(check.mutex);
        for (const auto& allowed : check.allowed) {
            if (allowed.test == test && message.contains(allowed.text)) return;
        }
        if (!test) {
            check.outside_tests.push_back(describe(context, message));
            return;
        }
    }
    ADD_FAILURE() << describe(context, message);
}

class OutsideTestsReport final : public ::testing::Environment {
public:
    void TearDown() override {
        std::vector<std::string> seen;
        {
            std::lock_guard lock(state().mutex);
            seen = std::exchange(state().outside_tests, {});
        }
        for (const auto& warning : seen) ADD_FAILURE() << warning << " (outside any test)";
    }
};

[[maybe_unused]] const bool kCheckInstalled = [] {
    state().previous = qInstallMessageHandler(check_message);
    ::testing::AddGlobalTestEnvironment(new OutsideTestsReport);
    return true;
}();

} // namespace

void allow_qml_warning(const QString& text) {
    std::lock_guard lock(state().mutex);
    state().allowed.push_back({::testing::UnitTest::GetInstance()->current_test_info(), text});
}

} // namespace nortavine::testing_support
