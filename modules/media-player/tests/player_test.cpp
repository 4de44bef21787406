// The player against the real libmpv, headless (no picture, no sound device), on clips that
// ffmpeg makes when the tests start.
#include "player_fixture.hpp"

#include "log_capture.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"

#include <httplib.h>

namespace nortavine {

namespace player_testing {
// Set once by Clips::SetUp and read afterwards by the tests. It is still an empty path while
// static objects are being built, so nothing may take a path from it before the tests run.
fs::path g_folder;
}

namespace {

using namespace player_testing;

// A four-second clip: a test picture, English and French sound, English subtitles inside.
class Clips : public ::testing::Environment {
public:
    // GoogleTest runs this once, before the first test. The ASSERT at its end matters: a fatal
    // failure in a global set-up keeps the tests from running, instead of letting each of them
    // fail on a missing clip.
    void SetUp() override {
        // No sound device for the players that use SDL's sound, on any machine: set here, before
        // any player's threads run.
        ::setenv("SDL_AUDIODRIVER", "nortavine-no-such-driver", 1);
        // The process id keeps two runs of this program on one machine from writing into, or
        // deleting, each other's files.
        g_folder = fs::temp_directory_path() / ("nortavine-player-" + std::to_string(::getpid()));
        fs::create_directories(g_folder);
        write_file(g_folder / "inside.srt", "1\n00:00:00,000 --> 00:00:04,000\nHello from inside\n");
        write_file(g_folder / "outside.srt", "1\n00:00:00,000 --> 00:00:04,000\nHallo von draussen\n");
        // The four inputs are numbered in the order given: 0 the picture, 1 the 440 Hz tone, 2 the
        // 880 Hz tone, 3 the subtitles. The -map options keep that order in the clip, and the
        // tests count on it: audio track 0 is English without a title, audio track 1 is French
        // with the title Doublage. Moving an input or a -map changes which track the language
        // options after it describe.
        const std::string command =
            std::string(NORTAVINE_FFMPEG) +
            " -hide_banner -loglevel error -y -f lavfi -i testsrc=duration=4:size=160x120:rate=25"
            " -f lavfi -i sine=frequency=440:duration=4 -f lavfi -i sine=frequency=880:duration=4"
            " -i " + (g_folder / "inside.srt").string() +
            " -map 0 -map 1 -map 2 -map 3 -c:v mpeg4 -c:a aac -c:s srt"
            " -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra -metadata:s:a:1 title=Doublage"
            " -metadata:s:s:0 language=eng " + (g_folder / "clip.mkv").string();
        ASSERT_EQ(run(command), 0) << command;
    }
    void TearDown() override { fs::remove_all(g_folder); }
};

// The variable exists only so that the registration runs during static initialisation, ahead of
// the test run. GoogleTest takes ownership of the environment and deletes it, so nothing here may.
const auto* const g_clips = ::testing::AddGlobalTestEnvironment(new Clips);

// Plays the whole clip in real time, then checks the complete list of recorded events: their
// order, their spacing, and that the finish came once and last.
TEST_F(PlayerTest, PlaysAFileToItsEndReportingProgressAndFinishedOnce) {
    EXPECT_EQ(player_->status().state, PlayerState::Idle);
    ASSERT_TRUE(player_->play(kViewer, request_for(clip())));
    EXPECT_EQ(player_->status().state, PlayerState::Loading) << "accepted at once, loading in the background";
    EXPECT_EQ(player_->status().title, "Test clip");

    ASSERT_TRUE(wait_state(PlayerState::Playing));
    // The duration is optional and is waited for on its own: reaching Playing is not taken as a
    // promise that the length is known yet.
    ASSERT_TRUE(wait_until([&] { return player_->status().duration.has_value(); }));
    EXPECT_NEAR(seconds(player_->status().duration), 4.0, 0.1);

    ASSERT_TRUE(wait_state(PlayerState::Ended));
    EXPECT_NEAR(seconds(player_->status().position), 4.0, 0.2);
    ASSERT_TRUE(events_.wait_for<PlaybackFinished>(1));
    std::this_thread::sleep_for(700ms); // more than one report interval after the end
    const auto finished = events_.of<PlaybackFinished>();
    ASSERT_EQ(finished.size(), 1u) << "finished once at the end of the file";
    EXPECT_EQ(finished[0].identity, kViewer);
    EXPECT_EQ(finished[0].title.title, "Test clip");

    // Progress every tenth tick while playing, none after the end.
    const auto all = events_.all();
    // Arrival times are kept for the spacing check further down. The last position starts at -1 so
    // that a first report at 0 s passes the comparison.
    std::vector<std::chrono::steady_clock::time_point> progress_times;
    double last_position = -1;
    for (const auto& seen : all) {
        if (const auto* progress = std::get_if<PlaybackProgress>(&seen.event)) {
            EXPECT_EQ(progress->identity, kViewer);
            // Equal positions are allowed, going backwards is not.
            EXPECT_GE(std::chrono::duration<double>(progress->position).count(), last_position);
            last_position = std::chrono::duration<double>(progress->position).count();
            EXPECT_NEAR(seconds(progress->duration), 4.0, 0.1);
            progress_times.push_back(seen.at);
        } else {
            // Only progress and finished events may turn up. Any other kind of event in the list
            // fails here.
            EXPECT_TRUE(std::holds_alternative<PlaybackFinished>(seen.event));
        }
    }
    // The list was copied 700 ms after the finish, so a progress report sent late would stand
    // behind it and be caught here.
    EXPECT_TRUE(std::holds_alternative<PlaybackFinished>(all.back().event));
    // Four seconds at 500 ms make about eight reports. Asking for five leaves room for a slow
    // machine and for the edges at start and end.
    ASSERT_GE(progress_times.size(), 5u) << "4 s of playback at one report per 500 ms";
    for (std::size_t i = 1; i < progress_times.size(); ++i) {
        // The bounds sit around the nominal 500 ms so that both mistakes show: a skipped report
        // leaves a gap of about 1000 ms, over 800, and an extra one halfway leaves about 250 ms,
        // under 350.
        const auto gap = progress_times[i] - progress_times[i - 1];
        EXPECT_GT(gap, 350ms);
        EXPECT_LT(gap, 800ms);
    }
}

// Works mostly on a paused clip, so that positions stand still and can be compared within 0.2 s
// while commands are handled in the background.
TEST_F(PlayerTest, PauseSeekAndReportBeforeEachCommand) {
    ASSERT_TRUE(player_->play(kViewer, request_for(clip())));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    player_->command(player_command::SetPaused{true});
    ASSERT_TRUE(wait_state(PlayerState::Paused));

    // Counted before the seek is sent, so the wait below asks for one report more than there
    // already was, not for one left from before.
    const auto before = events_.of<PlaybackProgress>().size();
    player_->command(player_command::SeekAbsolute{2.5});
    ASSERT_TRUE(events_.wait_for<PlaybackProgress>(before + 1, 2s)) << "a report before the command";
    ASSERT_TRUE(wait_until([&] { return std::abs(seconds(player_->status().position) - 2.5) < 0.2; }));
    EXPECT_EQ(player_->status().state, PlayerState::Paused);

    // Counts from where the last seek landed: 2.5 - 1.0 = 1.5 s. The wait above made sure that
    // seek had arrived, otherwise the sum would start from another place.
    player_->command(player_command::SeekRelative{-1.0});
    ASSERT_TRUE(wait_until([&] { return std::abs(seconds(player_->status().position) - 1.5) < 0.2; }));

    player_->command(player_command::TogglePause{});
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    player_->command(player_command::TogglePause{});
    ASSERT_TRUE(wait_state(PlayerState::Paused));
    // The progress published before the last command carries the paused position.
    ASSERT_TRUE(wait_until([&] {
        auto progress = events_.of<PlaybackProgress>();
        return !progress.empty() && std::chrono::duration<double>(progress.back().position).count() > 1.4;
    }));

    player_->command(player_command::Stop{});
    ASSERT_TRUE(wait_state(PlayerState::Idle));
    // Counted only once Idle shows, so whatever the Stop itself reports is already included. The
    // 700 ms that follow are longer than one 500 ms report interval.
    const auto after_stop = events_.all().size();
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(events_.all().size(), after_stop) << "nothing is reported once stopped";
    EXPECT_TRUE(events_.of<PlaybackFinished>().empty()) << "stopping early is not finishing";
}

// A seek far past the end, paused or playing: the file ends at its own end (its last pictures
// decoded and played out, not the picture from before the seek), and says so once.
TEST_F(PlayerTest, ASeekPastTheEndFinishesAtTheEnd) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        // Events pile up over both passes, so each pass counts from its own start: the first waits
        // for one finish in all, the second for two.
        const std::size_t finished = events_.of<PlaybackFinished>().size();
        ASSERT_TRUE(paused_at_one_second());
        if (!paused) {
            player_->command(player_command::SetPaused{false});
            ASSERT_TRUE(wait_state(PlayerState::Playing));
        }
        // From about 1 s this asks for about 31 s in a clip of 4 s.
        player_->command(player_command::SeekRelative{30.0});
        // Sent after the seek on purpose: in the paused pass the seek is given while the clip
        // still stands still, and play is pressed only then.
        if (paused) player_->command(player_command::SetPaused{false});
        ASSERT_TRUE(wait_state(PlayerState::Ended));
        EXPECT_NEAR(seconds(player_->status().position), 4.0, 0.1) << "at the end, not where the seek began";
        ASSERT_TRUE(events_.wait_for<PlaybackFinished>(finished + 1));
        // Back to Idle before the next pass. Otherwise the Ended state of this pass could satisfy
        // a wait of the next one.
        player_->command(player_command::Stop{});
        ASSERT_TRUE(wait_state(PlayerState::Idle));
    }
}

