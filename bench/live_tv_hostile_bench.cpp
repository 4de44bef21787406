// What a hostile or broken IPTV provider costs the Live TV readers, one case per run, so that
// `/usr/bin/time -v` gives each its own peak (run with --benchmark_filter=<Case>):
//
//   StalkerPage    a portal whose first get_all_channels page is 250 MiB of 9.75 million
//                  channels like {"id":"N","cmd":"x"} with "total_items" 1e9, fetched from a
//                  local server that makes the page as it sends it
//   XtreamStreams  an Xtream server's 250 MiB get_live_streams reply of 8.2 million streams
//                  like {"stream_id":N,"name":""}, the same way
//   GuideBomb      a gzip guide of about 2 MiB that inflates to 2,048 MiB: programmes of the one
//                  wanted channel whose title, description and category are 64 KiB each
//   M3uLongName    a playlist whose one entry has a 200 MiB name, read from its file
//   M3uLongLine    a playlist of one 200 MiB line without a line feed, read from its file
//
// Each reports, besides its time, the heap it left held and the most it held at once (counted
// through the replaced operator new of this program, counted_heap.hpp: the bytes asked for, and
// only those of the reader's side, not of the local server that answers it), and what was kept.
#include "adapters/m3u.hpp"
#include "adapters/stalker.hpp"
#include "adapters/xmltv.hpp"
#include "adapters/xtream.hpp"
#include "counted_heap.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// ---------------------------------------------------------------- the counted heap

using nortavine::bench::mib;

// The heap figures of one measured step, as counters of the benchmark.
class HeapWatch {
public:
    void report(benchmark::State& state) const {
        state.counters["held_MiB"] = mib(static_cast<double>(step_.held()));
        state.counters["peak_MiB"] = mib(static_cast<double>(step_.peak()));
    }

private:
    nortavine::bench::HeapStep step_;
};

// ---------------------------------------------------------------- files and the local server

namespace fs = std::filesystem;
using namespace nortavine;
using namespace nortavine::live_tv;

constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::size_t kReplyBytes = std::size_t{250} << 20;
constexpr std::size_t kPiece = std::size_t{1} << 20;

fs::path work_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "nortavine-livetv-hostile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

// A reply made as it is sent: `head`, then items `item(n)` joined by commas until the reply
// holds `bytes`, then `tail`. Its type is one the server does not compress, as a provider's
// server seldom does.
template <class Item>
void send_generated(httplib::Response& response, std::string head, Item item, std::string tail, std::size_t bytes) {
    struct Progress {
        std::size_t sent = 0;
        std::uint64_t next = 1;
        bool head_sent = false, done = false;
    };
    auto progress = std::make_shared<Progress>();
    response.set_chunked_content_provider(
        "application/octet-stream", [=](std::size_t, httplib::DataSink& sink) {
            std::string piece;
            piece.reserve(kPiece + 256);
            if (!progress->head_sent) {
                piece = head;
                progress->head_sent = true;
            }
            while (piece.size() < kPiece && progress->sent + piece.size() + tail.size() < bytes) {
                if (progress->next > 1) piece += ',';
                piece += item(progress->next++);
            }
            if (progress->sent + piece.size() + tail.size() >= bytes || piece.size() < kPiece) {
                piece += tail;
                progress->done = true;
            }
            progress->sent += piece.size();
            if (!sink.write(piece.data(), piece.size())) return false;
            if (progress->done) sink.done();
            return true;
        });
}

