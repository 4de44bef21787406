// Video clips that ffmpeg makes for the tests that play them: plain colours that change at given
// times (so that a picture tells where the play head is), audio tracks in given languages and,
// when asked for, a subtitle track. Each clip is made once in a folder the caller names (the build
// folder keeps them from run to run): its file name carries everything that shapes it, so a
// changed description makes a new file, and a clip is written under a passing name first, so that
// two programs making it at once never read half a file.
//
// Header only, without Qt: the tests and the benchmarks include it as they are.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace nortavine::testing_support {

struct ClipSpan {
    std::string colour; // ffmpeg's colour text, "0xff0000"
    int seconds = 0;
};

struct ClipSpec {
    std::string name;                         // the file's stem
    std::vector<ClipSpan> spans;              // the picture, one colour after another
    std::vector<std::string> audio_languages; // one sine tone per track, each a pitch of its own
    bool subtitles = false;                   // a subtitle track in the first audio track's language
    int width = 320;
    int height = 180;

    int seconds() const {
        int total = 0;
        for (const ClipSpan& span : spans) total += span.seconds;
        return total;
    }
    // The file name: the stem and everything else that shapes the clip.
    std::string file_name() const {
        std::string name_text = name + "-" + std::to_string(width) + "x" + std::to_string(height);
        for (const ClipSpan& span : spans) name_text += "-" + span.colour.substr(span.colour.size() - 6) + "_" + std::to_string(span.seconds);
        for (const std::string& language : audio_languages) name_text += "-" + language;
        if (subtitles) name_text += "-subs";
        return name_text + ".mkv";
    }
};

// 90 s: red until 40 s, then blue; English and French audio; English subtitles.
inline ClipSpec red_then_blue_movie() {
    return ClipSpec{"movie", {{"0xff0000", 40}, {"0x0000ff", 50}}, {"eng", "fre"}, true};
}

// A 30 s episode in one colour, with English audio.
inline ClipSpec episode_clip(std::string name, std::string colour) {
    return ClipSpec{std::move(name), {{std::move(colour), 30}}, {"eng"}, false};
}

namespace clip_detail {

inline std::string two_digits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

inline std::string srt_time(int seconds) { return "00:" + two_digits(seconds / 60) + ":" + two_digits(seconds % 60) + ",000"; }

// One cue every 10 s, each shown for 4 s.
inline std::string subtitle_text(int seconds) {
    std::string text;
    int cue = 1;
    for (int at = 1; at + 4 <= seconds; at += 10, ++cue)
        text += std::to_string(cue) + "\n" + srt_time(at) + " --> " + srt_time(at + 4) + "\nLine " + std::to_string(cue) + "\n\n";
    return text;
}

// Starts `arguments` (the program first, found on PATH) with its output to `log` and `extra_env`
// added to this process's environment; its pid, or 0 when it could not start.
inline pid_t start_program(const std::vector<std::string>& arguments, const std::filesystem::path& log,
                           const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> env;
    for (std::string& text : env_text) env.push_back(text.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : 0;
}

// Runs `arguments` (the program first, found on PATH) with its output to `log`; its exit code,
// or -1 when it could not start.
inline int run_program(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    const pid_t pid = start_program(arguments, log);
    if (pid == 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace clip_detail

// The clip `spec` in `folder`, made by `ffmpeg` (a path, or a name found on PATH) unless it is
// there already; or why it could not be made.
inline std::expected<std::filesystem::path, std::string> cached_clip(const std::filesystem::path& folder, const ClipSpec& spec,
                                                                     const std::string& ffmpeg = "ffmpeg") {
    const std::filesystem::path clip = folder / spec.file_name();
    std::error_code error;
    if (std::filesystem::file_size(clip, error) > 0 && !error) return clip;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected("the clip folder " + folder.string() + " could not be made: " + error.message());

    const std::string passing = ".making-" + std::to_string(::getpid()) + "-";
    const std::filesystem::path partial = folder / (passing + spec.file_name());
    const std::filesystem::path subtitles = folder / (passing + spec.name + ".srt");
    const std::filesystem::path log = folder / (passing + spec.name + ".log");
    if (spec.subtitles) std::ofstream(subtitles) << clip_detail::subtitle_text(spec.seconds());

    std::vector<std::string> arguments{ffmpeg, "-v", "error", "-nostdin", "-y"};
    const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
    for (const ClipSpan& span : spec.spans) {
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i",
                                           "color=c=" + span.colour + ":s=" + size + ":r=25:d=" + std::to_string(span.seconds)});
    }
    for (std::size_t track = 0; track < spec.audio_languages.size(); ++track) {
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i",
                                           "sine=frequency=" + std::to_string(440 + 220 * track) +
                                               ":sample_rate=48000:duration=" + std::to_string(spec.seconds())});
    }
    if (spec.subtitles) arguments.insert(arguments.end(), {"-i", subtitles.string()});
    std::string concat;
    for (std::size_t i = 0; i < spec.spans.size(); ++i) concat += "[" + std::to_string(i) + ":v]";
    concat += "concat=n=" + std::to_string(spec.spans.size()) + ":v=1:a=0[v]";
    arguments.insert(arguments.end(), {"-filter_complex", concat, "-map", "[v]"});
    const std::size_t first_audio = spec.spans.size();
    for (std::size_t track = 0; track < spec.audio_languages.size(); ++track)
        arguments.insert(arguments.end(), {"-map", std::to_string(first_audio + track) + ":a"});
    if (spec.subtitles) arguments.insert(arguments.end(), {"-map", std::to_string(first_audio + spec.audio_languages.size()) + ":s"});
    // A key frame every second: seeks land where they are asked to, quickly.
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
                                       "-c:a", "aac", "-b:a", "48k"});
    for (std::size_t track = 0; track < spec.audio_languages.size(); ++track) {
        const std::string stream = "-metadata:s:a:" + std::to_string(track);
        arguments.insert(arguments.end(), {stream, "language=" + spec.audio_languages[track]});
    }
    if (spec.subtitles) {
        arguments.insert(arguments.end(), {"-c:s", "srt", "-metadata:s:s:0",
                                           "language=" + (spec.audio_languages.empty() ? std::string("eng") : spec.audio_languages.front())});
    }
    arguments.push_back(partial.string());

    const int code = clip_detail::run_program(arguments, log);
    std::string failure;
    if (code != 0) failure = "ffmpeg could not make " + spec.file_name() + " (exit " + std::to_string(code) + "): " + clip_detail::read_text(log);
    else std::filesystem::rename(partial, clip, error);
    if (code == 0 && error) failure = "the clip could not be put in place: " + error.message();
    std::filesystem::remove(partial, error);
    std::filesystem::remove(subtitles, error);
    std::filesystem::remove(log, error);
    if (!failure.empty()) return std::unexpected(failure);
    return clip;
}

} // namespace nortavine::testing_support
