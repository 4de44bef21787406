# The bug report: the dialog over the window and the report's way to the maker's website; which
# text is sent, its body, the answers' texts, what a finished send changes and the dialog's keys
# and widths (core), the controller's part and the BugReportRules singleton (Qt), and the dialog
# with its description field (QML).
list(APPEND desktop_core_sources screens/bug-report/core/bug_report.hpp screens/bug-report/core/bug_report.cpp)
list(APPEND desktop_core_tests screens/bug-report/tests/core/bug_report_test.cpp)
find_package(nlohmann_json 3.11 REQUIRED)
list(APPEND desktop_core_libs nortavine_text nlohmann_json::nlohmann_json)
list(APPEND desktop_ui_sources screens/bug-report/bug_report_screen.hpp screens/bug-report/bug_report_screen.cpp
  screens/bug-report/bug_report_rules.hpp screens/bug-report/bug_report_rules.cpp)
list(APPEND desktop_ui_libs nortavine_network)
list(APPEND desktop_qml_files screens/bug-report/qml/BugReportDialog.qml screens/bug-report/qml/BugDescriptionField.qml)
list(APPEND desktop_scenario_tests screens/bug-report/tests/bug_report_scenarios_test.cpp)
# The version the report names is the project's; the file is compiled on its own with it, so that
# the shared precompiled header and the batches stay as they are.
set_property(SOURCE screens/bug-report/bug_report_screen.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             "NORTAVINE_VERSION=\"${CMAKE_PROJECT_VERSION}\"")
set_property(SOURCE screens/bug-report/bug_report_screen.cpp PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
