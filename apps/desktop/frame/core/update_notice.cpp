/*
 * Turns a finished update check into a notice, a log line or silence, and words the notice. The
 * memory is only read here: the caller has to record what it announced or logged, or the same
 * answer leads to the same reaction again.
 */
#include "frame/core/update_notice.hpp"

namespace nortavine::desktop {

UpdateCheckReaction update_check_reaction(const UpdateCheckMemory& memory, const UpdateCheckAnswer& answer) {
    switch (answer.kind) {
    case UpdateCheckAnswer::Kind::Offer:
        return memory.announced.contains(answer.text) ? UpdateCheckReaction::Nothing : UpdateCheckReaction::Announce;
    case UpdateCheckAnswer::Kind::Failure:
        return memory.logged.contains(answer.text) ? UpdateCheckReaction::Nothing : UpdateCheckReaction::Log;
    case UpdateCheckAnswer::Kind::Latest: break;
    }
    return UpdateCheckReaction::Nothing;
}

std::string update_available_notice(std::string_view version) {
    return "Nortavine " + std::string(version) + " is available. Install it from About in Settings.";
}

} // namespace nortavine::desktop
