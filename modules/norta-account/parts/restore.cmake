# The restore bookkeeping, the restore and its record handlers, the progress upload.
list(APPEND norta_account_sources
  src/store/bookkeeping.cpp
  src/restore/handlers.cpp
  src/restore/restore.cpp
  src/upload/progress_upload.cpp)
list(APPEND norta_account_test_sources
  tests/restore_fakes.cpp
  tests/bookkeeping_test.cpp
  tests/handlers_test.cpp
  tests/restore_test.cpp
  tests/upload_test.cpp
  tests/restore_household_test.cpp)
# The bookkeeping database and the playlist hashes, linked once the library and its tests exist.
function(norta_account_link_restore_deps)
  if(TARGET nortavine_module_norta_account)
    target_link_libraries(nortavine_module_norta_account PRIVATE nortavine_storage nortavine_passwords)
  endif()
  if(TARGET norta_account_tests)
    # The household modules a restore writes into, for the test that runs them together.
    target_link_libraries(norta_account_tests PRIVATE nortavine_storage nortavine_passwords
      nortavine_module_accounts nortavine_module_profiles nortavine_module_settings nortavine_module_library
      nortavine_module_watch_progress)
  endif()
endfunction()
cmake_language(DEFER CALL norta_account_link_restore_deps)
