// The UI thread's share of showing a page: a page of 20 rows with 40 cards each (800 cards,
// every one with a poster address) is converted into its region records and tables and applied
// to the page's region model.
//   ApplyFirstTime: a fresh model, as when a page is shown anew.
//   ApplyReload:    the model already shows the page with every picture landed; the page is
//                   loaded again with one card per row changed (its progress), so each row
//                   rewrites one card and keeps the others, their models and their pictures.
//   Convert:        the conversion alone, for the split.
// Aim: below 8 ms for either apply.
#include "content/core/convert.hpp"
#include "content/page_models.hpp"

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace nortavine;
using namespace nortavine::desktop;

constexpr int kRows = 20;
constexpr int kCards = 40;

PageContent big_page(int generation) {
    PageContent content;
    content.title = "For you";
    for (int r = 0; r < kRows; ++r) {
        RowRegion row;
        row.title = "Row " + std::to_string(r);
        row.row_id = "row-" + std::to_string(r);
        row.wide = r == 0;
        for (int c = 0; c < kCards; ++c) {
            PageItem item;
            item.title.id = MediaId{MediaIdKind::Imdb, "tt" + std::to_string(1000000 + r * kCards + c)};
            item.title.title = "A title of some length " + std::to_string(c);
            item.title.kind = c % 3 == 0 ? MediaKind::Series : MediaKind::Movie;
            item.title.year = "2001";
            item.title.poster = "https://images.example/posters/" + std::to_string(r) + "/" + std::to_string(c) + ".jpg";
            if (r == 0) item.wide_image = "https://images.example/wide/" + std::to_string(c) + ".jpg";
            item.page_action = "open:" + std::to_string(c);
            item.badge = "4K";
            item.progress = c == 0 ? static_cast<float>(generation % 10) / 10.0F : 0.0F;
            row.items.push_back(std::move(item));
        }
        content.regions.emplace_back(std::move(row));
    }
    return content;
}

void land_every_picture(PageRegionModel& model) {
    for (std::size_t r = 0; r < static_cast<std::size_t>(kRows); ++r)
        for (std::size_t c = 0; c < static_cast<std::size_t>(kCards); ++c)
            model.set_picture(r, c, QStringLiteral("image://artwork/%1-%2").arg(r).arg(c));
}

void ApplyFirstTime(benchmark::State& state) {
    const PageContent content = big_page(0);
    for (auto _ : state) {
        ConvertedPage page = convert_page_content(content);
        auto model = std::make_unique<PageRegionModel>();
        model->apply(std::move(page.regions));
        benchmark::DoNotOptimize(page.artwork.data());
        state.PauseTiming();
        model.reset(); // the model of the page left goes later, off this measure
        state.ResumeTiming();
    }
}
BENCHMARK(ApplyFirstTime)->Unit(benchmark::kMillisecond);

void ApplyReload(benchmark::State& state) {
    PageRegionModel model;
    model.apply(convert_page_content(big_page(0)).regions);
    land_every_picture(model);
    const PageContent contents[2] = {big_page(1), big_page(2)};
    int next = 0;
    for (auto _ : state) {
        ConvertedPage page = convert_page_content(contents[next]);
        model.apply(std::move(page.regions));
        next ^= 1;
    }
    if (model.cards(0)->rows()[1].image.empty()) state.SkipWithError("a picture did not survive the reload");
}
BENCHMARK(ApplyReload)->Unit(benchmark::kMillisecond);

void Convert(benchmark::State& state) {
    const PageContent content = big_page(0);
    for (auto _ : state) {
        ConvertedPage page = convert_page_content(content);
        benchmark::DoNotOptimize(page.regions.data());
    }
}
BENCHMARK(Convert)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the models are QObjects
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
