/*
 * Puts what a person reads in place of the messages lower layers report. A message is first
 * compared with the network client's known wordings; a match becomes a kind, plus a reply code for
 * a status, and the sentence then depends on whether an add-on or a service was asked. A message
 * that matches none of them is shown as it is or, in failure_text, replaced by a general sentence
 * when it does not read as one. shown_failure_text goes through the same path and compares the
 * result with the original to decide whether to log. The power and browser texts are separate
 * choices that use none of this.
 */
#include "kit/core/failure_texts.hpp"

#include "nortavine/log/log.hpp"

#include <charconv>

namespace nortavine::desktop {
namespace {

// The network client's display texts (fmt_network_error).
constexpr std::string_view kConnectLead = "could not connect: ";
// Compared as a whole, while the three leads are matched as prefixes with a detail after them. If
// the client's wording changes, the match is lost: failure_text then gives a general sentence, and
// notice_failure_text shows the raw text.
constexpr std::string_view kTimeoutText = "the server took too long to respond";
constexpr std::string_view kStatusLead = "the server answered with error ";
constexpr std::string_view kUnexpectedLead = "unexpected response: ";

// A module's own sentence starts with a capital (or a letter beyond ASCII); developer words start
// small, and nothing at all is no sentence either.
bool reads_as_sentence(std::string_view message) {
    if (message.empty()) return false;
    // Only the first byte counts: "Search failed", "404" and a word starting with "É" pass,
    // "search failed" does not.
    const auto first = static_cast<unsigned char>(message.front());
    return !(first >= 'a' && first <= 'z') && first != ' ';
}

std::string addon_text(const NetworkFailureText& failure) {
    switch (failure.kind) {
    case NetworkFailureText::Kind::Connect:
        return "The add-on's server couldn't be reached. Check the address and your connection.";
    case NetworkFailureText::Kind::Timeout:
        return "The add-on's server didn't answer.";
    case NetworkFailureText::Kind::Status:
        // A 404 points at the address itself, so this sentence does not suggest trying again later
        // as the other codes do.
        if (failure.status == 404) return "There's no add-on at that address.";
        return "The add-on's server had a problem. Try again later.";
    case NetworkFailureText::Kind::Unexpected:
        return "That address isn't an add-on.";
    }
    return {};
}

// `who` opens each sentence, so it has to be written as a sentence start, like "The service".
std::string service_text(const NetworkFailureText& failure, const std::string& who) {
    switch (failure.kind) {
    case NetworkFailureText::Kind::Connect:
        return who + " couldn't be reached. Check your connection.";
    case NetworkFailureText::Kind::Timeout:
        return who + " didn't answer. Try again later.";
    case NetworkFailureText::Kind::Status:
        if (failure.status == 404) return who + " couldn't find it.";
        if (failure.status == 401 || failure.status == 403) return who + " refused the request.";
        return who + " had a problem. Try again later.";
    case NetworkFailureText::Kind::Unexpected:
        return who + " sent an answer Nortavine can't read.";
    }
    // The switch has no default, which lets a compiler warn about a new kind without a text; the
    // four present kinds have all returned by now.
    return {};
}

} // namespace

std::optional<NetworkFailureText> read_network_failure_text(std::string_view message) {
    using Kind = NetworkFailureText::Kind;
    if (message.starts_with(kConnectLead)) return NetworkFailureText{Kind::Connect};
    if (message == kTimeoutText) return NetworkFailureText{Kind::Timeout};
    if (message.starts_with(kUnexpectedLead)) return NetworkFailureText{Kind::Unexpected};
    if (message.starts_with(kStatusLead)) {
        const std::string_view digits = message.substr(kStatusLead.size());
        std::uint16_t code = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        // The whole rest must be one number that fits 16 bits: "404" gives 404, while "404 Not
        // Found" stops at the space and "70000" is out of range, so both are read as no network
        // failure.
        if (error == std::errc{} && end == digits.data() + digits.size() && !digits.empty())
            return NetworkFailureText{Kind::Status, code};
    }
    return std::nullopt;
}

std::string notice_failure_text(std::string_view message, FailureSource source, std::string_view service_name) {
    const auto network = read_network_failure_text(message);
    if (!network) return std::string(message);
    if (source == FailureSource::Addon) return addon_text(*network);
    return service_text(*network, service_name.empty() ? std::string("The service") : std::string(service_name));
}

std::string failure_text(const ServiceError& error, FailureSource source, std::string_view service_name) {
    const std::string_view message = error.message;
    // The network texts start with a small letter, so they must be recognised before the sentence
    // test, or a timeout would end as "Something went wrong".
    if (read_network_failure_text(message) || reads_as_sentence(message))
        return notice_failure_text(message, source, service_name);
    if (source == FailureSource::Addon) return "The add-on couldn't be added. Try again later.";
    if (service_name.empty()) return "Something went wrong. Try again later.";
    return std::string(service_name) + " couldn't do that. Try again later.";
}

std::string shown_failure_text(const log::Logger& log, std::string_view doing, const ServiceError& error,
                               FailureSource source, std::string_view service_name) {
    std::string text = failure_text(error, source, service_name);
    // A module's sentence shown unchanged is not logged; a timeout is, because its text was
    // replaced.
    if (text != error.message) log.warning(std::string(doing) + ": " + error.message);
    return text;
}

std::string power_failure_text(PowerAction action, PowerProblem problem) {
    const bool restart = action == PowerAction::Restart;
    // Only Failed invites another try; Unreachable and NotAllowed share the sentence that says it
    // can't be done from here.
    if (problem == PowerProblem::Failed)
        return restart ? "The computer couldn't be restarted. Try again." : "The computer couldn't be powered off. Try again.";
    return restart ? "This computer can't be restarted from Nortavine." : "This computer can't be shut down from Nortavine.";
}

std::string browser_failure_text(std::string_view launch_error) {
    // The launcher refuses, before starting anything, an address that could pass for one of its
    // options; anything else is a browser that did not come up.
    if (launch_error.starts_with("the address can't be handed")) return "That link can't be opened.";
    return "No web browser could be opened.";
}

} // namespace nortavine::desktop
