// The update check's reaction to each answer, given what the session has said before.
#include "frame/core/update_notice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nortavine::desktop {
namespace {

using Kind = UpdateCheckAnswer::Kind;
using Reaction = UpdateCheckReaction;

TEST(UpdateNotice, EachAnswerAgainstWhatTheSessionSaid) {
    UpdateCheckMemory said;
    said.announced = {"0.2.0"};
    said.logged = {"could not connect: timed out"};
    struct Case {
        const char* name;
        UpdateCheckAnswer answer;
        Reaction expected;
    };
    const std::vector<Case> cases = {
        {"a new version", {Kind::Offer, "0.3.0"}, Reaction::Announce},
        {"the version announced before", {Kind::Offer, "0.2.0"}, Reaction::Nothing},
        {"the same version with build metadata is another version", {Kind::Offer, "0.2.0+1"}, Reaction::Announce},
        {"no newer release", {Kind::Latest, ""}, Reaction::Nothing},
        {"a new failure", {Kind::Failure, "the server answered with error 503"}, Reaction::Log},
        {"the failure logged before", {Kind::Failure, "could not connect: timed out"}, Reaction::Nothing},
        // A failure text that happens to equal a version is still a failure, and the reverse.
        {"failures and versions are apart", {Kind::Failure, "0.2.0"}, Reaction::Log},
        {"versions and failures are apart", {Kind::Offer, "could not connect: timed out"}, Reaction::Announce},
    };
    for (const Case& c : cases) EXPECT_EQ(update_check_reaction(said, c.answer), c.expected) << c.name;
    // A fresh session announces its first offer and logs its first failure.
    EXPECT_EQ(update_check_reaction(UpdateCheckMemory{}, {Kind::Offer, "0.2.0"}), Reaction::Announce);
    EXPECT_EQ(update_check_reaction(UpdateCheckMemory{}, {Kind::Failure, "x"}), Reaction::Log);
    EXPECT_EQ(update_check_reaction(UpdateCheckMemory{}, {Kind::Latest, ""}), Reaction::Nothing);
}

TEST(UpdateNotice, TheNoticeText) {
    EXPECT_EQ(update_available_notice("0.2.0"), "Nortavine 0.2.0 is available. Install it from About in Settings.");
}

} // namespace
} // namespace nortavine::desktop
