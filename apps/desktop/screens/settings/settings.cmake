# Settings: the frame with its section list and every section page (account, profiles, edit
# user, ...), the settings view model the controller gathers, and the pages' rules (core).

# ---- the settings view model and the household's tasks
# The view model's rules (core), the gathering, the state map and the screen with its tasks (Qt).
list(APPEND desktop_core_sources screens/settings/core/settings_snapshot.hpp
  screens/settings/core/settings_model.hpp screens/settings/core/settings_model.cpp
  screens/settings/core/service_row.hpp screens/settings/core/service_row.cpp
  screens/settings/core/connection_form_values.hpp screens/settings/core/connection_form_values.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/settings_model_test.cpp
  screens/settings/tests/core/service_row_test.cpp screens/settings/tests/core/connection_form_values_test.cpp)
list(APPEND desktop_ui_sources screens/settings/settings_screen.hpp screens/settings/settings_screen.cpp
  screens/settings/settings_screen_gathering.hpp screens/settings/settings_screen_gathering.cpp
  screens/settings/settings_screen_state.hpp screens/settings/settings_screen_state.cpp
  screens/settings/settings_screen_services.cpp)
# The household's modules (accounts, profiles, settings, downloads) on a data folder of the test's
# own, shown by the controller in the real root window (offscreen).
if(NORTAVINE_BUILD_TESTS AND TARGET nortavine_module_accounts AND TARGET nortavine_module_profiles
   AND TARGET nortavine_module_settings AND TARGET nortavine_module_downloads)
  add_executable(desktop_settings_scenarios_tests testing/qt_app.hpp testing/qt_scene.hpp
                                                  screens/settings/tests/settings_scenarios_test.cpp)
  nortavine_target_defaults(desktop_settings_scenarios_tests)
  # g++ 12 sees a null dereference in every inlined QPointer check.
  target_compile_options(desktop_settings_scenarios_tests PRIVATE -Wno-null-dereference)
  target_include_directories(desktop_settings_scenarios_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(desktop_settings_scenarios_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_host nortavine_runtime nortavine_system nortavine_log Qt6::Quick
                        nortavine_module_accounts nortavine_module_profiles nortavine_module_settings
                        nortavine_module_downloads GTest::gtest GTest::gtest_main)
  gtest_discover_tests(desktop_settings_scenarios_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "integration" TIMEOUT 120 ENVIRONMENT "NORTAVINE_CREDENTIALS=memory")
endif()
# The add-ons and services pages' tasks: the catalogue and source add-on modules against add-on
# servers on 127.0.0.1 (the official add-on SDK's and scripted ones), a scripted add-on sync,
# scripted connection services and the Live TV module's card, shown by the controller in the real
# root window (offscreen).
if(NORTAVINE_BUILD_TESTS AND TARGET nortavine_module_catalogs AND TARGET nortavine_module_sources
   AND TARGET nortavine_module_live_tv AND TARGET nortavine_module_profiles)
  add_executable(desktop_settings_services_scenarios_tests testing/qt_app.hpp testing/qt_scene.hpp
                                                           screens/settings/tests/settings_services_scenarios_test.cpp)
  nortavine_target_defaults(desktop_settings_services_scenarios_tests)
  target_compile_options(desktop_settings_services_scenarios_tests PRIVATE -Wno-null-dereference)
  target_compile_definitions(desktop_settings_services_scenarios_tests PRIVATE
    NORTAVINE_ADDON_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/modules/catalogs/tests/addon-server/addon.js")
  target_include_directories(desktop_settings_services_scenarios_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(desktop_settings_services_scenarios_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_host nortavine_runtime nortavine_system nortavine_log Qt6::Quick
                        nortavine_module_catalogs nortavine_module_sources nortavine_module_live_tv
                        nortavine_module_profiles nortavine_test_support
                        GTest::gtest GTest::gtest_main)
  gtest_discover_tests(desktop_settings_services_scenarios_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "integration" TIMEOUT 180
    ENVIRONMENT "NORTAVINE_CREDENTIALS=memory;NORTAVINE_ADDON_SDK_DIR=${NORTAVINE_ADDON_SDK_DIR}")
endif()

# ---- the frame and its section rows
list(APPEND desktop_qml_files screens/settings/qml/SettingsFrame.qml screens/settings/qml/SettingsSectionRow.qml)
list(APPEND desktop_core_sources screens/settings/core/settings_frame.hpp screens/settings/core/settings_frame.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/settings_frame_test.cpp)
list(APPEND desktop_ui_sources screens/settings/settings_frame_rules.hpp screens/settings/settings_frame_rules.cpp)

# ---- the account page
# Its title, description and the pieces of each account state, the header and form sizes and what
# the sign-in hands on (core), handed to QML by the AccountPageRules singleton; the page, its
# "Sign out", the password sign-in, the master account form and the settings lock.
list(APPEND desktop_core_sources screens/settings/core/account_page.hpp screens/settings/core/account_page.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/account_page_test.cpp)
list(APPEND desktop_ui_sources screens/settings/account_page_rules.hpp screens/settings/account_page_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/AccountSectionPage.qml
  screens/settings/qml/AccountSignOutButton.qml screens/settings/qml/MasterSignInForm.qml
  screens/settings/qml/MasterAccountForm.qml screens/settings/qml/SettingsLockForm.qml)

# ---- the account page's chooser and the accounts on this device
list(APPEND desktop_core_sources screens/settings/core/list_edits.hpp screens/settings/core/account_list.hpp
  screens/settings/core/account_list.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/account_list_test.cpp)
list(APPEND desktop_ui_sources screens/settings/account_list_rules.hpp screens/settings/account_list_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/AccountChooser.qml screens/settings/qml/AccountChooserPill.qml
  screens/settings/qml/AccountsOnDevice.qml screens/settings/qml/AccountsOnDeviceList.qml
  screens/settings/qml/AccountsOnDeviceButton.qml screens/settings/qml/AccountListRow.qml
  screens/settings/qml/AddUserForm.qml)

# ---- the profiles and edit-user pages
list(APPEND desktop_qml_files screens/settings/qml/ProfilesPage.qml screens/settings/qml/EditUserPage.qml
  screens/settings/qml/EditUserSignedOutNotice.qml)
# The profiles page's rules (core), the ProfilesPageRules singleton and the page's pieces.
list(APPEND desktop_core_sources screens/settings/core/profiles_page.hpp screens/settings/core/profiles_page.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/profiles_page_test.cpp)
list(APPEND desktop_ui_sources screens/settings/profiles_page_rules.hpp screens/settings/profiles_page_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/ProfilePinUnlockForm.qml screens/settings/qml/SetPinForm.qml
  screens/settings/qml/NewProfileBar.qml screens/settings/qml/KidsHint.qml)

# ---- the edit-user page's pieces, the icon chooser and their rules
list(APPEND desktop_core_sources screens/settings/core/edit_user.hpp screens/settings/core/edit_user.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/edit_user_test.cpp)
list(APPEND desktop_ui_sources screens/settings/edit_user_rules.hpp screens/settings/edit_user_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/IconChooser.qml screens/settings/qml/IconChooserCell.qml)

# ---- the add-ons page: the add-on lists and their install form, the add-on sync link
list(APPEND desktop_qml_files screens/settings/qml/AddonsSectionPage.qml screens/settings/qml/AddonList.qml)
# The page's blocks and the add-on sync link: which exist, their texts and what the sync form hands
# on (core), handed to QML by the AddonsPageRules singleton; the list blocks and the sync block.
list(APPEND desktop_core_sources screens/settings/core/addons_page.hpp screens/settings/core/addons_page.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/addons_page_test.cpp)
list(APPEND desktop_ui_sources screens/settings/addons_page_rules.hpp screens/settings/addons_page_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/AddonsSectionList.qml screens/settings/qml/AddonSyncBlock.qml
  screens/settings/qml/AddonSyncLinkForm.qml screens/settings/qml/AddonSyncLinkedPanel.qml
  screens/settings/qml/AddonSyncButton.qml)

# ---- the connected services page, its card list and the card
list(APPEND desktop_qml_files screens/settings/qml/ServicesSectionPage.qml screens/settings/qml/DownloadsSectionPage.qml
  screens/settings/qml/ServiceCardList.qml
  screens/settings/qml/ServiceCard.qml)

# ---- the add-on list: the installed add-ons of one kind with "Remove", and the install form
# (AddonList.qml itself is listed with the add-ons page above.) Its rules (core, on the add-on
# addresses of platform/addons), the AddonListRules singleton and the list's pieces.
list(APPEND desktop_core_sources screens/settings/core/addon_list.hpp screens/settings/core/addon_list.cpp)
list(APPEND desktop_core_libs nortavine_addons)
list(APPEND desktop_core_tests screens/settings/tests/core/addon_list_test.cpp)
list(APPEND desktop_ui_sources screens/settings/addon_list_rules.hpp screens/settings/addon_list_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/AddonListRows.qml screens/settings/qml/InstalledAddonRow.qml
  screens/settings/qml/AddonInstallForm.qml)

# ---- the connection card and its pieces
# What a card shows per state, its sizes and button row, the arrow keys inside it, its fields'
# texts across refreshes, what it hands the phone, and its rows laid over in place (core), handed
# to QML by the ServiceCardRules singleton; the card's header, device-code panel, field rows,
# button row and help text.
list(APPEND desktop_core_sources screens/settings/core/service_card.hpp screens/settings/core/service_card.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/service_card_test.cpp)
list(APPEND desktop_ui_sources screens/settings/service_card_rules.hpp screens/settings/service_card_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/ServiceCardHeader.qml screens/settings/qml/DeviceSignInPanel.qml
  screens/settings/qml/ServiceFieldRow.qml screens/settings/qml/ServiceActionRow.qml
  screens/settings/qml/ServiceEntryRow.qml
  screens/settings/qml/ServiceCardHelp.qml)

# ---- the connected services page's rules and the card lists of both pages
# Which page shows a card, the cards' spacing, the page's text without a card, laying a fresh card
# list over the one shown by the cards' services and the focus after a card went away (core),
# handed to QML by the ServicesPageRules singleton.
list(APPEND desktop_core_sources screens/settings/core/services_page.hpp screens/settings/core/services_page.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/services_page_test.cpp)
list(APPEND desktop_ui_sources screens/settings/services_page_rules.hpp screens/settings/services_page_rules.cpp)

# ---- the playback and subtitles pages
# Their choices' labels and values, when a choice sends, and their texts (core), handed to QML by
# the PlaybackPageRules singleton; the two pages and their pieces.
list(APPEND desktop_core_sources screens/settings/core/playback_page.hpp screens/settings/core/playback_page.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/playback_page_test.cpp)
list(APPEND desktop_ui_sources screens/settings/playback_page_rules.hpp screens/settings/playback_page_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/PlaybackPage.qml screens/settings/qml/PlaybackCard.qml
  screens/settings/qml/PlaybackChoiceBlock.qml screens/settings/qml/PlaybackHeading.qml
  screens/settings/qml/PlaybackChoiceGate.qml screens/settings/qml/PlaybackLanguagesCard.qml
  screens/settings/qml/PlaybackRow.qml screens/settings/qml/SubtitlesPage.qml)
# ---- set-ctl
# The playback, subtitles and appearance preferences: the choices' keys and values, labels, card
# scales, language texts, the writes one at a time (core), and the screen's tasks for them (Qt).
list(APPEND desktop_core_sources screens/settings/core/preferences.hpp screens/settings/core/preferences.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/preferences_test.cpp)
list(APPEND desktop_ui_sources screens/settings/settings_screen_preferences.cpp)
# The choices against the real settings module on a data folder of the test's own (and a second
# host on the same folder for what a restart finds), shown by the controller in the real root
# window (offscreen); a scripted preferences service where a write must be held or refused.
if(NORTAVINE_BUILD_TESTS AND TARGET nortavine_module_accounts AND TARGET nortavine_module_settings)
  add_executable(desktop_settings_preferences_scenarios_tests testing/qt_app.hpp testing/qt_scene.hpp
                                                              screens/settings/tests/settings_preferences_scenarios_test.cpp)
  nortavine_target_defaults(desktop_settings_preferences_scenarios_tests)
  target_compile_options(desktop_settings_preferences_scenarios_tests PRIVATE -Wno-null-dereference)
  target_include_directories(desktop_settings_preferences_scenarios_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(desktop_settings_preferences_scenarios_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_host nortavine_runtime nortavine_system nortavine_log Qt6::Quick
                        nortavine_module_accounts nortavine_module_settings
                        GTest::gtest GTest::gtest_main)
  gtest_discover_tests(desktop_settings_preferences_scenarios_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "integration" TIMEOUT 120 ENVIRONMENT "NORTAVINE_CREDENTIALS=memory")
endif()
# ---- set-look: the appearance and About pages
# Their texts, the card sizes, which choice is current and which is sent, the groups' sizes and
# the About card's place (core), handed to QML by the AppearancePageRules singleton; the pages and
# their pieces.
list(APPEND desktop_core_sources screens/settings/core/appearance_page.hpp screens/settings/core/appearance_page.cpp
  screens/settings/core/about_page.hpp screens/settings/core/about_page.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/appearance_page_test.cpp
  screens/settings/tests/core/about_page_test.cpp)
list(APPEND desktop_ui_sources screens/settings/appearance_page_rules.hpp screens/settings/appearance_page_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/AppearancePage.qml screens/settings/qml/AppearanceChoiceGroup.qml
  screens/settings/qml/AboutPage.qml screens/settings/qml/AboutModuleList.qml)
