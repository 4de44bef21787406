// The offline sources and the downloads card with its actions, over rows stored by hand.
#include "application/failure_words.hpp"
#include "application/offline.hpp"
#include "test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>
#include <tuple>

namespace nortavine::downloads {
namespace {

using namespace downloads_testing;

// ---------------------------------------------------------------- card lines

TEST(DownloadsCardTest, EachStatusHasItsLineAndAction) {
    // Builds a row for the film with the fields that don't matter here held fixed, so that the
    // cases vary in status and message alone. The empty fifth argument is the episode text, which
    // a film doesn't have.
    auto row = [](std::string status, std::string message = "") {
        return stored_row("Heat", std::move(status), "/d/Heat.mkv", "imdb:tt0113277", "", std::move(message));
    };
    // One input row with its live progress, and the line and button expected for it. The action is
    // optional because a queued row is expected to have no button at all.
    struct Case {
        DownloadRow row;
        std::optional<TransferProgress> progress;
        std::string line;
        std::optional<CardAction> action;
    };
    // Button ids are a verb, a colon and the row's id. The 7 here matches the id that the loop
    // below gives each row before asking for its entry.
    const CardAction cancel{"cancel:7", "Cancel Heat", false};
    // The percentage is cut, not rounded: 497,025,024 of 1,288,490,189 bytes is 38.57%, and the
    // line says 38%. It isn't capped either, so 3,000 of 2,000 bytes reads 150%. A total of 0 is
    // treated like an unknown total, which leaves nothing to divide by, and the line then shows
    // just the amount received. Progress given for a queued row is ignored.
    const Case cases[] = {
        {row("queued"), std::nullopt, "Heat: waiting", std::nullopt},
        {row("queued"), TransferProgress{5, 10}, "Heat: waiting", std::nullopt},
        {row("downloading"), std::nullopt, "Heat: starting\u2026", cancel},
        {row("downloading"), TransferProgress{1'572'864'000, 3'145'728'000}, "Heat: 50% of 2.9 GB", cancel},
        {row("downloading"), TransferProgress{497'025'024, 1'288'490'189}, "Heat: 38% of 1.2 GB", cancel},
        {row("downloading"), TransferProgress{12'582'912, std::nullopt}, "Heat: 12 MB", cancel},
        {row("downloading"), TransferProgress{12'582'912, 0}, "Heat: 12 MB", cancel},
        {row("downloading"), TransferProgress{3'000, 2'000}, "Heat: 150% of 2 KB", cancel},
        {row("done"), std::nullopt, "Heat: ready offline", CardAction{"delete:7", "Delete Heat", false}},
        // The household stopped it: it reads as cancelled, not as a failure.
        {row("failed", "cancelled"), std::nullopt, "Heat: cancelled", CardAction{"delete:7", "Clear Heat", false}},
        {row("failed", "the server answered with error 404"), std::nullopt,
         "Heat: failed (the server answered with error 404)", CardAction{"delete:7", "Clear Heat", false}},
    };
    // Each case is copied because the table is const and the row still needs its id: stored_row
    // takes none, and the expected buttons carry the 7.
    for (auto c : cases) {
        c.row.id = 7;
        auto [line, action] = card_entry(c.row, c.progress);
        EXPECT_EQ(line, c.line);
        // The expected line is printed on a mismatch because several cases share the same cancel
        // button, so the action alone wouldn't tell which case failed.
        EXPECT_EQ(action, c.action) << c.line;
    }
    // Asked to cancel: a download on its way says so at once; one that has ended reads as before.
    const std::tuple<std::string, std::string, std::optional<CardAction>> cancelling[] = {
        {"queued", "Heat: cancelling\u2026", std::nullopt},
        {"downloading", "Heat: cancelling\u2026", std::nullopt},
        {"done", "Heat: ready offline", CardAction{"delete:7", "Delete Heat", false}},
        {"failed", "Heat: cancelled", CardAction{"delete:7", "Clear Heat", false}},
    };
    // Progress is passed in as well, to show that the request to cancel wins over it: a
    // downloading row must not read 50% here. The failed row reads as cancelled because of its
    // stored message, while the done row ignores that message and keeps its Delete button.
    for (const auto& [status, line, action] : cancelling) {
        DownloadRow asked = row(status, "cancelled");
        asked.id = 7;
        EXPECT_EQ(card_entry(asked, TransferProgress{5, 10}, true), std::pair(line, action)) << status;
    }
    // The id goes into the button as a signed number, so -3 gives "delete:-3". The action parser
    // in the tests below accepts a minus sign too, so such an id survives the way from the card
    // and back.
    DownloadRow negative = row("done");
    negative.id = -3;
    EXPECT_EQ(card_entry(negative, std::nullopt).second->id, "delete:-3");
}

TEST(DownloadsCardTest, FailuresReadInTheHouseholdsWords) {
    // Three different system errors (EPERM, EACCES and EROFS) are expected to end in this one
    // phrase. The stored messages are built from std::generic_category() because the wording of a
    // system error differs between platforms, and a literal would match on some of them only.
    const std::string not_allowed = "the downloads folder doesn't allow writing; allow it, then download again";
    // Rows stored before kept the system's words; they read as the phrases new rows keep.
    const std::pair<std::string, std::string> stored[] = {
        {"writing file: " + std::generic_category().message(EPERM), not_allowed},
        {"writing file: " + std::generic_category().message(EACCES), not_allowed},
        {"writing file: " + std::generic_category().message(EROFS), not_allowed},
        {"writing file: " + std::generic_category().message(ENOSPC),
         "the disk is full; free some space, then download again"},
        {"writing file: " + std::generic_category().message(EISDIR), "the file couldn't be saved; download it again"},
        {"could not connect: Transferred a partial file", "the connection was lost part way; download it again"},
        {"could not connect: Couldn't connect to server", "could not connect: Couldn't connect to server"},
        {"the server answered with error 404", "the server answered with error 404"},
        {std::string(kInterruptedMessage), std::string(kInterruptedMessage)},
    };
    // The translation happens when the entry is made, from the stored text alone, so the row
    // itself needn't be rewritten. A message with no phrase of its own passes through unchanged:
    // "Couldn't connect to server" stays as it is, although "Transferred a partial file" with the
    // same prefix is replaced.
    for (const auto& [message, shown] : stored) {
        auto row = stored_row("Heat", "failed", "/d/Heat.mkv", "imdb:tt0113277", "", message);
        EXPECT_EQ(card_entry(row, std::nullopt).first, "Heat: failed (" + shown + ")") << message;
    }
    // How far a download had come when its connection was lost.
    const std::tuple<std::uint64_t, std::optional<std::uint64_t>, std::string> lost[] = {
        {1'572'864'000, 3'145'728'000, "the connection was lost part way, after 50% of 2.9 GB; download it again"},
        {12'582'912, std::nullopt, "the connection was lost part way, after 12 MB; download it again"},
        {12'582'912, 0, "the connection was lost part way, after 12 MB; download it again"},
    };
    // The failure has two texts: the one shown to the household, built from the byte counts, and
    // the detail, which keeps the original message word for word. 1,572,864,000 of 3,145,728,000
    // bytes gives "50% of 2.9 GB"; with a total that is missing or 0, just the amount received is
    // named.
    for (const auto& [received, total, shown] : lost) {
        const auto failure = connection_lost_failure(received, total, "could not connect: reset");
        EXPECT_EQ(failure.shown, shown);
        EXPECT_EQ(failure.detail, "could not connect: reset");
    }
}

TEST(DownloadsCardTest, AFinishedDownloadOpensItsTitlesPage) {
    const MediaRef heat = movie("Heat");
    const MediaRef show = series("Breaking: Bad");
    // Makes the link expected from a row. The title is taken by value so that dropping its year
    // leaves the shared heat and show references as they were.
    const auto link = [](MediaRef title, std::optional<EpisodeRef> episode) {
        title.year.reset(); // the table keeps the id and the name only
        return CardTitleLink{std::move(title), std::move(episode)};
    };
    // Pairs a row with the page its Open button should lead to; an empty value means that the row
    // must get no Open button.
    struct Case {
        DownloadRow row;
        std::optional<CardTitleLink> opens;
    };
    // For an episode the series' name is won back from the row's title by dropping the episode
    // mark at its end: "Breaking: Bad S10E123" with the episode text "10:123" gives "Breaking:
    // Bad". In "Bad S01E02 (cut)" the mark isn't at the end, so the whole title stays. A done row
    // whose id or episode text can't be read gets no button, just like a row that isn't done.
    const Case cases[] = {
        {stored_row("Heat", "done", "/d/Heat.mkv"), link(heat, std::nullopt)},
        // An episode opens its series' page on that episode.
        {stored_row("Breaking: Bad S01E02", "done", "/d/B.mkv", "imdb:tt0903747", "1:2"),
         link(show, episode_of(show, 1, 2))},
        {stored_row("Breaking: Bad S10E123", "done", "/d/B.mkv", "imdb:tt0903747", "10:123"),
         link(show, episode_of(show, 10, 123))},
        // A title renamed since keeps the name the row has.
        {stored_row("Bad S01E02 (cut)", "done", "/d/B.mkv", "imdb:tt0903747", "1:2"),
         CardTitleLink{MediaRef{show.id, "Bad S01E02 (cut)", std::nullopt, std::nullopt, MediaKind::Series},
                       episode_of(show, 1, 2)}},
        {stored_row("Heat", "failed", "/d/Heat.mkv"), std::nullopt},
        {stored_row("Heat", "downloading", "/d/Heat.mkv"), std::nullopt},
        {stored_row("Heat", "queued", "/d/Heat.mkv"), std::nullopt},
        {stored_row("Heat", "done", "/d/Heat.mkv", "not an id"), std::nullopt},
        {stored_row("Show", "done", "/d/S.mkv", "imdb:tt0903747", "x"), std::nullopt},
    };
    for (auto c : cases) {
        c.row.id = 9;
        // The second argument is the name the card shows for the row. It goes into the label only;
        // the linked title comes from the row, so a suffix like "(2)" never reaches the page that
        // is opened.
        const auto action = open_action(c.row, "Shown (2)");
        // This has to be an ASSERT, because the lines below read through the optional. Once both
        // sides agree on being empty, there is nothing more to compare for that row.
        ASSERT_EQ(action.has_value(), c.opens.has_value()) << c.row.title << " " << c.row.status;
        if (!action) continue;
        EXPECT_EQ(action->id, "open:9");
        EXPECT_EQ(action->label, "Open Shown (2)");
        EXPECT_FALSE(action->main);
        EXPECT_EQ(action->opens, c.opens) << c.row.title;
    }
}

TEST(DownloadsCardTest, SizesInKilobytesThenMegabytesThenGigabytes) {
    // The unit is picked from the exact byte count, before rounding. That is why 1,048,575 bytes,
    // one short of a mebibyte, reads "1024 KB" and not "1 MB". A size that isn't zero reads as at
    // least 1 KB, though 300 bytes would round to 0. Gigabytes have one decimal: 3,145,728,000 /
    // 1,073,741,824 is 2.93, shown as "2.9 GB".
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "0 KB"},
        {300, "1 KB"},          // a few bytes still read as something
        {655'360, "640 KB"},    // a small file once read "0 MB" ("16% of 0 MB")
        {1'048'575, "1024 KB"},
        {12'582'912, "12 MB"},
        {1'572'864, "2 MB"},   // 1.5 MiB: a tie goes to the even digit
        {2'621'440, "2 MB"},   // 2.5 MiB
        {1'073'636'966, "1024 MB"}, // 1023.9 MiB still counts in MB
        {1'073'741'824, "1.0 GB"},
        {3'145'728'000, "2.9 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

// ---------------------------------------------------------------- whole cards

TEST(DownloadsCardTest, SignedOutAndEmptyCards) {
    Downloads downloads;
    auto signed_out = downloads.card(IdentityState::anonymous());
    ASSERT_TRUE(signed_out);
    // Whole cards are compared, so the fields not set here are checked too: both cards must leave
    // them at their defaults, with no actions, entries or connected mark.
    ConnectionCard expected;
    expected.title = "Downloads";
    expected.description = "Sign in to download titles for offline playback.";
    EXPECT_EQ(*signed_out, expected);

    auto empty = downloads.card(with_profile());
    ASSERT_TRUE(empty);
    // The same expected card is used again, so its title carries over from the signed-out case
    // while the description is replaced and a status is added.
    expected.description = "Use Download in the play menu to save a title. Downloaded titles appear first in the play "
                           "menu and work offline.";
    expected.status = "Nothing downloaded yet.";
    EXPECT_EQ(*empty, expected);
    // Reading a card creates no database.
    EXPECT_TRUE(folder_entries(downloads.data_folder()).empty());
}

TEST(DownloadsCardTest, ShowsTheFifteenNewestWithTheirLiveProgress) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    // The rows below are this run's own, not left by an earlier one.
    ASSERT_EQ(downloads.card(signed_in())->status, "Nothing downloaded yet.");
    // Five old queued rows, then fifteen finished ones.
    for (int i = 1; i <= 5; ++i)
        downloads.add_row(first_account(), stored_row(fmt::format("Old {}", i), "queued", path_text(folder / "o.mkv")));
    for (int i = 6; i <= 20; ++i)
        downloads.add_row(first_account(), stored_row(fmt::format("T{}", i), "done",
                                                      path_text(folder / fmt::format("T{}.mkv", i))));
    // Twenty rows are stored and fifteen fit, so the queued ones, being the oldest, fall off the
    // card. The waiting flag follows the rows shown, not all the rows stored.
    auto card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->connected);
    EXPECT_FALSE(card->waiting); // the queued rows are not among the fifteen shown
    ASSERT_EQ(card->actions.size(), 30u); // each finished one: Open, then Delete
    EXPECT_TRUE(card->status.starts_with("T20: ready offline\nT19: ready offline\n")) << card->status;
    // The lines are joined by line breaks with none after the last, so the status must end exactly
    // with the oldest row shown.
    EXPECT_TRUE(card->status.ends_with("\nT6: ready offline")) << card->status;

    // A running download: first starting, then with the progress the worker reports. The
    // other account's download of the same id does not show here.
    const auto running =
        downloads.add_row(first_account(), stored_row("Now", "downloading", path_text(folder / "Now.mkv")));
    // Row ids are counted per account, so two accounts can both have a download 21. Progress is
    // therefore kept under the account and the id together; with the id alone, this record would
    // turn the first account's line from "starting" into 50%.
    downloads.state->record_progress(DownloadKey{second_account(), running}, TransferProgress{1'048'576, 2'097'152});
    card = downloads.card(signed_in());
    EXPECT_TRUE(card->waiting);
    EXPECT_EQ(card->actions.front(), (CardAction{"cancel:21", "Cancel Now", false}));
    // The new row takes one of the fifteen places and pushes T6 out, which makes T7 the last one
    // shown.
    EXPECT_EQ(card->actions.back(), (CardAction{"delete:7", "Delete T7", false}));
    EXPECT_TRUE(card->status.starts_with("Now: starting\u2026\nT20: ready offline\n")) << card->status;
    ASSERT_EQ(card->entries.size(), 15u);
    // An entry ties a line to its buttons by their ids. Its own key has the prefix "download:", so
    // it can't be mistaken for an action id.
    EXPECT_EQ(card->entries.front(), (CardEntry{"download:21", "Now: starting\u2026", {"cancel:21"}}));
    // Now the record is under the right account: 1,048,576 of 4,194,304 bytes is 25%, and
    // 4,194,304 bytes is 4 MB. The card has to be asked for again, since the one already in hand
    // is a finished value.
    downloads.state->record_progress(DownloadKey{first_account(), running}, TransferProgress{1'048'576, 4'194'304});
    card = downloads.card(signed_in());
    EXPECT_TRUE(card->status.starts_with("Now: 25% of 4 MB\n")) << card->status;

    // A storage failure shows an empty card rather than an error.
    std::filesystem::remove(downloads.database(first_account()));
    // A directory in the place of the database file can't be opened as a database, which brings
    // about a storage failure without touching the code under test.
    std::filesystem::create_directories(downloads.database(first_account()));
    card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Nothing downloaded yet.");
    EXPECT_FALSE(card->connected);
    // The offline sources give way in the same manner: T20 is stored as done, but with unreadable
    // storage the answer is empty rather than an error.
    EXPECT_TRUE(downloads.sources(signed_in(), movie("T20")).is_empty());
}

TEST(DownloadsCardTest, RowsOfOneTitleReadApart) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    // Two sources of Heat downloaded, Ronin, then Heat again from a third source that failed.
    downloads.add_row(first_account(), stored_row("Heat", "done", path_text(folder / "Heat.mkv")));
    // The Heat rows all have the same stored title and differ in their files. The numbers expected
    // on the card, "(2)" and "(3)", agree with those in the file names.
    downloads.add_row(first_account(), stored_row("Heat", "done", path_text(folder / "Heat (2).mkv")));
    downloads.add_row(first_account(), stored_row("Ronin", "done", path_text(folder / "Ronin.mkv"), "imdb:tt0122690"));
    downloads.add_row(first_account(), stored_row("Heat", "failed", path_text(folder / "Heat (3).mkv"), "imdb:tt0113277",
                                                  "", "the server answered with error 404"));
    auto card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Heat (3): failed (the server answered with error 404)\nRonin: ready offline\n"
                            "Heat (2): ready offline\nHeat: ready offline");
    // Id and label are joined into one string so that a single comparison checks the order, the
    // ids and the wording together. Finished rows give Open before Delete; the failed one gives a
    // lone Clear, whose id still uses the verb "delete".
    std::vector<std::string> labels;
    for (const auto& action : card->actions) labels.push_back(action.id + " " + action.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"delete:4 Clear Heat (3)", "open:3 Open Ronin", "delete:3 Delete Ronin",
                                                "open:2 Open Heat (2)", "delete:2 Delete Heat (2)", "open:1 Open Heat",
                                                "delete:1 Delete Heat"}));
    // Each download is an entry of the card: its line with its own buttons, newest first.
    EXPECT_EQ(card->entries,
              (std::vector<CardEntry>{
                  {"download:4", "Heat (3): failed (the server answered with error 404)", {"delete:4"}},
                  {"download:3", "Ronin: ready offline", {"open:3", "delete:3"}},
                  {"download:2", "Heat (2): ready offline", {"open:2", "delete:2"}},
                  {"download:1", "Heat: ready offline", {"open:1", "delete:1"}}}));
    // Every Open of Heat opens the one title's page, by its own name.
    EXPECT_EQ(card->actions[3].opens, card->actions[5].opens);
    ASSERT_TRUE(card->actions[5].opens);
    EXPECT_EQ(card->actions[5].opens->title.title, "Heat");
    // The notices keep the name the download was saved under.
    EXPECT_EQ(downloads.action(signed_in(), "delete:2"), ServiceResult<std::string>("Removed Heat."));
}

// An episode's row, its buttons and the notices of its actions name it as the rest of the app
// does ("S1 E2"); the row keeps its stored title and its file its name.
TEST(DownloadsCardTest, AnEpisodeReadsAsTheAppNamesEpisodes) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    const MediaRef show = series("Show");
    // The rows below are this run's own, not left by an earlier one.
    ASSERT_TRUE(downloads.card(signed_in()));
    // A real file is written for the finished episode so that deleting it can be seen on disk. The
    // running one needs none, since it is only asked to cancel.
    write_file(folder / "Show S01E02.mkv", "episode");
    const auto done = downloads.add_row(
        first_account(), stored_row("Show S01E02", "done", path_text(folder / "Show S01E02.mkv"), "imdb:tt0903747", "1:2"));
    const auto running = downloads.add_row(
        first_account(), stored_row("Show S01E03", "downloading", path_text(folder / "Show S01E03.mkv"), "imdb:tt0903747", "1:3"));
    auto card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Show S1 E3: starting\u2026\nShow S1 E2: ready offline");
    std::vector<std::string> labels;
    for (const auto& action : card->actions) labels.push_back(action.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Cancel Show S1 E3", "Open Show S1 E2", "Delete Show S1 E2"}));
    // Open still opens the series' page on that episode.
    ASSERT_TRUE(card->actions[1].opens);
    // The series' name is taken from the stored "Show S01E02", not from the shown "Show S1 E2"; a
    // link carrying the episode's name would open the page under the wrong title.
    EXPECT_EQ(card->actions[1].opens->title.title, "Show");
    EXPECT_EQ(card->actions[1].opens->episode, episode_of(show, 1, 2));

    // Cancelling only notes the request, which is why the row is still there at the end of the
    // test. Deleting works at once, on the row and its file.
    EXPECT_EQ(downloads.action(signed_in(), fmt::format("cancel:{}", running)),
              ServiceResult<std::string>("Cancelling Show S1 E3."));
    EXPECT_EQ(downloads.action(signed_in(), fmt::format("delete:{}", done)),
              ServiceResult<std::string>("Removed Show S1 E2."));
    EXPECT_FALSE(std::filesystem::exists(folder / "Show S01E02.mkv"));
    const auto rows = downloads.rows(first_account());
    ASSERT_EQ(rows.size(), 1u);
    // The shown name is worked out on each reading: the row that is left still has the title in
    // its stored form.
    EXPECT_EQ(rows[0].title, "Show S01E03");
}

// ---------------------------------------------------------------- actions

TEST(DownloadsActionTest, ErrorsComeInTheirOrder) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    // Seven rows give the ids 1 to 7, so in the cases below 7 is the last id that exists and 8 is
    // one that doesn't.
    for (int i = 1; i <= 7; ++i)
        downloads.add_row(first_account(), stored_row(fmt::format("T{}", i), "failed", path_text(folder / "x.mkv")));
    const auto invalid = [](std::string text) { return make_request_error(std::move(text)); };
    // The cases pin the order of the checks. Text without a colon is an unknown action. Then the
    // number is read, before the verb is looked at, so "nothing:x" is an unknown download. Then
    // the row is looked up, so "pause:8" is gone, while "pause:7" gets as far as the verb and
    // fails there. A plus sign and leading zeros are accepted, spaces are not, and
    // 99999999999999999999 doesn't fit in 64 bits. Verbs are case-sensitive.
    const std::pair<std::string, ServiceResult<std::string>> cases[] = {
        {"refresh", std::unexpected(invalid("Unknown action."))},
        {"cancel:", std::unexpected(invalid("Unknown download."))},
        {"cancel:x", std::unexpected(invalid("Unknown download."))},
        {"cancel:7 ", std::unexpected(invalid("Unknown download."))},
        {"cancel: 7", std::unexpected(invalid("Unknown download."))},
        {"cancel:-", std::unexpected(invalid("Unknown download."))},
        {"cancel:+-7", std::unexpected(invalid("Unknown download."))},
        {"cancel:99999999999999999999", std::unexpected(invalid("Unknown download."))},
        {"nothing:x", std::unexpected(invalid("Unknown download."))},
        {"pause:7", std::unexpected(invalid("Unknown action."))},
        {"Cancel:7", std::unexpected(invalid("Unknown action."))},
        {"pause:8", std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That download is gone."))},
        {"cancel:-7", std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That download is gone."))},
        {"cancel:7", ServiceResult<std::string>("Cancelling T7.")},
        {"cancel:+7", ServiceResult<std::string>("Cancelling T7.")},
        {"cancel:007", ServiceResult<std::string>("Cancelling T7.")},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(downloads.action(signed_in(), id), expected) << id;
    // Being signed out is checked before anything else: the same "refresh" that is an unknown
    // action above gives "Not signed in." here.
    EXPECT_EQ(downloads.action(IdentityState::anonymous(), "refresh"),
              ServiceResult<std::string>(std::unexpected(invalid("Not signed in."))));
    // The request is kept under the account and the id together, so the other account's download 7
    // goes on undisturbed.
    EXPECT_TRUE(downloads.state->cancel_requested(DownloadKey{first_account(), 7}));
    EXPECT_FALSE(downloads.state->cancel_requested(DownloadKey{second_account(), 7}));

    // The listing's storage failure is the one transient error.
    std::filesystem::remove(downloads.database(first_account()));
    std::filesystem::create_directories(downloads.database(first_account()));
    // Unlike the card, which hides the same failure, an action has to report it: otherwise the
    // household would take the download for deleted. Transient marks it as something that may work
    // on another try.
    auto failed = downloads.action(signed_in(), "delete:1");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Your data could not be read or saved.");
    EXPECT_TRUE(failed.error().transient);
}

TEST(DownloadsActionTest, DeleteRemovesOnlyFilesOfItsOwnInsideTheFolder) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    TempDir elsewhere;
    write_file(folder / "Done.mkv", "done");
    // A failed row stores the path of the finished file, "Failed.mkv", but what it received so far
    // is beside it under the extension ".part". Clearing the row must find that file from the
    // stored path.
    write_file(folder / "Failed.part", "partial");
    write_file(folder / "Shared.mkv", "shared");
    write_file(elsewhere.path() / "target.mkv", "target");
    // The link lies inside the folder, exactly where the partial file of the "Linked" row would
    // be, and points to a file outside it.
    std::filesystem::create_symlink(elsewhere.path() / "target.mkv", folder / "Linked.part");
    write_file(elsewhere.path() / "Moved.mkv", "moved");
    const auto done = downloads.add_row(first_account(), stored_row("Done", "done", path_text(folder / "Done.mkv")));
    const auto failed =
        downloads.add_row(first_account(), stored_row("Failed", "failed", path_text(folder / "Failed.mkv")));
    const auto linked =
        downloads.add_row(first_account(), stored_row("Linked", "failed", path_text(folder / "Linked.mkv")));
    const auto moved =
        downloads.add_row(first_account(), stored_row("Moved", "done", path_text(elsewhere.path() / "Moved.mkv")));
    // This path starts with the folder's own path, so comparing the beginning of the text would
    // let it through. Once the ".." parts are resolved it leads two levels up, to the file written
    // below.
    const auto escaping = downloads.add_row(
        first_account(), stored_row("Escaping", "done", path_text(folder / ".." / ".." / "escape.mkv")));
    write_file(downloads.data_folder() / "downloads" / "escape.mkv", "not ours");
    // Two rows an older build gave one file.
    const auto shared_a = downloads.add_row(first_account(), stored_row("A", "done", path_text(folder / "Shared.mkv")));
    const auto shared_b = downloads.add_row(first_account(), stored_row("B", "done", path_text(folder / "Shared.mkv")));

    // The notice is the same whether or not a file was removed, since in each case the row goes.
    // The second row of the shared file is left out on purpose, so that the file still has an
    // owner when the checks below run.
    for (auto [id, title] : {std::pair{done, "Done"}, std::pair{failed, "Failed"}, std::pair{linked, "Linked"},
                             std::pair{moved, "Moved"}, std::pair{escaping, "Escaping"}, std::pair{shared_a, "A"}})
        EXPECT_EQ(downloads.action(signed_in(), fmt::format("delete:{}", id)),
                  ServiceResult<std::string>(fmt::format("Removed {}.", title)));
    EXPECT_FALSE(std::filesystem::exists(folder / "Done.mkv"));
    // Clearing a failed download takes what it received, but never through a link.
    EXPECT_FALSE(std::filesystem::exists(folder / "Failed.part"));
    // Both ends are checked: the link itself is left in place, and the next line shows that its
    // target still has its content.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "Linked.part"));
    EXPECT_EQ(read_file(elsewhere.path() / "target.mkv"), "target");
    EXPECT_EQ(read_file(elsewhere.path() / "Moved.mkv"), "moved");
    EXPECT_EQ(read_file(downloads.data_folder() / "downloads" / "escape.mkv"), "not ours");
    // Row A is gone, but row B still names this file, so deleting A must not take it.
    EXPECT_EQ(read_file(folder / "Shared.mkv"), "shared");
    const auto left = downloads.rows(first_account());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, shared_b);
    // B is the last row that names the shared file, so this time the file goes with the row.
    // Asking once more finds no row and gives the "gone" error.
    EXPECT_EQ(downloads.action(signed_in(), fmt::format("delete:{}", shared_b)),
              ServiceResult<std::string>("Removed B."));
    EXPECT_FALSE(std::filesystem::exists(folder / "Shared.mkv"));
    EXPECT_EQ(downloads.action(signed_in(), fmt::format("delete:{}", shared_b)),
              ServiceResult<std::string>(
                  std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That download is gone."))));
}

TEST(DownloadsActionTest, AFileTheFolderKeepsKeepsItsRow) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    write_file(folder / "Heat.mkv", "film");
    write_file(folder / "Ronin.part", "partial");
    const auto heat = downloads.add_row(first_account(), stored_row("Heat", "done", path_text(folder / "Heat.mkv")));
    const auto ronin = downloads.add_row(first_account(), stored_row("Ronin", "failed", path_text(folder / "Ronin.mkv"),
                                                                     "imdb:tt0122690", "", "cancelled"));
    // No file is written for this row, so there is nothing on disk that could refuse to be
    // removed.
    const auto gone = downloads.add_row(first_account(), stored_row("Gone", "done", path_text(folder / "Gone.mkv")));
    // The part of the message that both refusals share; the loop puts the title in front. It names
    // the folder, so that the household knows which one to change.
    const std::string refusal = fmt::format(" couldn't be removed: the downloads folder ({}) doesn't allow changes. "
                                            "Allow them, then try again.",
                                            path_text(folder));
    {
        // The lock lasts for this block. The folder has to be writable again before the checks
        // after it, which delete the same rows successfully.
        LockedFolder locked(folder);
        if (!locked.locked()) GTEST_SKIP() << "no way to lock a folder here";
        for (auto [id, title] : {std::pair{heat, "Heat"}, std::pair{ronin, "Ronin"}}) {
            auto refused = downloads.action(signed_in(), fmt::format("delete:{}", id));
            ASSERT_FALSE(refused) << title;
            EXPECT_EQ(refused.error().message, title + refusal);
            // Not transient, in contrast to the storage failure above: trying again changes
            // nothing until someone changes the folder's permissions.
            EXPECT_FALSE(refused.error().transient);
        }
        // A row whose file is gone already has nothing to keep it.
        EXPECT_EQ(downloads.action(signed_in(), fmt::format("delete:{}", gone)),
                  ServiceResult<std::string>("Removed Gone."));
    }
    // Heat and Ronin are the two left. Had a row been dropped although its file stayed, the card
    // would have no button left with which to remove that file.
    const auto rows = downloads.rows(first_account());
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(read_file(folder / "Heat.mkv"), "film");
    EXPECT_EQ(read_file(folder / "Ronin.part"), "partial");
    // Once the folder allows it, the same buttons remove them.
    EXPECT_EQ(downloads.action(signed_in(), fmt::format("delete:{}", heat)), ServiceResult<std::string>("Removed Heat."));
    EXPECT_EQ(downloads.action(signed_in(), fmt::format("delete:{}", ronin)),
              ServiceResult<std::string>("Removed Ronin."));
    EXPECT_TRUE(folder_entries(folder).empty());
    EXPECT_TRUE(downloads.rows(first_account()).empty());
}

// ---------------------------------------------------------------- offline sources

TEST(OfflineSourcesTest, OnlyFinishedFilesOfThatTitleOrEpisode) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    const MediaRef heat = movie("Heat");
    const MediaRef show = series("Show");
    write_file(folder / "Heat.mkv", "film");
    write_file(folder / "Show S01E02.mkv", "episode");
    write_file(folder / "Queued.mkv", "not yet");
    const auto film = downloads.add_row(first_account(), stored_row("Heat", "done", path_text(folder / "Heat.mkv")));
    const auto episode = downloads.add_row(
        first_account(),
        stored_row("Show S01E02", "done", path_text(folder / "Show S01E02.mkv"), "imdb:tt0903747", "1:2"));
    // The three rows from here on each fail one condition: this one has a file but isn't finished,
    // the next is finished but has no file, and the last points to the good file but has failed.
    // Looking at the status alone or at the file alone would offer one row too many.
    downloads.add_row(first_account(), stored_row("Heat", "queued", path_text(folder / "Queued.mkv")));
    downloads.add_row(first_account(), stored_row("Heat", "done", path_text(folder / "Removed by hand.mkv")));
    downloads.add_row(first_account(), stored_row("Heat", "failed", path_text(folder / "Heat.mkv")));

    // The rows were stored for the first account and are asked for here with a profile, later with
    // the plain sign-in; both must reach the same downloads.
    auto offered = downloads.sources(with_profile(), heat);
    ASSERT_TRUE(offered.is_ready());
    // The row reads by the download's name, and plays by its reference: no path is shown.
    const SourceEntry expected{fmt::format("download#{}", film), "Downloads", "Downloaded \u00b7 Plays offline",
                               "Heat", download_reference(first_account(), film), {}};
    EXPECT_EQ(offered.value(), std::vector<SourceEntry>{expected});
    // The reference is turned into a path only at this point. The expected path is made canonical
    // because the temporary folder may itself be reached through a link, and the two texts would
    // then differ.
    EXPECT_EQ(downloads.resolve(with_profile(), offered.value()[0].url),
              ServiceResult<std::string>(std::filesystem::canonical(folder / "Heat.mkv").string()));

    offered = downloads.sources(signed_in(), show, episode_of(show, 1, 2));
    ASSERT_TRUE(offered.is_ready());
    ASSERT_EQ(offered.value().size(), 1u);
    EXPECT_EQ(offered.value()[0].key, fmt::format("download#{}", episode));
    // Its row names the episode as the rest of the app does; the file keeps its stored name.
    EXPECT_EQ(offered.value()[0].title, "Show S1 E2");
    EXPECT_EQ(downloads.resolve(signed_in(), offered.value()[0].url),
              ServiceResult<std::string>(std::filesystem::canonical(folder / "Show S01E02.mkv").string()));

    // One question that must find nothing, with a reason that is printed if it does find
    // something.
    struct Miss {
        std::string why;
        IdentityState identity;
        MediaRef title;
        std::optional<EpisodeRef> episode;
    };
    const Miss misses[] = {
        {"signed out", IdentityState::anonymous(), heat, std::nullopt},
        {"another account", signed_in_other(), heat, std::nullopt},
        {"the series without an episode", signed_in(), show, std::nullopt},
        {"another episode", signed_in(), show, episode_of(show, 2, 1)},
        {"a film asked as an episode", signed_in(), heat, episode_of(heat, 1, 2)},
        {"another title", signed_in(), movie("Ronin", "tt0122690"), std::nullopt},
    };
    // The files and finished rows are all still in place here, so an empty answer comes from the
    // identity, title or episode not matching. The film asked for as an episode shows that the
    // episode text must agree even when the title's id does.
    for (const auto& miss : misses)
        EXPECT_TRUE(downloads.sources(miss.identity, miss.title, miss.episode).is_empty()) << miss.why;

    // A finished file removed by hand is no longer offered, though the card still lists it.
    std::filesystem::remove(folder / "Heat.mkv");
    // The file is looked for at the time of asking, not when the download ends, so the very same
    // question that gave an entry above now gives none.
    EXPECT_TRUE(downloads.sources(signed_in(), heat).is_empty());
    EXPECT_NE(downloads.card(signed_in())->status.find("Heat: ready offline"), std::string::npos);
}

TEST(OfflineSourcesTest, ATitlesFinishedDownloadsForAPageWithoutTheNetwork) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    const MediaRef show = series("Show");
    // There is a file for S01E05, whose row has an unreadable episode text, so only that text can
    // keep it off the list. S01E03 gets a row but no file.
    for (const char* name : {"Show S01E02.mkv", "Show S01E01.mkv", "Show S02E01.mkv", "Show S01E05.mkv", "Heat.mkv"})
        write_file(folder / name, "video");
    const auto episode = [&](std::string title, std::string number, const char* status = "done") {
        // The file name must be made before the title is moved into the row below; after the move
        // the title's content can't be relied on.
        const std::string file = title + ".mkv";
        downloads.add_row(first_account(),
                          stored_row(std::move(title), status, path_text(folder / file), "imdb:tt0903747", std::move(number)));
    };
    // The rows go in out of order, the second season first, so the expected list can only come
    // from sorting by season and episode and not from the order of storage.
    episode("Show S02E01", "2:1");
    episode("Show S01E02", "1:2");
    episode("Show S01E01", "1:1");
    episode("Show S01E02", "1:2"); // a second copy: listed once
    episode("Show S01E03", "1:3");  // its file is gone
    episode("Show S01E04", "1:4", "queued");
    episode("Show S01E05", "x");    // not an episode text
    downloads.add_row(first_account(), stored_row("Heat", "done", path_text(folder / "Heat.mkv")));

