#include "screens/settings/settings_screen.hpp"

namespace nortavine::desktop {

SettingsScreen::SettingsScreen(Controller& app) : Screen(app) {}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::bind() {}

} // namespace nortavine::desktop
