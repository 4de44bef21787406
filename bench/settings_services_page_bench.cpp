// The connected services page with 12 connection cards, in a settings state that also lists 50
// installed catalogue add-ons, on the UI thread of an offscreen Qt Quick window:
//   RefreshRebuildUnchanged: the 5 s refresh while a card waits, when nothing changed: the
//                   settings view built again from the same gathering, turned into its map and
//                   compared with the map the root holds (equal: nothing is assigned). Aim: < 1 ms.
//   RefreshApplyEqualState: a new settings state of equal content assigned to the frame (what
//                   happens when another part of the settings changed): the time until the page
//                   has laid the new card list over its cards, and the cards made (aim: 0).
//   AssignEqualStateWithoutPage: the same assignment with no page shown, what the state's own
//                   conversion costs (the page's share is the difference).
//   OpenPageAnew:   the page made afresh on the same state (what opening the section costs): the
//                   time until it stands, and the cards made (12).
// The states are built by the settings' own code (build_settings_view and settings_state_map)
// from core records (connection cards with two fields, two actions and one device sign-in, add-on
// listings); a build whose map has no card forms yet gets them filled in from the same cards.
// Run by hand in a Release build:
//   /tmp/services-rel/bench/settings_services_page_bench --benchmark_counters_tabular=true
#include "screens/settings/core/settings_model.hpp"
#include "screens/settings/core/settings_snapshot.hpp"
#include "screens/settings/settings_screen_state.hpp"

#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/ids.hpp"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using Clock = std::chrono::steady_clock;

constexpr int kCards = 12;
constexpr int kAddons = 50;

SettingsSnapshot gathering() {
    SettingsSnapshot data;
    for (int i = 0; i < kAddons; ++i) {
        const std::string n = std::to_string(i);
        data.catalog_addons.push_back({"http://127.0.0.1:7000/addon-" + n + "/manifest.json", "Add-on " + n,
                                       "Catalogue number " + n + " of the household", i != 0});
    }
    static const char* const names[kCards] = {"Emby", "Jellyfin", "LiveTv", "Mdblist", "Omdb", "Plex",
                                              "Simkl", "Sports", "Tmdb", "Trakt", "Tvdb", "ZAbout"};
    for (int i = 0; i < kCards; ++i) {
        ConnectionCard card;
        card.title = names[i];
        card.description = std::string("What ") + names[i] + " brings to the household, and where its keys come from.";
        card.status = i % 3 == 0 ? "Connected as ada" : "Not connected";
        card.connected = i % 3 == 0;
        card.fields = {{"server", "Server address", "http://127.0.0.1:8096", "http://host:port", false},
                       {"key", "API key", "", "Saved (enter a new one to replace)", true}};
        card.actions = {{"connect", "Connect", true}, {"disconnect", "Disconnect", false}};
        if (std::string(names[i]) == "Trakt") card.sign_in = DeviceSignIn{"https://127.0.0.1/activate", "AB12-CD34"};
        data.cards.push_back({CapabilityKey{std::string("Connection") + names[i], 1}, card});
    }
    return data;
}

SettingsViewContext view_context() {
    SettingsViewContext context;
    context.identity = IdentityState::account(AccountId{0, 1});
    context.catalog_addons_available = true;
    context.source_addons_available = true;
    context.modules = module_lines({});
    context.now_unix = 1'800'000'000;
    return context;
}

// The settings' own map of the gathering. Where this build's map leaves a card's form and actions
// out (their rows came later than the cards' texts), they are filled in from the same cards, with
// the record's names, so the page shows full cards either way.
QVariantMap state_map() {
    const SettingsSnapshot data = gathering();
    QVariantMap map = settings_state_map(build_settings_view(data, view_context()));
    QVariantList cards = map.value(QStringLiteral("serviceCards")).toList();
    for (qsizetype i = 0; i < cards.size() && i < static_cast<qsizetype>(data.cards.size()); ++i) {
        QVariantMap row = cards[i].toMap();
        if (!row.value(QStringLiteral("formRows")).toList().isEmpty()) continue;
        const ConnectionCard& card = data.cards[static_cast<std::size_t>(i)].card;
        QVariantList form;
        QVariantList phone;
        QVariantList actions;
        for (const CardField& field : card.fields) {
            const QString value = field.secret ? QString() : QString::fromStdString(field.value);
            form.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(field.id)},
                                    {QStringLiteral("label"), QString::fromStdString(field.label)},
                                    {QStringLiteral("placeholder"), QString::fromStdString(field.placeholder)},
                                    {QStringLiteral("value"), value},
                                    {QStringLiteral("secret"), field.secret}});
            phone.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(card.title + "/" + field.id)},
                                     {QStringLiteral("label"), QString::fromStdString(field.label)},
                                     {QStringLiteral("value"), value},
                                     {QStringLiteral("secret"), field.secret}});
        }
        for (const CardAction& action : card.actions)
            actions.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(action.id)},
                                       {QStringLiteral("label"), QString::fromStdString(action.label)},
                                       {QStringLiteral("main"), action.main}});
        row.insert(QStringLiteral("formRows"), form);
        row.insert(QStringLiteral("phoneRows"), phone);
        row.insert(QStringLiteral("actionRows"), actions);
        cards[i] = row;
    }
    map.insert(QStringLiteral("serviceCards"), cards);
    return map;
}