    const auto of = [&](std::uint32_t season, std::uint32_t number, std::string title) {
        return FinishedDownload{episode_of(show, season, number), std::move(title)};
    };
    auto finished = downloads.finished(with_profile(), show.id);
    ASSERT_TRUE(finished.is_ready());
    // Of the seven rows of the show three remain, with the names the app uses for episodes. A film
    // is listed by the same call, with no episode and its plain title.
    EXPECT_EQ(finished.value(), (std::vector<FinishedDownload>{of(1, 1, "Show S1 E1"), of(1, 2, "Show S1 E2"),
                                                               of(2, 1, "Show S2 E1")}));
    finished = downloads.finished(signed_in(), movie("Heat").id);
    ASSERT_TRUE(finished.is_ready());
    EXPECT_EQ(finished.value(), (std::vector<FinishedDownload>{{std::nullopt, "Heat"}}));
    EXPECT_TRUE(downloads.finished(IdentityState::anonymous(), show.id).is_empty());
    EXPECT_TRUE(downloads.finished(signed_in_other(), show.id).is_empty());
    // Ronin has no rows at all, and the answer is the same empty state as for an account that
    // isn't allowed to see the downloads, not a ready list of length zero.
    EXPECT_TRUE(downloads.finished(signed_in(), movie("Ronin", "tt0122690").id).is_empty());
}

} // namespace
} // namespace nortavine::downloads
