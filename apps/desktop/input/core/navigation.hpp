// The small vocabulary that the remote, the keyboard and the game controller all end in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nortavine::desktop {

enum class NavigationCommand : std::uint8_t {
    MoveUp = 0,
    MoveDown = 1,
    MoveLeft = 2,
    MoveRight = 3,
    Activate = 4,
    LongPress = 5,
    GoBack = 6,
    PlayPause = 7,
    OpenSearch = 8,
    PreviousPage = 9,
    NextPage = 10,
    OpenAccounts = 11,
};

// MoveUp to MoveRight repeat while held.
constexpr bool is_direction(NavigationCommand command) {
    return static_cast<std::uint8_t>(command) <= static_cast<std::uint8_t>(NavigationCommand::MoveRight);
}

std::string_view navigation_command_name(NavigationCommand command);
std::optional<NavigationCommand> navigation_command_from_byte(std::uint8_t value);

} // namespace nortavine::desktop
