// What a household reads when something fails, made from what the lower layers report: a
// service's error (whose message is either a module's own sentence or one of the network
// client's texts, which carry the JSON and add-on manifest readers' faults after "unexpected
// response: "), the login manager's refusal of a restart or a shut-down, and the desktop's
// failure to open a web page. Each gives a whole sentence without technical words; the technical
// detail goes to the log, never to the screen.
#pragma once

#include "nortavine/contracts/errors.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::log {
class Logger;
}

namespace nortavine::desktop {

// Whom the failed request was for: it names who did not answer.
enum class FailureSource : std::uint8_t {
    Addon,   // an add-on's server, asked for its manifest while it is installed
    Service, // the services behind a page, a sign-in or a sync (`service_name` names it, if known)
};

// A network failure as the network client's display text shows it; none for any other text.
struct NetworkFailureText {
    enum class Kind : std::uint8_t { Connect, Timeout, Status, Unexpected };
    Kind kind = Kind::Connect;
    std::uint16_t status = 0; // the reply code of a Status
};
std::optional<NetworkFailureText> read_network_failure_text(std::string_view message);

// The household's sentence for a service's error. A network failure is told by its kind (an add-on
// that answered with something that is no manifest "isn't an add-on"); a module's own sentence is
// kept as it is; any other text (developer words, starting with a small letter) gives a plain
// "went wrong" sentence.
std::string failure_text(const ServiceError& error, FailureSource source, std::string_view service_name = {});
// A page's notice text, which a module may have made of a service's message ("Search failed" and
// why): a network failure's text becomes the household's sentence; any other text is the module's
// own and is kept.
std::string notice_failure_text(std::string_view message, FailureSource source, std::string_view service_name = {});

// The same, with the error's own message written to `log` as "<doing>: <message>" whenever the
// household's sentence is not that message, so the detail is kept where the failure is shown.
std::string shown_failure_text(const log::Logger& log, std::string_view doing, const ServiceError& error,
                               FailureSource source, std::string_view service_name = {});

// Why the login manager did not take a restart or a shut-down.
enum class PowerProblem : std::uint8_t {
    Unreachable, // no system bus, or no login manager on it
    NotAllowed,  // the login manager refused: no rights, or it asked for a password nobody can type
    Failed,      // anything else (no answer in time, an error of its own)
};
enum class PowerAction : std::uint8_t { Restart, PowerOff };
// "This computer can't be restarted from Nortavine." and the like; a failed restart always says
// restart.
std::string power_failure_text(PowerAction action, PowerProblem problem);

// The desktop could not open a web page; `launch_error` is the launcher's text (for the log).
std::string browser_failure_text(std::string_view launch_error);

} // namespace nortavine::desktop
