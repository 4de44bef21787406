// How the window looks and what it names: the skin (its layout and colours, with the navigation
// entries of the pages this build runs), the card size, the window mode (maximised or full
// screen, stored per profile) and the account button's label. The preferences are read again
// whenever the identity changes; each read is applied as it arrives, unless a newer load began.
#pragma once

#include "frame/core/account_label.hpp"
#include "frame/core/skins.hpp"

#include "nortavine/contracts/identity.hpp"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

class Controller;

class Appearance final : public QObject {
    Q_OBJECT

public:
    explicit Appearance(Controller& app);

    // Connects the root window's `setFullscreen`.
    void bind();

    // Full screen or maximised; `store` keeps the choice for the profile signed in.
    void set_display_mode(bool full_screen, bool store);
    bool full_screen_mode() const { return display_full_screen_; }
    // The window mode, the card size and the skin of the identity now, and the account label.
    void load_preferences();
    void load_account_label();
    // Applies the skin with that id, or the fallbacks of the skin choice when it is not valid.
    void choose_skin(std::optional<std::string> id);
    // The card size: "extra-small", "small", "medium" or "large"; any other id changes nothing.
    // Applies it only: storing it is the settings' choice (it stores what a signed-in user picks).
    void set_card_size(const std::string& id);
    // What the appearance settings show: the valid skins in their order, the one applied, the
    // card size in use.
    const std::vector<Skin>& skins() const { return skins_.valid; }
    const Skin& skin() const { return skin_; }
    const std::string& card_size() const { return card_size_; }
    // The chrome entries after a skin or the module set changed.
    void refresh_navigation();

signals:
    // The window mode, the card size or the skin changed (chosen, or read after an identity
    // change): whatever shows them follows.
    void looks_changed();

public slots:
    void on_set_fullscreen(bool on);

private:
    // A window mode to keep for the identity that chose it.
    struct DisplayModeWrite {
        IdentityState identity;
        bool full_screen = false;
    };
    void store_display_mode(DisplayModeWrite write);
    // Writes the account button's picture and name (`userPicture`, `userName`).
    void show_account_label(const AccountButtonLabel& label);

    Controller& app_;
    std::uint64_t preferences_generation_ = 0;
    std::uint64_t account_label_generation_ = 0;
    bool display_full_screen_ = false;
    // The window-mode write under way, and the one asked for after it (the newest wins).
    bool display_write_running_ = false;
    std::optional<DisplayModeWrite> display_write_next_;
    LoadedSkins skins_;
    Skin skin_;
    std::string card_size_ = "medium";
};

} // namespace nortavine::desktop
