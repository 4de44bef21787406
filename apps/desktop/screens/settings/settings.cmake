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
list(APPEND desktop_core_sources screens/settings/core/account_list.hpp screens/settings/core/account_list.cpp)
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
