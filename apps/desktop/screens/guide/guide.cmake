# The Live TV guide: its programme cells on the four-hour minute axis, the time labels, the
# ticks and now line, and the fitting of the preview's video into its box (core).
list(APPEND desktop_core_sources screens/guide/core/guide_records.hpp screens/guide/core/guide_records.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_records_test.cpp)
