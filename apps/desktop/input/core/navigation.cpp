/*
 * Converts commands to their names and raw bytes to commands, both by way of one table.
 */
#include "input/core/navigation.hpp"

#include <array>

namespace nortavine::desktop {

namespace {
// Indexed by the command's value, so the names must keep the enum's order. The table's size also
// bounds the bytes accepted: 11 is OpenAccounts, 12 gives none.
constexpr std::array<std::string_view, 12> kNames{"MoveUp",   "MoveDown",  "MoveLeft",   "MoveRight",
                                                  "Activate", "LongPress", "GoBack",     "PlayPause",
                                                  "OpenSearch", "PreviousPage", "NextPage", "OpenAccounts"};
}

std::string_view navigation_command_name(NavigationCommand command) {
    return kNames[static_cast<std::size_t>(command)];
}

std::optional<NavigationCommand> navigation_command_from_byte(std::uint8_t value) {
    if (value >= kNames.size()) return std::nullopt;
    return static_cast<NavigationCommand>(value);
}

} // namespace nortavine::desktop