// Right pressed past the end while paused ends the file at once, on its own last picture; more
// seeks past it once at the end (quick taps) leave it there, finished, not paused short of it.
TEST_F(PlayerTest, ASeekPastTheEndWhilePausedFinishesAtOnceAndFurtherOnesKeepIt) {
    ASSERT_TRUE(paused_at_one_second());

    player_->command(player_command::SeekRelative{10.0});
    ASSERT_TRUE(wait_state(PlayerState::Ended)) << "without a press of play";
    EXPECT_NEAR(seconds(player_->status().position), 4.0, 0.1);
    ASSERT_TRUE(events_.wait_for<PlaybackFinished>(1));

    for (int tap = 0; tap < 3; ++tap) player_->command(player_command::SeekRelative{10.0});
    player_->command(player_command::SeekAbsolute{60.0});
    // Handled in order: once the volume shows, so were the seeks before it.
    player_->command(player_command::SetVolume{37});
    ASSERT_TRUE(wait_until([&] { return player_->status().volume == 37; }));
    // A wait turned round: it looks for the state leaving Ended and has to run out of time. That
    // watches the whole 1.5 s, where a single look could miss a short slip back to Paused or
    // Playing.
    EXPECT_FALSE(wait_until([&] { return player_->status().state != PlayerState::Ended; }, 1500ms))
        << "it left the end for " << seconds(player_->status().position) << " s";
    EXPECT_NEAR(seconds(player_->status().position), 4.0, 0.1);
    // Five seeks past the end were sent in all, one from the pause and four at the end, and
    // together they count as one finish.
    EXPECT_EQ(events_.of<PlaybackFinished>().size(), 1u);

    // Back from the end goes back as always.
    player_->command(player_command::SeekAbsolute{2.0});
    ASSERT_TRUE(wait_until([&] { return std::abs(seconds(player_->status().position) - 2.0) < 0.2; }));
    // Any state but Ended passes; whether the clip then plays or stands paused is left open here.
    EXPECT_NE(player_->status().state, PlayerState::Ended);
}

