# The calendar page: the month grid with its day cells and poster marks, the day panel with its
# entry rows, the page's slot, and the choice of a day (by keys, by a move onto a day, by a click).
list(APPEND desktop_core_sources core/calendar_view.hpp core/calendar_view.cpp)
list(APPEND desktop_core_tests tests/core/calendar_view_test.cpp)
list(APPEND desktop_ui_sources src/calendar_layout_global.hpp src/calendar_layout_global.cpp src/controller_calendar.cpp)
list(APPEND desktop_qml_files
  ui/CalendarSlot.qml
  ui/CalendarView.qml
  ui/CalendarPill.qml
  ui/CalendarWeekdayLabel.qml
  ui/CalendarDayCell.qml
  ui/CalendarDayMark.qml
  ui/CalendarDayPanel.qml
  ui/CalendarEntryRow.qml
)
# The controller's and the models' tests are made by parts read after this one: add ours once all
# are read.
function(desktop_calendar_controller_tests)
  if(NORTAVINE_BUILD_TESTS AND TARGET desktop_controller_tests)
    target_sources(desktop_controller_tests PRIVATE tests/controller/calendar_scenarios_test.cpp)
  endif()
  if(NORTAVINE_BUILD_TESTS AND TARGET desktop_models_tests)
    target_sources(desktop_models_tests PRIVATE tests/models/calendar_models_test.cpp)
  endif()
endfunction()
cmake_language(DEFER CALL desktop_calendar_controller_tests)
