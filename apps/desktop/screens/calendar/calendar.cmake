# The calendar page: the month grid with its day cells and poster marks, the day panel with its
# entry rows, the page's slot, and the choice of a day (by keys, by a move onto a day, by a click);
# its arithmetic and texts (core), the controller's part and the CalendarLayout singleton (Qt).
list(APPEND desktop_core_sources screens/calendar/core/calendar_view.hpp screens/calendar/core/calendar_view.cpp)
list(APPEND desktop_core_tests screens/calendar/tests/core/calendar_view_test.cpp)
list(APPEND desktop_ui_sources screens/calendar/calendar_layout_global.hpp screens/calendar/calendar_layout_global.cpp
  screens/calendar/calendar_screen.hpp screens/calendar/calendar_screen.cpp)
list(APPEND desktop_qml_files
  screens/calendar/qml/CalendarSlot.qml
  screens/calendar/qml/CalendarView.qml
  screens/calendar/qml/CalendarPill.qml
  screens/calendar/qml/CalendarWeekdayLabel.qml
  screens/calendar/qml/CalendarDayCell.qml
  screens/calendar/qml/CalendarDayMark.qml
  screens/calendar/qml/CalendarDayPanel.qml
  screens/calendar/qml/CalendarEntryRow.qml
)
list(APPEND desktop_scenario_tests screens/calendar/tests/calendar_scenarios_test.cpp)
list(APPEND desktop_model_tests screens/calendar/tests/calendar_models_test.cpp)