// Follows the choice of tracks through its three ways: the language lists in the request, a choice
// by track id, and stepping to the next track.
TEST_F(PlayerTest, PreferredLanguagesPickTracksAndTracksCanBeChosen) {
    auto request = request_for(clip());
    // French is named first although English is the first audio track in the file, so a player
    // that simply took the first track would fail below.
    request.settings.audio_languages = "fra,eng";
    request.settings.subtitle_languages = "eng";
    ASSERT_TRUE(player_->play(kViewer, request));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    // Holds the four-second clip still, so that it does not reach its end while the track checks
    // and their waits go on.
    player_->command(player_command::SetPaused{true});

    auto audio = player_->audio_tracks();
    ASSERT_EQ(audio.size(), 2u);
    // A track without a title is labelled by its language alone. The second one has a title and
    // shows both, the title first and the language in brackets.
    EXPECT_EQ(audio[0].label, "English");
    EXPECT_FALSE(audio[0].selected);
    EXPECT_EQ(audio[1].label, "Doublage (French)");
    EXPECT_TRUE(audio[1].selected) << "French comes first in the household's languages";
    auto subtitles = player_->subtitle_tracks();
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_TRUE(subtitles[0].selected);
    ASSERT_TRUE(wait_until([&] { return player_->status().audio_label == "Doublage (French)"; }));
    EXPECT_EQ(player_->status().subtitle_label, "English");

    player_->command(player_command::SelectAudio{audio[0].id});
    // No id means subtitles off. The track stays in the list and is merely no longer selected,
    // which is why the check below still expects one entry.
    player_->command(player_command::SelectSubtitle{std::nullopt});
    // Both lists are fetched anew on each try, and the sizes are compared before any index is
    // used, so a list that is briefly shorter makes the condition false and is not read past its
    // end.
    ASSERT_TRUE(wait_until([&] {
        auto now = player_->audio_tracks();
        auto subs = player_->subtitle_tracks();
        return now.size() == 2 && now[0].selected && !now[1].selected && subs.size() == 1 && !subs[0].selected;
    }));
    ASSERT_TRUE(wait_until([&] { return !player_->status().subtitle_label.has_value(); }));
    EXPECT_EQ(player_->status().audio_label, "English");

    // With two audio tracks and the first in use, one step leads to the second.
    player_->command(player_command::CycleAudio{});
    ASSERT_TRUE(wait_until([&] { return player_->audio_tracks().at(1).selected; }));
    // Subtitles are off at this point, so the step leads from none to the only track.
    player_->command(player_command::CycleSubtitles{});
    ASSERT_TRUE(wait_until([&] { return player_->subtitle_tracks().at(0).selected; }));
}

