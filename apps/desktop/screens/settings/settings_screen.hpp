// The settings: the view model every settings page reads (`settingsState`), gathered from the
// household's modules, and the tasks the pages ask for.
#pragma once

#include "app/screen.hpp"

namespace nortavine::desktop {

class SettingsScreen final : public Screen {
    Q_OBJECT

public:
    explicit SettingsScreen(Controller& app);
    ~SettingsScreen() override;

    void bind() override;
};

} // namespace nortavine::desktop
