// The playback, subtitles and appearance choices of the settings: what Play does, the best-match
// size, the stream language and anime dubs, the languages, the subtitle size and box, the skin and
// the card size. Each shows at once and is stored through the settings module, one write at a
// time (PreferenceWrites); the window mode is the appearance's (setFullscreen, F11).
#include "screens/settings/settings_screen.hpp"

#include "app/controller.hpp"
#include "frame/appearance.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/log/log.hpp"

#include <QPointer>

#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("settings");

// How far a write got: the sets stored before the first failure, and that failure's message.
struct WriteOutcome {
    std::size_t stored = 0;
    std::string failure;
};

Task<WriteOutcome> store_in_turn(std::shared_ptr<PreferencesService> preferences, IdentityState identity,
                                 std::vector<PreferenceSet> sets) {
    WriteOutcome outcome;
    for (PreferenceSet& set : sets) {
        auto stored = co_await preferences->set_preference(identity, std::move(set.key), std::move(set.value));
        if (!stored) {
            outcome.failure = stored.error().message;
            co_return outcome;
        }
        ++outcome.stored;
    }
    co_return outcome;
}

std::shared_ptr<PreferencesService> preferences_of(Controller& app) {
    auto found = require_service(*app.host().capabilities(), capability_preferences());
    return found ? std::move(*found) : nullptr;
}

} // namespace

void SettingsScreen::on_toggle_autoplay() { toggle_autoplay(); }
void SettingsScreen::on_settings_changed(const QString& key, const QString& value) { settings_changed(key, value); }
void SettingsScreen::on_save_language_preferences(const QString& audio, const QString& subtitles) {
    save_languages(audio, subtitles);
}
void SettingsScreen::on_choose_skin(int row) { choose_skin(row); }
void SettingsScreen::on_choose_card_size(const QString& id) { choose_card_size(id); }

// ---------------------------------------------------------------- the writes

void SettingsScreen::write_preferences(std::vector<PreferenceSet> sets, PreferenceWrites::Reply reply) {
    std::optional<PreferenceWrites::Write> now = writes_.ask(app_.host().current_session(), std::move(sets), reply);
    // Shown at once, before it is stored.
    rebuild();
    if (now) start_write(std::move(*now));
}

void SettingsScreen::start_write(PreferenceWrites::Write write) {
    std::shared_ptr<PreferencesService> preferences = preferences_of(app_);
    QPointer<SettingsScreen> self(this);
    const PreferenceWrites::Reply reply = write.reply;
    // Ends whatever happens (a write that broke too), so the next one is never held up.
    auto finish = [self, reply](std::size_t stored, const QString& failure) {
        if (!self) return;
        if (!failure.isEmpty()) self->app_.show_notice(failure);
        else if (reply == PreferenceWrites::Reply::LanguagesSaved)
            self->app_.show_notice(QStringLiteral("Language preferences saved."));
        std::optional<PreferenceWrites::Write> next = self->writes_.ended(stored);
        // Shows what is stored now, and what a failed write leaves.
        self->rebuild();
        self->refresh_settings();
        if (next) self->start_write(std::move(*next));
    };
    if (!preferences) {
        // The settings module went away: nothing is stored.
        finish(0, QString());
        return;
    }
    auto work = store_in_turn(std::move(preferences), std::move(write.identity), std::move(write.sets));
    app_.run_ui_task_outcome<WriteOutcome>(std::move(work), app_.lifetime(),
                                           [finish](TaskOutcome<WriteOutcome> outcome) {
                                               if (!outcome) {
                                                   finish(0, QStringLiteral("A background task failed: ") +
                                                                 QString::fromStdString(outcome.error().text));
                                                   return;
                                               }
                                               finish(outcome->stored, QString::fromStdString(outcome->failure));
                                           });
}

// ---------------------------------------------------------------- the playback pages

void SettingsScreen::toggle_autoplay() {
    // Without the settings module what Play does cannot change; before the first gathering the
    // choice to turn over is not known yet.
    if (!gathered_once_ || !preferences_of(app_)) return;
    const bool autoplay = !shown_preferences().autoplay;
    write_preferences({PreferenceSet{std::string(kAutoplayKey), autoplay ? "on" : "off"}});
}

void SettingsScreen::settings_changed(const QString& key, const QString& value) {
    const std::string page_key = key.toStdString();
    std::optional<PreferenceSet> set = playback_choice(page_key, value.toStdString());
    if (!set) {
        // Not a choice of the pages: nothing is stored, so no stored value is overwritten.
        if (!playback_choice_key(page_key)) kLog.warning("ignored an unknown playback choice \"" + page_key + "\"");
        else kLog.warning("ignored a value the playback choice \"" + page_key + "\" does not take");
        return;
    }
    if (!preferences_of(app_)) return;
    // The choice shown already: nothing to write.
    if (gathered_once_ && current_choice(shown_preferences(), page_key) == set->value) return;
    write_preferences({std::move(*set)});
}

void SettingsScreen::save_languages(const QString& audio, const QString& subtitles) {
    if (!preferences_of(app_)) return;
    write_preferences({PreferenceSet{std::string(kAudioLanguagesKey), stored_language_text(audio.toStdString())},
                       PreferenceSet{std::string(kSubtitleLanguagesKey), stored_language_text(subtitles.toStdString())}},
                      PreferenceWrites::Reply::LanguagesSaved);
}

// ---------------------------------------------------------------- the appearance page

void SettingsScreen::choose_skin(int row) {
    const auto at = settings_row(row, shown_skins_.size());
    if (!at) return;
    Appearance& appearance = app_.appearance();
    const std::string id = shown_skins_[*at];
    if (id == appearance.skin().id) return;
    appearance.choose_skin(id);
    if (appearance.skin().id != id) return; // not one of the skins any more
    // The skin is kept for whoever uses the app now, a guest too.
    if (preferences_of(app_)) write_preferences({PreferenceSet{std::string(kSkinKey), id}});
}

void SettingsScreen::choose_card_size(const QString& id) {
    const std::string size = id.toStdString();
    if (!card_size(size)) return;
    Appearance& appearance = app_.appearance();
    if (appearance.card_size() == size) return;
    appearance.set_card_size(size);
    // Kept for a signed-in account; a guest's choice lasts until the app closes.
    if (app_.host().current_session().account_id() && preferences_of(app_))
        write_preferences({PreferenceSet{std::string(kCardSizeKey), size}});
}

} // namespace nortavine::desktop