// A computer whose sound device cannot be opened plays on as if muted: the file's audio track is
// still the one in use, so the Audio menu marks it and the controls name it.
TEST_F(PlayerTest, WithoutASoundDeviceTheAudioTrackStaysInUse) {
    MediaPlayerOptions options = headless();
    // SDL's sound, which this program points at a driver that is not there (the clips' set-up).
    options.audio_output = "sdl";
    // The sound output is one of the options a player is started with, so the test lets go of the
    // fixture's player and starts another with its own options.
    player_.reset();
    start(options);
    ASSERT_TRUE(player_->play(kViewer, request_for(clip())));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    // A position that moves on shows that playback does not hang on a sound device to keep time.
    // Reaching Playing alone would not show it.
    ASSERT_TRUE(wait_until([&] { return seconds(player_->status().position) > 0.5; })) << "it plays on";
    ASSERT_TRUE(wait_until([&] { return player_->status().audio_label.has_value(); }));
    EXPECT_EQ(player_->status().audio_label, "English");
    const auto audio = player_->audio_tracks();
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_TRUE(audio[0].selected);
    EXPECT_FALSE(audio[1].selected);
}

// Uses a small web server on this machine, because the external subtitles are given to the player
// by their http address.
TEST_F(PlayerTest, ExternalSubtitlesJoinTheTracksAndTheChosenOneShows) {
    httplib::Server server;
    server.Get("/subtitles/de.srt", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("1\n00:00:00,000 --> 00:00:04,000\nHallo\n", "application/x-subrip");
    });
    // The system picks a free port, so no fixed one can be taken already. Binding comes before
    // listening because the port number is needed for the address below.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);

    auto request = request_for(clip());
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/subtitles/de.srt";
    // The third value is the label, and it is shown as given: the track list below has to say "deu
    // (Test add-on)", not a name made from the language.
    request.subtitles.push_back({address, "deu", "deu (Test add-on)"});
    request.subtitles.push_back({"file:///etc/passwd", "xxx", "not from the network"});
    // The choice is made by address. It has to match an entry in the list above, and it wins over
    // the English track inside the file.
    request.subtitle_choice = address;
    ASSERT_TRUE(player_->play(kViewer, request));
    ASSERT_TRUE(wait_state(PlayerState::Playing));

    ASSERT_TRUE(wait_until([&] { return player_->subtitle_tracks().size() == 2; }))
        << "the file's own track and the external one; a local file is never added";
    const auto subtitles = player_->subtitle_tracks();
    EXPECT_EQ(subtitles[0].label, "English");
    EXPECT_FALSE(subtitles[0].selected);
    EXPECT_EQ(subtitles[1].label, "deu (Test add-on)");
    EXPECT_TRUE(subtitles[1].selected);

    player_->command(player_command::Stop{});
    // stop() makes listen_after_bind() return, and only then can the join finish. The server has
    // to outlive its thread, which uses it by reference.
    server.stop();
    serving.join();
}

// Pins down the order of events at the change: one last report for the old item at its own
// position, then nothing but reports for the new one.
TEST_F(PlayerTest, ANewRequestReportsTheOldItemAndReplacesIt) {
    ASSERT_TRUE(player_->play(kViewer, request_for(clip(), "First")));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    // Paused at a known place, so that the final report of the first item can be compared with 1.0
    // s.
    player_->command(player_command::SetPaused{true});
    player_->command(player_command::SeekAbsolute{1.0});
    ASSERT_TRUE(wait_until([&] { return std::abs(seconds(player_->status().position) - 1.0) < 0.2; }));

    // Also serves as an index: with this many events recorded, the next one lands at exactly this
    // position in the list, and that has to be the report on the first item.
    const auto before = events_.all().size();
    ASSERT_TRUE(player_->play(kViewer, request_for(clip(), "Second")));
    EXPECT_EQ(player_->status().title, "Second");
    ASSERT_TRUE(events_.wait_for<PlaybackProgress>(1));
    // The first item was paused and no command follows, so reaching Playing shows that the pause
    // is not carried over to the new item.
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    // At least three new events: the last report of the first item and two of the second, so that
    // the loop below has something to check.
    ASSERT_TRUE(wait_until([&] { return events_.all().size() > before + 2; }));

    const auto all = events_.all();
    const auto& replaced = std::get<PlaybackProgress>(all.at(before).event);
    EXPECT_EQ(replaced.title.title, "First");
    EXPECT_NEAR(std::chrono::duration<double>(replaced.position).count(), 1.0, 0.2);
    for (std::size_t i = before + 1; i < all.size(); ++i) {
        const auto* progress = std::get_if<PlaybackProgress>(&all[i].event);
        // A finished event would fail here too: being replaced does not count as finishing, and
        // the second clip has not reached its end yet.
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->title.title, "Second");
        EXPECT_LT(std::chrono::duration<double>(progress->position).count(), 3.5)
            << "no position of the first file is taken for the second";
    }
}