class LocalServer {
public:
    explicit LocalServer(std::function<void(const httplib::Request&, httplib::Response&)> answer) {
        server_.Get(".*", [answer](const httplib::Request& request, httplib::Response& response) {
            nortavine::bench::leave_thread_uncounted();
            answer(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] {
            nortavine::bench::leave_thread_uncounted();
            server_.listen_after_bind();
        });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    std::string address() const { return fmt::format("http://127.0.0.1:{}", port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

Runtime& runtime() {
    static std::unique_ptr<Runtime> started = std::move(*Runtime::start(RuntimeOptions{4, 8}));
    return *started;
}

void report_channels(benchmark::State& state, const ServiceResult<PlaylistContent>& content) {
    if (!content) {
        state.SkipWithError(content.error().message.c_str());
        return;
    }
    state.counters["channels"] = static_cast<double>(content->channels.size());
    state.counters["kept_MiB"] = mib(static_cast<double>(content->channels.held_bytes()));
}

// ---------------------------------------------------------------- the cases

void StalkerPage(benchmark::State& state) {
    LocalServer portal([](const httplib::Request& request, httplib::Response& response) {
        const std::string action = request.get_param_value("action");
        if (action == "handshake") return response.set_content(R"({"js":{"token":"t"}})", "application/json");
        if (action == "get_profile") return response.set_content(R"({"js":{"status":1}})", "application/json");
        if (action == "get_genres") return response.set_content(R"({"js":[]})", "application/json");
        if (action != "get_all_channels") return response.set_content("{}", "application/json");
        if (request.get_param_value("p") != "1")
            return response.set_content(R"({"js":{"total_items":1000000000,"data":[]}})", "application/json");
        send_generated(
            response, R"({"js":{"total_items":1000000000,"data":[)",
            [](std::uint64_t n) { return fmt::format(R"({{"id":"{}","cmd":"x"}})", n); }, "]}}", kReplyBytes);
    });
    for (auto _ : state) {
        HeapWatch heap;
        const StalkerProvider provider{portal.address(), "00:1A:79:12:34:56"};
        auto content = wait_for_task(runtime().handle(), fetch_stalker(provider), std::chrono::minutes(30));
        heap.report(state);
        report_channels(state, content);
    }
}
BENCHMARK(StalkerPage)->Iterations(1)->Unit(benchmark::kMillisecond);

void XtreamStreams(benchmark::State& state) {
    LocalServer server([](const httplib::Request& request, httplib::Response& response) {
        const std::string action = request.get_param_value("action");
        if (action.empty()) return response.set_content(R"({"user_info":{"auth":1}})", "application/json");
        if (action == "get_live_categories") return response.set_content("[]", "application/json");
        send_generated(
            response, "[", [](std::uint64_t n) { return fmt::format(R"({{"stream_id":{},"name":""}})", n); }, "]",
            kReplyBytes);
    });
    for (auto _ : state) {
        HeapWatch heap;
        const XtreamProvider provider{server.address(), "user", "pass"};
        auto content = wait_for_task(runtime().handle(), fetch_xtream(provider), std::chrono::minutes(30));
        heap.report(state);
        report_channels(state, content);
    }
}
BENCHMARK(XtreamStreams)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string xmltv_time(std::int64_t t) {
    const CivilTime c = civil_from_unix(t);
    return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02} +0000", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

// Deflates `repeat` copies of `unit`, between `head` and `tail`, into a gzip file.
void write_gzip(const fs::path& file, const std::string& head, const std::string& unit, std::size_t repeat,
                const std::string& tail) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    std::string buffer(kPiece, '\0');
    auto put = [&](const std::string& bytes, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            std::fwrite(buffer.data(), 1, buffer.size() - stream.avail_out, out);
        } while (stream.avail_out == 0);
    };
    put(head, Z_NO_FLUSH);
    for (std::size_t i = 0; i < repeat; ++i) put(unit, Z_NO_FLUSH);
    put(tail, Z_FINISH);
    deflateEnd(&stream);
    std::fclose(out);
}

void GuideBomb(benchmark::State& state) {
    const std::string text(64 * 1024, 'w');
    const std::string unit = fmt::format("<programme start=\"{}\" stop=\"{}\" channel=\"a\"><title>{}</title>"
                                         "<desc>{}</desc><category>{}</category></programme>\n",
                                         xmltv_time(kNow), xmltv_time(kNow + 1800), text, text, text);
    const std::size_t inflated = std::size_t{2048} << 20;
    const fs::path file = work_folder() / "bomb.xml.gz";
    write_gzip(file, "<tv>\n", unit, inflated / unit.size(), "</tv>\n");
    state.counters["file_MiB"] = mib(static_cast<double>(fs::file_size(file)));
    const KeySet wanted{"a"};
    for (auto _ : state) {
        HeapWatch heap;
        auto source = open_guide_file(file);
        if (!source) {
            state.SkipWithError("the guide could not be opened");
            break;
        }
        const std::vector<Programme> programmes = read_guide_programmes(**source, wanted, kNow);
        source->reset();
        heap.report(state);
        std::size_t text_bytes = 0;
        for (const auto& p : programmes)
            text_bytes += p.title.size() + p.description.value_or("").size() + p.category.value_or("").size();
        state.counters["programmes"] = static_cast<double>(programmes.size());
        state.counters["text_MiB"] = mib(static_cast<double>(text_bytes));
    }
    fs::remove(file);
}
BENCHMARK(GuideBomb)->Iterations(1)->Unit(benchmark::kMillisecond);

void read_playlist_file(benchmark::State& state, const fs::path& file) {
    for (auto _ : state) {
        HeapWatch heap;
        std::optional<PlaylistContent> content = read_m3u_file(file);
        heap.report(state);
        if (!content) {
            state.SkipWithError("the playlist could not be read");
            break;
        }
        std::size_t longest = 0;
        content->channels.for_each([&](Channel&& channel) { longest = std::max(longest, channel.name.size()); });
        state.counters["channels"] = static_cast<double>(content->channels.size());
        state.counters["kept_MiB"] = mib(static_cast<double>(content->channels.held_bytes()));
        state.counters["name_bytes"] = static_cast<double>(longest);
    }
    fs::remove(file);
}

void write_playlist(const fs::path& file, const std::string& head, std::size_t name_bytes, const std::string& tail) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(head.data(), 1, head.size(), out);
    const std::string piece(kPiece, 'n');
    for (std::size_t written = 0; written < name_bytes; written += piece.size())
        std::fwrite(piece.data(), 1, std::min(piece.size(), name_bytes - written), out);
    std::fwrite(tail.data(), 1, tail.size(), out);
    std::fclose(out);
}

void M3uLongName(benchmark::State& state) {
    const fs::path file = work_folder() / "long-name.m3u";
    write_playlist(file, "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.us\" group-title=\"News\",", std::size_t{200} << 20,
                   "\nhttp://stream.example/a.ts\n");
    read_playlist_file(state, file);
}
BENCHMARK(M3uLongName)->Iterations(1)->Unit(benchmark::kMillisecond);

void M3uLongLine(benchmark::State& state) {
    const fs::path file = work_folder() / "long-line.m3u";
    write_playlist(file, "#EXTINF:-1,", std::size_t{200} << 20, "");
    read_playlist_file(state, file);
}
BENCHMARK(M3uLongLine)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    nortavine::shutdown_shared_http_client();
    std::error_code ignored;
    fs::remove_all(work_folder(), ignored);
    return 0;
}
