// The playback and subtitles pages' rules: the labels of the size choices, which value each
// choice stands for and what it sends, when an activation sends anything at all, and the pages'
// texts.
//
// A choice sends only when it is not the stored value and no earlier send for the same setting
// is still waiting for the settings to show it. So the current choice sends nothing, and a second
// activation before the application's answer (a double click, Return pressed twice quickly)
// sends nothing either: the Play-button choice is a toggle, and two toggles would undo the
// choice. Everything here is pure: the QML pages hand their state in. It has a namespace of its
// own: the settings' preference rules name their own size labels and lists.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace nortavine::desktop::playback_page {

// What a choice does when activated. `send` false: nothing leaves the page.
struct ChoiceActivation {
    bool send = false;
    bool wait = false; // the setting now waits for the application's answer
    friend bool operator==(const ChoiceActivation&, const ChoiceActivation&) = default;
};

// `stored` is the setting's value as the settings show it, `chosen` the choice's own value,
// `waiting` whether an earlier send for this setting is still unanswered.
ChoiceActivation choice_activation(std::string_view stored, std::string_view chosen, bool waiting);

// A setting that waits since a send made while the settings showed `sent_from` stops waiting
// once they show anything else (the value sent, or another one the application settled on).
bool choice_answered(std::string_view sent_from, std::string_view stored_now);

// How long a send waits for its answer at most; then the choices of that setting act again (a
// write that failed leaves the settings as they were, and the user may try again).
inline constexpr int kChoiceAnswerWaitMs = 2000;

// The label of a best-match size given in MB: "500 MB" for exactly "500", otherwise the number
// divided by 1024 in its shortest form and " GB" ("5120" → "5 GB", "1536" → "1.5 GB"); text that
// is not a number counts as 0.
std::string best_size_label(std::string_view size_mb);

// The label of a subtitle size: "Small", "Medium", anything else "Large".
std::string subtitle_size_label(std::string_view size);

// The stored value a two-way flag stands for, as its choices send it: the stream language "en"
// or "any", the others "on" or "off".
std::string stream_language_value(bool english_first);
std::string on_off_value(bool on);

// The best-match sizes, largest first, and the subtitle sizes, as they are sent.
inline constexpr std::array<std::string_view, 6> kBestSizeChoices{"5120", "4096", "3072", "2048", "1024", "500"};
inline constexpr std::array<std::string_view, 3> kSubtitleSizeChoices{"small", "medium", "large"};

// The settings keys of the choices (the application maps them to its preferences).
namespace playback_key {
inline constexpr std::string_view kAutoplay = "autoplay"; // sent as toggleAutoplay, not as a key
inline constexpr std::string_view kBestSize = "best-size";
inline constexpr std::string_view kStreamLanguage = "stream-language";
inline constexpr std::string_view kAnimeDub = "anime-dub";
inline constexpr std::string_view kSubtitleSize = "size";
inline constexpr std::string_view kSubtitleBackground = "background";
} // namespace playback_key

namespace playback_text {
inline constexpr std::string_view kPlayTitle = "When you press Play";
inline constexpr std::string_view kPlayExplanation =
    "Start the top source right away (your own downloads and servers first, then the best match), or "
    "choose from the list.";
inline constexpr std::string_view kChooseEachTime = "Choose each time";
inline constexpr std::string_view kPlayAutomatically = "Play automatically";
inline constexpr std::string_view kBestMatchHeading = "BEST MATCH";
inline constexpr std::string_view kBestMatchTitle = "Largest file for the best match";
inline constexpr std::string_view kBestMatchExplanation =
    "Sources bigger than this are never marked Best match or played automatically. They stay in the "
    "list, so you can still pick them.";
inline constexpr std::string_view kStreamLanguageHeading = "STREAM LANGUAGE";
inline constexpr std::string_view kStreamLanguageTitle = "Show English streams first";
inline constexpr std::string_view kStreamLanguageExplanation =
    "List sources in English (or with several languages, or unlabelled) before sources in other languages.";
inline constexpr std::string_view kEnglishFirst = "English first";
inline constexpr std::string_view kAnyLanguage = "Any language";
inline constexpr std::string_view kAnimeDubTitle = "English dubs for anime";
inline constexpr std::string_view kAnimeDubExplanation =
    "For anime, list English-dubbed sources first, then sources with several audio tracks, and play them "
    "automatically.";
inline constexpr std::string_view kDubsFirst = "Dubs first";
inline constexpr std::string_view kNoPreference = "No preference";
inline constexpr std::string_view kLanguagesHeading = "LANGUAGES";
inline constexpr std::string_view kAudioLabel = "Audio";
inline constexpr std::string_view kSubtitlesLabel = "Subtitles";
inline constexpr std::string_view kLanguagePlaceholder = "e.g. en,eng";
inline constexpr std::string_view kAudioFieldName = "Preferred audio languages";
inline constexpr std::string_view kSubtitleFieldName = "Preferred subtitle languages";
inline constexpr std::string_view kSaveLanguages = "Save languages";
inline constexpr std::string_view kQrCode = "QR code";
inline constexpr std::string_view kLanguagesHint =
    "Language codes separated by commas, in order of preference, e.g. en,eng.";
inline constexpr std::string_view kPhoneTitle = "Languages";
inline constexpr std::string_view kAudioPhoneId = "audio-languages";
inline constexpr std::string_view kAudioPhoneLabel = "Audio languages (e.g. en,eng)";
inline constexpr std::string_view kSubtitlePhoneId = "subtitle-languages";
inline constexpr std::string_view kSubtitlePhoneLabel = "Subtitle languages (e.g. en,eng)";
inline constexpr std::string_view kSizeHeading = "Size";
inline constexpr std::string_view kStyleHeading = "Style";
inline constexpr std::string_view kStyleDescription = "An outline around the letters, or a dark box behind them.";
inline constexpr std::string_view kOutline = "Outline";
inline constexpr std::string_view kDarkBox = "Dark box";
} // namespace playback_text

} // namespace nortavine::desktop::playback_page