// Changes sound settings during playback and watches them through the status, since there is no
// sound device to listen to.
TEST_F(PlayerTest, NightModeAndVolume) {
    auto request = request_for(clip());
    request.settings.volume = 180;
    ASSERT_TRUE(player_->play(kViewer, request));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    ASSERT_TRUE(wait_until([&] { return player_->status().volume == 100; })) << "capped at 100";
    // The step down to 40 is needed for the next check. Without it, a volume of 100 after the 250
    // could simply be the old value.
    player_->command(player_command::SetVolume{40});
    ASSERT_TRUE(wait_until([&] { return player_->status().volume == 40; }));
    player_->command(player_command::SetVolume{250});
    ASSERT_TRUE(wait_until([&] { return player_->status().volume == 100; }));

    EXPECT_FALSE(player_->status().night_mode);
    player_->command(player_command::SetNightMode{true});
    ASSERT_TRUE(wait_until([&] { return player_->status().night_mode; }));
    EXPECT_EQ(player_->status().state, PlayerState::Playing) << "the filter keeps the sound going";
    player_->command(player_command::SetNightMode{false});
    ASSERT_TRUE(wait_until([&] { return !player_->status().night_mode; }));

    // With no picture there is nothing to measure. One area with values and one with the defaults
    // are sent, and playback has to stay as it is.
    player_->command(player_command::SetVideoArea{VideoArea{true, 0.5f, 0.1f, 0.05f, 0.3f}});
    player_->command(player_command::SetVideoArea{VideoArea{}});
    EXPECT_EQ(player_->status().state, PlayerState::Playing);
}

// A missing file is not refused by play(): the request is accepted, and the failure shows later as
// the Error state with its message.
TEST_F(PlayerTest, AMissingFileEndsInAnErrorWithAMessage) {
    ASSERT_TRUE(player_->play(kViewer, request_for((g_folder / "no-such-clip.mkv").string())));
    ASSERT_TRUE(wait_state(PlayerState::Error));
    EXPECT_EQ(player_->status().error, "This video couldn't be opened.");
    // Neither progress nor a finish may be reported for an item that never opened.
    EXPECT_TRUE(events_.all().empty());

    // The player recovers with the next request.
    ASSERT_TRUE(player_->play(kViewer, request_for(clip())));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    EXPECT_TRUE(player_->status().error.empty());
}

