# Settings: the frame with its section list and every section page (account, profiles, edit
# user, ...), the settings view model the controller gathers, and the pages' rules (core).

# ---- the settings view model and the household's tasks
list(APPEND desktop_ui_sources screens/settings/settings_screen.hpp screens/settings/settings_screen.cpp)

# ---- the frame and its section rows
list(APPEND desktop_qml_files screens/settings/qml/SettingsFrame.qml screens/settings/qml/SettingsSectionRow.qml)
list(APPEND desktop_core_sources screens/settings/core/settings_frame.hpp screens/settings/core/settings_frame.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/settings_frame_test.cpp)
list(APPEND desktop_ui_sources screens/settings/settings_frame_rules.hpp screens/settings/settings_frame_rules.cpp)

# ---- the account page
list(APPEND desktop_qml_files screens/settings/qml/AccountSectionPage.qml)

# ---- the account page's chooser and the accounts on this device
list(APPEND desktop_qml_files screens/settings/qml/AccountChooser.qml screens/settings/qml/AccountsOnDevice.qml)

# ---- the profiles and edit-user pages
list(APPEND desktop_qml_files screens/settings/qml/ProfilesPage.qml screens/settings/qml/EditUserPage.qml
  screens/settings/qml/EditUserSignedOutNotice.qml)

# ---- the edit-user page's pieces, the icon chooser and their rules
list(APPEND desktop_core_sources screens/settings/core/edit_user.hpp screens/settings/core/edit_user.cpp)
list(APPEND desktop_core_tests screens/settings/tests/core/edit_user_test.cpp)
list(APPEND desktop_ui_sources screens/settings/edit_user_rules.hpp screens/settings/edit_user_rules.cpp)
list(APPEND desktop_qml_files screens/settings/qml/IconChooser.qml screens/settings/qml/IconChooserCell.qml)