// The frame as the page sees it, and the page made on demand.
constexpr char kHostQml[] = R"(
import QtQuick
import Nortavine
Item {
    id: host
    property var settingsState: ({})
    readonly property real contentWidth: 900
    property Item page: null
    signal connectionAction(int card, string actionId)
    signal setConnectionField(string key, int card, string value)
    signal saveConnection(int card)
    signal openInBrowser(string address)
    width: 900
    height: 8000
    Component { id: pageComponent; ServicesSectionPage { frame: host; width: 900 } }
    function openPage() {
        if (page) page.destroy()
        page = pageComponent.createObject(host)
        return page.cards.cardsMade
    }
    function closePage() {
        if (page) page.destroy()
        page = null
        return 0
    }
    function cardsMade() { return page ? page.cards.cardsMade : 0 }
    function cardsShown() { return page ? page.cards.count : 0 }
}
)";

struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem* host = nullptr;
    QString error;

    Scene() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(QByteArray(kHostQml), QUrl(QStringLiteral("services_page_bench.qml")));
        host = qobject_cast<QQuickItem*>(component.create());
        if (!host) {
            error = component.errorString();
            return;
        }
        window.resize(900, 1000);
        host->setParentItem(window.contentItem());
        window.show();
    }
    ~Scene() { delete host; }

    int call(const char* name) {
        QVariant answer;
        QMetaObject::invokeMethod(host, name, Q_RETURN_ARG(QVariant, answer));
        return answer.toInt();
    }
    // What a turn of the event loop finishes: deferred deletions, posted events, the layout.
    void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// Made in main, after the application and gone before it.
std::unique_ptr<Scene> g_scene;
Scene& scene() { return *g_scene; }

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void RefreshRebuildUnchanged(benchmark::State& state) {
    const SettingsSnapshot data = gathering();
    const SettingsViewContext context = view_context();
    const QVariantMap on_root = settings_state_map(build_settings_view(data, context));
    double worst = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QVariantMap fresh = settings_state_map(build_settings_view(data, context));
        const bool assign = fresh != on_root;
        benchmark::DoNotOptimize(assign);
        const double took = ms_since(start);
        worst = std::max(worst, took);
        state.SetIterationTime(took / 1000);
        if (assign) state.SkipWithError("an unchanged refresh would assign");
    }
    state.counters["worst_ms"] = worst;
}

void RefreshApplyEqualState(benchmark::State& state) {
    Scene& s = scene();
    if (!s.host) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    s.host->setProperty("settingsState", state_map());
    s.call("openPage");
    s.settle();
    const int made_before = s.call("cardsMade");
    double worst = 0;
    for (auto _ : state) {
        const QVariantMap equal = state_map(); // a new record of the same content, built beforehand
        const auto start = Clock::now();
        s.host->setProperty("settingsState", equal);
        s.settle();
        const double took = ms_since(start);
        worst = std::max(worst, took);
        state.SetIterationTime(took / 1000);
    }
    state.counters["cards"] = s.call("cardsShown");
    state.counters["cards_made"] = s.call("cardsMade") - made_before;
    state.counters["worst_ms"] = worst;
}

void AssignEqualStateWithoutPage(benchmark::State& state) {
    Scene& s = scene();
    if (!s.host) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    s.call("closePage");
    s.settle();
    double worst = 0;
    for (auto _ : state) {
        const QVariantMap equal = state_map();
        const auto start = Clock::now();
        s.host->setProperty("settingsState", equal);
        s.settle();
        const double took = ms_since(start);
        worst = std::max(worst, took);
        state.SetIterationTime(took / 1000);
    }
    state.counters["worst_ms"] = worst;
}

void OpenPageAnew(benchmark::State& state) {
    Scene& s = scene();
    if (!s.host) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    s.host->setProperty("settingsState", state_map());
    int made = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        made = s.call("openPage");
        s.settle();
        const double took = ms_since(start);
        worst = std::max(worst, took);
        state.SetIterationTime(took / 1000);
    }
    state.counters["cards"] = s.call("cardsShown");
    state.counters["cards_made"] = made;
    state.counters["worst_ms"] = worst;
}

} // namespace

BENCHMARK(RefreshRebuildUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(RefreshApplyEqualState)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(AssignEqualStateWithoutPage)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(OpenPageAnew)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_scene = std::make_unique<Scene>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scene.reset();
    return 0;
}