// A file whose index sits at its end, from a server that cannot send parts of it: libmpv calls
// that the end of the file. Nothing played, so it is an error, and the title is not finished.
TEST_F(PlayerTest, AStreamThatEndsBeforeAnyOfItPlayedIsAnErrorNotTheEnd) {
    const fs::path tail_index = g_folder / "tail-index.mp4";
    // ffmpeg writes an mp4's index behind the media data unless told otherwise, which gives the
    // file this case needs. Only the picture and the first audio track are taken along.
    const std::string command = std::string(NORTAVINE_FFMPEG) +
                                " -hide_banner -loglevel error -y -i " + clip() +
                                " -map 0:v -map 0:a:0 -c:v mpeg4 -c:a aac " + tail_index.string();
    ASSERT_EQ(run(command), 0) << command;
    // Kept in memory for the whole test. The server's handler refers to this string instead of
    // copying it, so it must stay until the serving thread has been joined.
    const std::string bytes = read_file(tail_index);
    httplib::Server server;
    server.Get("/tail-index.mp4", [&](const httplib::Request&, httplib::Response& response) {
        // Streamed whole every time: no length, no parts.
        response.set_chunked_content_provider("video/mp4", [&bytes](std::size_t offset, httplib::DataSink& sink) {
            // Called again and again with the offset reached so far, sending at most 65536 bytes
            // each time. A file of 150000 bytes goes out as 65536, 65536 and 18928, and the call
            // after that ends the response.
            if (offset < bytes.size()) sink.write(bytes.data() + offset, std::min<std::size_t>(65536, bytes.size() - offset));
            else sink.done();
            return true;
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    ASSERT_TRUE(player_->play(kViewer, request_for("http://127.0.0.1:" + std::to_string(port) + "/tail-index.mp4")));
    // The result is kept and asserted only after the server has stopped. An ASSERT that fails
    // returns from the test at once, and destroying a thread that was not joined ends the whole
    // program.
    const bool failed = wait_state(PlayerState::Error);
    server.stop();
    serving.join();
    ASSERT_TRUE(failed) << "state " << static_cast<int>(player_->status().state);
    EXPECT_EQ(player_->status().error, "This video couldn't be opened.");
    EXPECT_TRUE(events_.of<PlaybackFinished>().empty());
}

// These addresses are turned down by play() itself, in its return value. They never become the
// current item, so neither state nor title of the running clip may change.
TEST_F(PlayerTest, RefusedAddressesLeaveWhatPlaysAlone) {
    ASSERT_TRUE(player_->play(kViewer, request_for(clip())));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    for (const char* address : {"edl://%10%/etc/passwd", "ftp://files.example.test/a.mkv", "relative.mkv",
                                "av://lavfi:sine", "https://cdn.example.test/a\n.mkv"}) {
        auto refused = player_->play(kViewer, request_for(address));
        ASSERT_FALSE(refused) << address;
        EXPECT_EQ(refused.error(), "This address can't be played.");
    }
    // An empty address gets a message of its own, apart from the one for addresses that cannot be
    // played.
    auto empty = player_->play(kViewer, request_for(""));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "There is no address to play.");
    EXPECT_EQ(player_->status().state, PlayerState::Playing);
    EXPECT_EQ(player_->status().title, "Test clip");
}

// Runs one trailer request against four settings of the tool: one that answers, one that fails,
// and two that do not exist. Each needs a new player, as the tool is named in the start options.
TEST_F(PlayerTest, TrailerPagesPlayThroughTheLookupTool) {
    httplib::Server server;
    server.set_mount_point("/media", g_folder.string());
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);

    // A stand-in for the lookup tool: prints the clip's address as the stream.
    const fs::path tool = g_folder / "lookup-ok";
    write_file(tool, "#!/bin/sh\necho http://127.0.0.1:" + std::to_string(port) + "/media/clip.mkv\n");
    // A file just written is not executable. Without this the script could not be run, and the
    // test would see a missing tool instead of a working one.
    fs::permissions(tool, fs::perms::owner_all);
    const fs::path broken = g_folder / "lookup-broken";
    // Complains on the error output and exits with 1. The viewer gets the player's own sentence,
    // not this text.
    write_file(broken, "#!/bin/sh\necho 'ERROR: Video unavailable' >&2\nexit 1\n");
    fs::permissions(broken, fs::perms::owner_all);

    auto options = headless();
    options.trailer_tool = tool;
    start(options);
    auto trailer = request_for("https://www.youtube.com/watch?v=dQw4w9WgXcQ", "Film (trailer)");
    trailer.title.kind = MediaKind::Other;
    ASSERT_TRUE(player_->play(kViewer, trailer));
    EXPECT_EQ(player_->status().state, PlayerState::Loading);
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    EXPECT_NEAR(seconds(player_->status().duration), 4.0, 0.1);
    player_->command(player_command::Stop{});
    ASSERT_TRUE(wait_state(PlayerState::Idle));

    options.trailer_tool = broken;
    start(options);
    ASSERT_TRUE(player_->play(kViewer, trailer));
    ASSERT_TRUE(wait_state(PlayerState::Error));
    EXPECT_EQ(player_->status().error, "The trailer couldn't be played.");

    // Without the lookup tool the trailer says what it needs.
    for (const fs::path& missing : {g_folder / "no-such-tool", fs::path("nortavine-no-such-tool")}) {
        options.trailer_tool = missing;
        start(options);
        ASSERT_TRUE(player_->play(kViewer, trailer));
        ASSERT_TRUE(wait_state(PlayerState::Error)) << missing;
        EXPECT_EQ(player_->status().error, "Trailers from video sites need yt-dlp.") << missing;
    }

    server.stop();
    serving.join();
}

// The module as the application runs it: libmpv loads beside the host's start, the services are
// there at once, and playback events reach the host's subscribers.
struct HostedPlayer {
    // Throws when the host does not start, because a constructor cannot use GoogleTest's ASSERT
    // macros. The exception then fails the test that made the object.
    explicit HostedPlayer(MediaPlayerOptions options) {
        // The name is the same for every HostedPlayer in this process, and the destructor deletes
        // the folder, so only one may exist at a time.
        data = fs::temp_directory_path() / ("nortavine-player-host-" + std::to_string(::getpid()));
        LinkedModules modules;
        modules.emplace_back("media-player", new_media_player_module(std::move(options)));
        auto started = ModuleHost::start(composition(), std::move(modules), data, RuntimeOptions{1, 1});
        if (!started) throw std::runtime_error(started.error());
        host = std::move(*started);
    }
    ~HostedPlayer() {
        // The host goes first, so that its modules have stopped before the folder they were given
        // is deleted.
        host.reset();
        fs::remove_all(data);
    }
    // Gives null when the service is not there, so callers check the pointer before use. The
    // shared pointer may outlive the host, and some tests below use it after the host is gone.
    template <class I> std::shared_ptr<I> service(const Capability<I>& key) {
        auto found = require_service(*host->capabilities(), key);
        return found ? *found : nullptr;
    }
    fs::path data;
    std::unique_ptr<ModuleHost> host;
};

TEST(MediaPlayerModule, RegistersAtOnceAndPublishesOnTheHostsBus) {
    HostedPlayer hosted(headless());
    ASSERT_TRUE(hosted.host->module_start_status("media-player")->started);
    auto player = hosted.service(capability_player());
    ASSERT_TRUE(player);
    ASSERT_TRUE(hosted.service(capability_video_surface()));
    // Subscribed before the play request, so the first report cannot slip past.
    Events events(hosted.host->event_bus());

    // A play request made while libmpv may still be loading waits for it.
    ASSERT_TRUE(player->play(kViewer, request_for((g_folder / "clip.mkv").string())));
    ASSERT_TRUE(events.wait_for<PlaybackProgress>(2));
    EXPECT_EQ(events.of<PlaybackProgress>().front().identity, kViewer);
    // The host stops the module while it plays: the player's thread ends and libmpv goes.
    hosted.host.reset();
}

// Keys held on the remote while the app closes: commands keep coming from several threads while
// the host stops the player and after, and the last of them lets libmpv go. None may reach a
// handle that is being destroyed, and none plays anything once the player has ended.
TEST(MediaPlayerModule, CommandsSentWhileThePlayerEndsAreHarmless) {
    // What collides with the shutdown depends on timing, so it is tried three times, each with a
    // new host and player.
    for (int round = 0; round < 3; ++round) {
        HostedPlayer hosted(headless());
        auto player = hosted.service(capability_player());
        ASSERT_TRUE(player);
        Events events(hosted.host->event_bus());
        ASSERT_TRUE(player->play(kViewer, request_for((g_folder / "clip.mkv").string())));
        ASSERT_TRUE(events.wait_for<PlaybackProgress>(1));

        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::vector<std::thread> senders;
        for (int i = 0; i < 4; ++i)
            senders.emplace_back([player, &stop, &sent, i] {
                using namespace player_command;
                // The senders start at different places in this list: sender 2 begins with
                // SetVolume and comes to SeekRelative on its fourth turn. That way different
                // commands arrive at the same time.
                const PlayerCommand commands[] = {SeekRelative{1}, TogglePause{}, SetVolume{50}, SetSubtitleLift{10},
                                                  SeekAbsolute{2}};
                for (std::size_t n = 0; !stop.load(); ++n) {
                    player->command(commands[(n + static_cast<std::size_t>(i)) % std::size(commands)]);
                    sent.fetch_add(1);
                }
            });
        // Waits until the shared counter reaches the given number. The limit of ten seconds turns
        // a counter that stands still into a failed check instead of an endless loop.
        const auto sent_before = [&](int count) {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (sent.load() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            return sent.load() >= count;
        };
        // Makes sure the senders are well under way before the host is stopped; otherwise the
        // shutdown could be over before the first command.
        EXPECT_TRUE(sent_before(200));
        hosted.host.reset(); // the player ends under the commands
        // The target is worked out once, before the wait: 200 more than were sent by now. Reaching
        // it shows that commands still return after the player has ended.
        EXPECT_TRUE(sent_before(sent.load() + 200));
        EXPECT_FALSE(player->play(kViewer, request_for((g_folder / "clip.mkv").string())))
            << "nothing plays once the player has ended";
        // The order matters: the senders run until this flag is set, so joining them first would
        // wait for ever.
        stop = true;
        // Each sender holds the player: the last one to let go frees libmpv, on its own thread.
        player.reset();
        for (auto& sender : senders) sender.join();
    }
}

// Counts the calls to the watcher and compares them with the states seen by asking, first while a
// clip plays through, then while nothing happens, then after the watch is removed.
TEST(MediaPlayerModule, TellsItsWatcherEachChangeOfStateAndNothingWhileNothingChanges) {
    auto options = headless();
    options.load_delay = 60s; // watched before libmpv is there: the watch reaches the engine later
    HostedPlayer hosted(options);
    auto player = hosted.service(capability_player());
    ASSERT_TRUE(player);
    std::atomic<int> told{0};
    ASSERT_TRUE(player->watch_state([&] { told.fetch_add(1); }));
    // Polls every 2 ms and gives up after ten seconds. That is far below the 60 s load delay, so
    // the clip can only get to its end in time if the play request cuts the delay short.
    const auto until = [](auto condition) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    };

    ASSERT_TRUE(player->play(kViewer, request_for((g_folder / "clip.mkv").string())));
    EXPECT_GE(told.load(), 1) << "Loading, told before play() returns";
    // Each state the test sees was told by then.
    std::vector<PlayerState> seen{PlayerState::Loading};
    // Notes a state only when it differs from the last one, for example Loading, Playing, Ended.
    // Polling can miss a short state but cannot invent one, so the number told has to be at least
    // the number seen, not equal to it.
    ASSERT_TRUE(until([&] {
        const PlayerState now = player->status().state;
        if (now != seen.back()) seen.push_back(now);
        return now == PlayerState::Ended;
    }));
    // A change is told just after it shows.
    EXPECT_TRUE(until([&] { return told.load() >= static_cast<int>(seen.size()); }))
        << told.load() << " told for " << seen.size() << " states seen";
    const int at_end = told.load();
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(told.load(), at_end) << "told although nothing changed";

    // An empty function takes the watch back. The second play then goes through new states, and
    // the counter has to stay where it was.
    player->watch_state({});
    ASSERT_TRUE(player->play(kViewer, request_for((g_folder / "clip.mkv").string())));
    ASSERT_TRUE(until([&] { return player->status().state == PlayerState::Playing; }));
    EXPECT_EQ(told.load(), at_end) << "told after the watch was taken back";
}

// An app that only browses never opens libmpv; told that something is likely to play, the
// module opens it on its own thread, before any play request.
TEST(MediaPlayerModule, OpensLibmpvOnlyWhenToldPlayingIsNearOrAskedToPlay) {
    // Made before the host, so that a line logged while the host starts is captured as well.
    testing_support::LogCapture log;
    const auto opened = [](const std::vector<std::string>& lines) {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("playing through libmpv") != std::string::npos; });
    };
    HostedPlayer hosted(headless());
    auto player = hosted.service(capability_player());
    ASSERT_TRUE(player);
    // Expected to run out of time: for 600 ms after the start, the line that marks libmpv as
    // opened must not appear.
    EXPECT_FALSE(log.wait_for(opened, 600ms)) << "opened with nothing to play";
    EXPECT_EQ(player->status().state, PlayerState::Idle);
    player->prepare();
    EXPECT_TRUE(log.wait_for(opened, 30s)) << "prepare opens libmpv";
    EXPECT_EQ(player->status().state, PlayerState::Idle) << "and plays nothing";
    ASSERT_TRUE(player->play(kViewer, request_for((g_folder / "clip.mkv").string())));
}

