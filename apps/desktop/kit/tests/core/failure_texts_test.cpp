/*
 * Checks how an error from a lower layer becomes the sentence a person reads. The errors come from
 * a failed manifest read, from a NetworkError passed through service_error_from_network, or from a
 * message given directly, and go to failure_text with the source that was asked and, where known,
 * a service name. The bare message also goes to notice_failure_text and read_network_failure_text,
 * which have only the text to go on, so the wording of network errors and the code that recognises
 * it must change together. One test replaces the shared log sink and has to put it back before its
 * locals go away.
 */
#include "kit/core/failure_texts.hpp"

#include "nortavine/addons/client.hpp"
#include "nortavine/addons/records.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/errors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nortavine;
using namespace nortavine::desktop;

namespace {

// The error a manifest reply that fails its reader becomes on its way up, as the add-on client
// and the catalogue module make it.
ServiceError manifest_reply_error(std::string_view body) {
    auto read = read_manifest(body);
    EXPECT_FALSE(read.has_value()) << body;
    // read.error() is only valid when the read failed. EXPECT_FALSE records a failure without
    // leaving the function, so a body that unexpectedly parses still arrives here and is given a
    // default JsonError.
    return service_error_from_network(network_error_from_json(read ? JsonError{} : read.error()));
}

// Small letters after the first word are fine; a text that starts small or has none of the
// household's own words is developer language.
bool household_sentence(const std::string& text) {
    // The empty test comes first because front() and back() on an empty string are undefined.
    if (text.empty() || !(text.front() >= 'A' && text.front() <= 'Z')) return false;
    if (text.back() != '.') return false;
    // The search is case-sensitive and also matches inside longer words: "bus" turns down "busy"
    // as well. A new sentence has to avoid these runs of letters.
    for (const char* word : {"JSON", "error", "manifest", "field", "xdg", "bus", "login manager", "server answered",
                             "unexpected", "http"})
        if (text.find(word) != std::string::npos) return false;
    return true;
}

} // namespace

TEST(FailureTexts, EveryLowerLayerFailureBecomesAHouseholdSentence) {
    struct Case {
        const char* what;
        ServiceError error;
        // Who was asked changes the words for the same error: a 404 gives "There's no add-on at
        // that address." for Addon and "The service couldn't find it." for Service.
        FailureSource source;
        std::string service;
        std::string expected;
    };
    // The two manifest bodies fail for different reasons: one stops after a comma, the other is
    // complete JSON without an add-on's fields. Both must end in the same sentence.
    const std::vector<Case> cases = {
        // Installing an add-on by its address.
        {"manifest that is cut short", manifest_reply_error(R"({"id": "x", "name": "Broken",)"), FailureSource::Addon, "",
         "That address isn't an add-on."},
        {"JSON that is no manifest", manifest_reply_error(R"({"hello": "this is no add-on"})"), FailureSource::Addon, "",
         "That address isn't an add-on."},
        {"no such page", service_error_from_network(NetworkError::status(404)), FailureSource::Addon, "",
         "There's no add-on at that address."},
        {"server fault", service_error_from_network(NetworkError::status(502)), FailureSource::Addon, "",
         "The add-on's server had a problem. Try again later."},
        {"slow add-on", service_error_from_network(NetworkError::timeout()), FailureSource::Addon, "",
         "The add-on's server didn't answer."},
        {"nobody listening", service_error_from_network(NetworkError::connect("Couldn't connect to server")),
         FailureSource::Addon, "", "The add-on's server couldn't be reached. Check the address and your connection."},
        // A module's own sentence stays word for word, whoever was asked.
        {"module sentence", make_request_error("That doesn't look like an add-on address."), FailureSource::Addon, "",
         "That doesn't look like an add-on address."},
        {"storage sentence", ServiceError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed},
         FailureSource::Service, "", "Your data could not be read or saved."},
        // A service behind a page or a card, named when the screen knows its name.
        {"service down", service_error_from_network(NetworkError::connect("Connection refused")), FailureSource::Service,
         "", "The service couldn't be reached. Check your connection."},
        {"named service slow", service_error_from_network(NetworkError::timeout()), FailureSource::Service, "Trakt",
         "Trakt didn't answer. Try again later."},
        {"named service refuses", service_error_from_network(NetworkError::status(401)), FailureSource::Service, "Simkl",
         "Simkl refused the request."},
        {"service has no such thing", service_error_from_network(NetworkError::status(404)), FailureSource::Service, "",
         "The service couldn't find it."},
        {"service fault", service_error_from_network(NetworkError::status(500)), FailureSource::Service, "Plex",
         "Plex had a problem. Try again later."},
        {"unreadable answer", service_error_from_network(NetworkError::unexpected("malformed JSON: unexpected end of document at line 1, column 53")),
         FailureSource::Service, "", "The service sent an answer Nortavine can't read."},
        // Developer words of no known kind never reach the screen.
        {"unknown developer text", make_service_error(ServiceErrorKind::Failed, "token refresh gave nothing"),
         FailureSource::Service, "", "Something went wrong. Try again later."},
        {"named, unknown text", make_service_error(ServiceErrorKind::Failed, "token refresh gave nothing"),
         FailureSource::Service, "Trakt", "Trakt couldn't do that. Try again later."},
        {"unknown text on install", make_service_error(ServiceErrorKind::Invalid, "no catalogs in reply"),
         FailureSource::Addon, "", "The add-on couldn't be added. Try again later."},
        {"empty message", ServiceError{}, FailureSource::Service, "", "Something went wrong. Try again later."},
    };
    for (const Case& c : cases) {
        // All cases run through the same few checks, so the trace is what tells which one failed.
        SCOPED_TRACE(c.what);
        const std::string text = failure_text(c.error, c.source, c.service);
        EXPECT_EQ(text, c.expected);
        // Checked apart from the equality above, so that a developer word written into the
        // expected column itself still fails.
        EXPECT_TRUE(household_sentence(text)) << text;
        // A page's notice that kept only the message reads the same when it was a network
        // failure's; any other notice text is the module's own and stays.
        const bool network = read_network_failure_text(c.error.message).has_value();
        // A message that reads as a network failure must give the same sentence here as the full
        // error did. "token refresh gave nothing" doesn't read as one, so the notice must return
        // it unchanged, although failure_text replaced it with a general sentence.
        EXPECT_EQ(notice_failure_text(c.error.message, c.source, c.service), network ? text : c.error.message);
    }
}

