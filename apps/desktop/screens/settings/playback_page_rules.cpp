/*
 * Gives QML the playback page's choices, labels and texts, and the rules for sending a choice and
 * recognising its answer, all taken from core/playback_page.hpp. Values cross as text in both
 * directions, converted as UTF-8. The methods store nothing themselves: the caller brings the
 * stored value, the chosen one and whether it is waiting, and acts on what comes back. Both
 * instance() and create() return the same object.
 */
#include "screens/settings/playback_page_rules.hpp"

#include "screens/settings/core/playback_page.hpp"

#include <QQmlEngine>

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace nortavine::desktop {
namespace {

QString playback_qstring(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// N is deduced from the array, so lists of different lengths share this code. Order is kept: an
// index in the QML list is the same index in the C++ array.
template <std::size_t N>
QStringList playback_list(const std::array<std::string_view, N>& values) {
    QStringList list;
    for (std::string_view value : values) list.append(playback_qstring(value));
    return list;
}

} // namespace

PlaybackPageRules* PlaybackPageRules::instance() {
    static PlaybackPageRules* global = new PlaybackPageRules();
    return global;
}

// The engine would otherwise count the returned object as its own and could delete it, while
// instance() goes on handing out the same pointer.
PlaybackPageRules* PlaybackPageRules::create(QQmlEngine*, QJSEngine*) {
    PlaybackPageRules* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QStringList PlaybackPageRules::best_size_choices() const { return playback_list(playback_page::kBestSizeChoices); }
QStringList PlaybackPageRules::subtitle_size_choices() const { return playback_list(playback_page::kSubtitleSizeChoices); }
int PlaybackPageRules::answer_wait_ms() const { return playback_page::kChoiceAnswerWaitMs; }

// Builds a new map on each call. The left-hand names are the keys QML looks up, so renaming one
// here means renaming it there too.
QVariantMap PlaybackPageRules::texts() const {
    using namespace playback_page::playback_text;
    const std::pair<const char*, std::string_view> entries[] = {
        {"playTitle", kPlayTitle},
        {"playExplanation", kPlayExplanation},
        {"chooseEachTime", kChooseEachTime},
        {"playAutomatically", kPlayAutomatically},
        {"bestMatchHeading", kBestMatchHeading},
        {"bestMatchTitle", kBestMatchTitle},
        {"bestMatchExplanation", kBestMatchExplanation},
        {"streamLanguageHeading", kStreamLanguageHeading},
        {"streamLanguageTitle", kStreamLanguageTitle},
        {"streamLanguageExplanation", kStreamLanguageExplanation},
        {"englishFirst", kEnglishFirst},
        {"anyLanguage", kAnyLanguage},
        {"animeDubTitle", kAnimeDubTitle},
        {"animeDubExplanation", kAnimeDubExplanation},
        {"dubsFirst", kDubsFirst},
        {"noPreference", kNoPreference},
        {"languagesHeading", kLanguagesHeading},
        {"audioLabel", kAudioLabel},
        {"subtitlesLabel", kSubtitlesLabel},
        {"languagePlaceholder", kLanguagePlaceholder},
        {"audioFieldName", kAudioFieldName},
        {"subtitleFieldName", kSubtitleFieldName},
        {"saveLanguages", kSaveLanguages},
        {"qrCode", kQrCode},
        {"languagesHint", kLanguagesHint},
        {"phoneTitle", kPhoneTitle},
        {"audioPhoneId", kAudioPhoneId},
        {"audioPhoneLabel", kAudioPhoneLabel},
        {"subtitlePhoneId", kSubtitlePhoneId},
        {"subtitlePhoneLabel", kSubtitlePhoneLabel},
        {"sizeHeading", kSizeHeading},
        {"styleHeading", kStyleHeading},
        {"styleDescription", kStyleDescription},
        {"outline", kOutline},
        {"darkBox", kDarkBox},
    };
    QVariantMap map;
    // Inserting a name twice would keep the later text without an error, so the names in the table
    // must differ.
    for (const auto& [name, text] : entries) map.insert(QString::fromLatin1(name), playback_qstring(text));
    return map;
}

// The size stays text on its way to the rule; nothing here parses it as a number, so empty or odd
// text is left to best_size_label.
QString PlaybackPageRules::bestSizeLabel(const QString& sizeMb) const {
    return QString::fromStdString(playback_page::best_size_label(sizeMb.toStdString()));
}

QString PlaybackPageRules::subtitleSizeLabel(const QString& size) const {
    return QString::fromStdString(playback_page::subtitle_size_label(size.toStdString()));
}

// Whether an answer is still awaited comes in as `waiting`, and the new state goes back as "wait".
// The caller has to keep it for the next activation.
QVariantMap PlaybackPageRules::activation(const QString& stored, const QString& chosen, bool waiting) const {
    const playback_page::ChoiceActivation step = playback_page::choice_activation(stored.toStdString(), chosen.toStdString(), waiting);
    return {{QStringLiteral("send"), step.send}, {QStringLiteral("wait"), step.wait}};
}

// Order matters: first the value the choice was sent from, then the one stored now.
bool PlaybackPageRules::answered(const QString& sentFrom, const QString& storedNow) const {
    return playback_page::choice_answered(sentFrom.toStdString(), storedNow.toStdString());
}

QString PlaybackPageRules::streamLanguageValue(bool englishFirst) const {
    return QString::fromStdString(playback_page::stream_language_value(englishFirst));
}

// The text has to match how flags are read back: preference_on_flag takes exactly "on" as true and
// preference_off_flag exactly "off" as false. A stored "On" would read as off by the first and as
// on by the second.
QString PlaybackPageRules::onOffValue(bool on) const { return QString::fromStdString(playback_page::on_off_value(on)); }

} // namespace nortavine::desktop