TEST(MediaPlayerModule, StoppingBeforeLibmpvIsLoadedEndsAtOnce) {
    auto options = headless();
    // Far longer than the 5 s allowed below, so a shutdown that sat out the delay would clearly
    // fail.
    options.load_delay = 60s;
    const auto started = std::chrono::steady_clock::now();
    {
        // The block ends the host's life inside the measured time: its destructor stops the host
        // while libmpv is still waiting to be loaded.
        HostedPlayer hosted(options);
        EXPECT_EQ(hosted.service(capability_player())->status().state, PlayerState::Idle);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// The host has to start although the library is missing, since HostedPlayer would throw otherwise.
// Both services are still handed out, and each of them refuses in its own way.
TEST(MediaPlayerModule, WithoutLibmpvTheAppStartsAndPlaybackIsUnavailable) {
    auto options = headless();
    options.library = "/nonexistent/libmpv.so.2";
    HostedPlayer hosted(options);
    auto player = hosted.service(capability_player());
    auto surface = hosted.service(capability_video_surface());
    ASSERT_TRUE(player && surface);

    auto refused = player->play(kViewer, request_for((g_folder / "clip.mkv").string()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Playback isn't available.");
    // Refused outright, so the player stays Idle and does not go to Error as it does for a file
    // that cannot be opened.
    EXPECT_EQ(player->status().state, PlayerState::Idle);
    EXPECT_TRUE(player->audio_tracks().empty());
    player->command(player_command::TogglePause{}); // nothing to act on, and no harm
    auto attached = surface->attach([](void*, const char*) -> void* { return nullptr; }, nullptr, [] {});
    ASSERT_FALSE(attached);
    // The surface passes on why loading failed, while the player above gives the viewer a plain
    // sentence.
    EXPECT_NE(attached.error().find("libmpv could not be loaded"), std::string::npos) << attached.error();
}

// Calls create_media_player directly, without a host, and looks at the three ways loading can
// fail: a wrong path in the options, a wrong path in the environment, and a library of another
// kind.
TEST(MediaPlayerLibrary, AMissingLibmpvIsReportedNotFatal) {
    auto options = headless();
    options.library = "/nonexistent/libmpv.so.2";
    auto created = create_media_player(options, nullptr);
    ASSERT_FALSE(created);
    EXPECT_TRUE(created.error().starts_with("libmpv could not be loaded: ")) << created.error();

    // The same through the environment, as a household would point at another build.
    ::setenv("NORTAVINE_LIBMPV", "/nonexistent/other/libmpv.so", 1);
    // Runs entirely between setting and removing the variable. Left in place, it would send
    // players made later in this process to the same missing file.
    auto from_environment = create_media_player(headless(), nullptr);
    ::unsetenv("NORTAVINE_LIBMPV");
    ASSERT_FALSE(from_environment);
    EXPECT_NE(from_environment.error().find("/nonexistent/other/libmpv.so"), std::string::npos);

    // A library that is not libmpv at all.
    options.library = "libz.so.1";
    auto wrong = create_media_player(options, nullptr);
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().find("has no mpv_"), std::string::npos) << wrong.error();
}

} // namespace
} // namespace nortavine