// A round trip: fmt_network_error writes each of four kinds and the reader must find the kind
// again from the text alone. The other rows are near misses that must give no result, or a
// module's own sentence would be replaced by a general one.
TEST(FailureTexts, OnlyTheNetworkClientsOwnTextsAreReadAsNetworkFailures) {
    using Kind = NetworkFailureText::Kind;
    struct Case {
        std::string message;
        // Empty when the text must not be recognised. The status is then not compared.
        std::optional<Kind> kind;
        std::uint16_t status;
    };
    // 99999 is past 65535, the most a 16-bit status can hold. A reader that let it wrap would
    // report 34463 instead of nothing.
    const Case cases[] = {
        {fmt_network_error(NetworkError::status(503)), Kind::Status, 503},
        {fmt_network_error(NetworkError::timeout()), Kind::Timeout, 0},
        {fmt_network_error(NetworkError::connect("x")), Kind::Connect, 0},
        {fmt_network_error(NetworkError::unexpected("x")), Kind::Unexpected, 0},
        {"the server answered with error ", std::nullopt, 0},     // no code
        {"the server answered with error 40x", std::nullopt, 0},  // not a code
        {"the server answered with error 99999", std::nullopt, 0}, // out of range
        {"the server took too long to respond, then more", std::nullopt, 0},
        {"Could not connect: a sentence of a module", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto read = read_network_failure_text(c.message);
        // This has to be an ASSERT: the lines below dereference both optionals, and once the two
        // agree, the single test of read covers c.kind as well.
        ASSERT_EQ(read.has_value(), c.kind.has_value());
        if (!read) continue;
        EXPECT_EQ(read->kind, *c.kind);
        EXPECT_EQ(read->status, c.status);
    }
}

TEST(FailureTexts, TheDetailGoesToTheLogOnlyWhenTheScreenShowsOtherWords) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it must not stay installed after this test body
    // ends.
    log::set_sink([&lines](std::string_view tag, log::Level, std::string_view text) {
        lines.push_back("[" + std::string(tag) + "] " + std::string(text));
    });
    const log::Logger logger("settings");
    const std::string shown = shown_failure_text(logger, "the add-on could not be installed",
                                                 service_error_from_network(NetworkError::status(404)), FailureSource::Addon);
    // Here the screen shows the message itself, so this call must add nothing to lines.
    const std::string kept = shown_failure_text(logger, "the add-on could not be installed",
                                                make_request_error("That doesn't look like an add-on address."),
                                                FailureSource::Addon);
    // Taken out before lines is destroyed; a later log call would otherwise write into a dead
    // vector.
    log::set_sink({});
    EXPECT_EQ(shown, "There's no add-on at that address.");
    EXPECT_EQ(kept, "That doesn't look like an add-on address.");
    // Comparing the whole vector proves both halves at once: the first call logged one line, made
    // of the tag, the given context and the raw message, and the second logged none.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[settings] the add-on could not be installed: the server answered with error 404"}));
}

TEST(FailureTexts, PowerAndBrowserFailuresNameWhatWasAskedFor) {
    struct Case {
        PowerAction action;
        PowerProblem problem;
        const char* expected;
    };
    // Unreachable and NotAllowed read alike, as something this computer can't do. Only Failed
    // suggests another try.
    const Case cases[] = {
        {PowerAction::Restart, PowerProblem::Unreachable, "This computer can't be restarted from Nortavine."},
        {PowerAction::Restart, PowerProblem::NotAllowed, "This computer can't be restarted from Nortavine."},
        {PowerAction::Restart, PowerProblem::Failed, "The computer couldn't be restarted. Try again."},
        {PowerAction::PowerOff, PowerProblem::Unreachable, "This computer can't be shut down from Nortavine."},
        {PowerAction::PowerOff, PowerProblem::NotAllowed, "This computer can't be shut down from Nortavine."},
        {PowerAction::PowerOff, PowerProblem::Failed, "The computer couldn't be powered off. Try again."},
    };
    for (const Case& c : cases) {
        const std::string text = power_failure_text(c.action, c.problem);
        EXPECT_EQ(text, c.expected);
        EXPECT_TRUE(household_sentence(text)) << text;
        // A failed restart never says it was a shut-down.
        if (c.action == PowerAction::Restart) {
            EXPECT_EQ(text.find("off"), std::string::npos) << text;
        }
    }
    // An exit code, a failed start and a signal are three different endings, but all come down to
    // one sentence.
    for (const char* launch : {"xdg-open ended with 4", "xdg-open could not be started: No such file or directory",
                               "xdg-open was stopped by a signal"})
        EXPECT_EQ(browser_failure_text(launch), "No web browser could be opened.") << launch;
    // This text is about the address and not the program, so the sentence names the link instead
    // of the browser.
    EXPECT_EQ(browser_failure_text("the address can't be handed to xdg-open"), "That link can't be opened.");
}
