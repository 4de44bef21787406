#include "artwork/artwork_loader.hpp"

#include "app/queued_call.hpp"
#include "app/thread_marks.hpp"
#include "artwork/artwork_provider.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/errors.hpp"
#include "nortavine/network/request.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QQmlEngine>

#include <algorithm>
#include <deque>
#include <cstring>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace nortavine::desktop {

static_assert(kArtworkMaxBytes == kDefaultMaxReplyBytes, "the reply cap of the shared client is the artwork body cap");

namespace {

constexpr log::Logger kLog("artwork");

// Hands `step` to the UI thread (the application's), as a queued call.
void schedule_on_ui_thread(std::function<void()> step) {
    if (!post_to_ui_thread(std::move(step))) kLog.error("could not schedule: the UI event loop is gone");
}

Task<std::expected<std::string, std::string>> resolve_through_host(std::shared_ptr<CapabilityReader> reader,
                                                                   IdentityState identity, std::string reference) {
    const auto capability = address_access_capability(reference);
    if (!capability) co_return std::unexpected(std::string("this is not a reference"));
    auto service = require_service<AddressAccessService>(*reader, *capability);
    if (!service) co_return std::unexpected(std::string("the module that owns this picture is not running"));
    std::shared_ptr<AddressAccessService> held = std::move(*service);
    auto resolved = co_await held->resolve(std::move(identity), std::move(reference));
    if (!resolved) co_return std::unexpected(std::move(resolved.error().message));
    co_return std::move(*resolved);
}

// Runs where the last copy of the picture goes, often another thread than the one that made it
// (a picture made on Qt's image reader thread goes on the UI thread); Qt's reference count,
// which orders the two, is out of ThreadSanitizer's sight, hence the marks on the length.
void unmap_pixels(void* info) {
    thread_marks::acquire(info);
    auto* length = static_cast<std::size_t*>(info);
    // The pixels start one page after the length that was stored in front of them.
    ::munmap(reinterpret_cast<char*>(length), *length);
}

// A picture whose pixels have pages of their own, given back to the system as soon as the last
// copy goes. Kept pictures come and go by the hundred; from the allocator's heaps, the pages of
// evicted ones would stay with the process and its resident size would outgrow the cache bound.
QImage picture_with_own_pages(int width, int height, QImage::Format format = QImage::Format_RGBA8888) {
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t header = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::size_t length = header + row * static_cast<std::size_t>(height);
    void* pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return {};
    auto* stored = static_cast<std::size_t*>(pages);
    *stored = length;
    thread_marks::release(stored);
    auto* pixels = static_cast<uchar*>(pages) + header;
    return QImage(pixels, width, height, static_cast<qsizetype>(row), format, &unmap_pixels, stored);
}

} // namespace

QImage artwork_image_with_own_pages(const QSize& size, QImage::Format format) {
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32) return QImage(size, format);
    QImage made = picture_with_own_pages(size.width(), size.height(), format);
    return made.isNull() ? QImage(size, format) : made;
}

QImage artwork_in_own_pages(const QImage& picture) {
    if (picture.isNull() || picture.depth() != 32) return picture;
    QImage moved = picture_with_own_pages(picture.width(), picture.height(), picture.format());
    if (moved.isNull()) return picture;
    const auto row = static_cast<std::size_t>(std::min(moved.bytesPerLine(), picture.bytesPerLine()));
    for (int y = 0; y < picture.height(); ++y) std::memcpy(moved.scanLine(y), picture.constScanLine(y), row);
    moved.setDevicePixelRatio(picture.devicePixelRatio());
    return moved;
}

ArtworkResolver host_artwork_resolver(const ModuleHost& host) {
    auto reader = host.capabilities();
    auto identity = host.identity();
    return [reader, identity](std::string reference) {
        return resolve_through_host(reader, identity->current_identity(), std::move(reference));
    };
}

QUrl artwork_url(const QString& key) { return QUrl(QStringLiteral("image://artwork/") + key); }

// ---- measuring

ArtworkPixelMeter::Hold::Hold(ArtworkPixelMeter* meter, std::size_t bytes) : meter_(meter), bytes_(bytes) {
    if (meter_) meter_->change(bytes_, 0);
}

ArtworkPixelMeter::Hold::Hold(Hold&& other) noexcept
    : meter_(std::exchange(other.meter_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ArtworkPixelMeter::Hold& ArtworkPixelMeter::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        if (meter_) meter_->change(0, bytes_);
        meter_ = std::exchange(other.meter_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

ArtworkPixelMeter::Hold::~Hold() {
    if (meter_) meter_->change(0, bytes_);
}

void ArtworkPixelMeter::change(std::size_t added, std::size_t removed) {
    std::lock_guard lock(mutex_);
    decoding_ = decoding_ + added - removed;
    most_decoding_ = std::max(most_decoding_, decoding_);
    most_ = std::max(most_, cached_ + decoding_);
}

void ArtworkPixelMeter::set_cached(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    cached_ = bytes;
    most_ = std::max(most_, cached_ + decoding_);
}

std::size_t ArtworkPixelMeter::most() const {
    std::lock_guard lock(mutex_);
    return most_;
}

std::size_t ArtworkPixelMeter::most_decoding() const {
    std::lock_guard lock(mutex_);
    return most_decoding_;
}

// ---- loading

QSize cover_size(const QSize& whole, const QSize& shown) {
    if (!shown.isValid() || shown.isEmpty() || whole.isEmpty()) return whole;
    const QSize cover = whole.scaled(shown, Qt::KeepAspectRatioByExpanding);
    return cover.width() < whole.width() ? cover : whole;
}

bool HeldPicture::covers(const QSize& shown) const {
    if (!shown.isValid() || shown.isEmpty()) return true;
    const QSize wanted = cover_size(whole, shown);
    return image.width() >= wanted.width() && image.height() >= wanted.height();
}

namespace {

// Why a picture was not loaded; `lasting` when its bytes are at fault (not a picture the loader
// decodes, too large, broken), so that fetching them again would end the same way.
struct LoadFailure {
    std::string text;
    bool lasting = false;
};

// A reader of bytes held elsewhere that tells the format by the content.
struct PictureReader {
    PictureReader(const std::string& bytes, int limit_mib)
        : data(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))), buffer(&data) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setDecideFormatFromContent(true);
        reader.setAllocationLimit(limit_mib);
    }
    QByteArray data;
    QBuffer buffer;
    QImageReader reader;
};

PictureSize picture_size(const QSize& size) {
    return {static_cast<std::uint32_t>(std::max(size.width(), 0)), static_cast<std::uint32_t>(std::max(size.height(), 0))};
}

QSize qt_size(PictureSize size) { return {static_cast<int>(size.width), static_cast<int>(size.height)}; }

// How one picture is decoded, from its header alone.
struct DecodePlan {
    QSize whole;              // the picture within its class's box
    QSize target;             // the pixels made: `whole`, or smaller when it is shown smaller
    bool scaled_read = false; // the reader decodes straight at `target`
    std::size_t bytes = 0;    // the pixel bytes the decoding holds at most
};

std::expected<DecodePlan, LoadFailure> plan_decode(QImageReader& reader, ArtworkSize size, QSize shown, int limit_mib) {
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "webp")
        return std::unexpected(LoadFailure{"not a PNG, JPEG or WebP picture", true});
    // The declared size is checked before anything is decoded, whatever the format's own reader
    // does with the limit.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) return std::unexpected(LoadFailure{"the picture's size could not be read", true});
    const auto pixels = static_cast<std::uint64_t>(declared.width()) * static_cast<std::uint64_t>(declared.height());
    if (pixels > kArtworkMaxPixels || pixels * 4 > static_cast<std::uint64_t>(limit_mib) * 1024 * 1024)
        return std::unexpected(LoadFailure{"the picture is too large to decode", true});
    DecodePlan plan;
    plan.whole = qt_size(reduced_size(picture_size(declared), artwork_box(size)));
    // Shown smaller than it is in its box: made at the shown size, as the provider would make it
    // from the whole picture.
    plan.target = cover_size(plan.whole, shown);
    // The pixels the reader decodes into (a WebP's are known only once it is read: 32 bits).
    const QImage::Format pixels_format = reader.imageFormat();
    const int depth = pixels_format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(pixels_format).bitsPerPixel();
    // Read straight at the target where the reader scales as it reads: JPEG's decoder does for any
    // pixels, PNG's only for pictures it reads as 32 bits (any other it decodes whole and converts
    // whole to 32 bits to scale); the WebP reader does not scale.
    plan.scaled_read = plan.target != declared && reader.supportsOption(QImageIOHandler::ScaledSize) &&
                       (format == "jpeg" || depth == 32);
    plan.bytes = artwork_decode_bytes(picture_size(declared), static_cast<std::uint32_t>((depth + 7) / 8),
                                      picture_size(plan.target));
    return plan;
}

// The rows one conversion takes at most (unless one destination row needs more): the picture is
// converted to RGBA a band at a time, never whole.
constexpr std::uint32_t kBandRows = 64;

// `image` box-reduced to `to` (at most its size; at its size it is copied) into RGBA8888 pixels with
// pages of their own. A picture in other pixels is converted a band of rows at a time.
std::expected<QImage, LoadFailure> reduce_into_own_pages(const QImage& image, PictureSize to, ArtworkPixelMeter* meter) {
    const PictureSize from = picture_size(image.size());
    QImage reduced = picture_with_own_pages(static_cast<int>(to.width), static_cast<int>(to.height));
    if (reduced.isNull()) return std::unexpected(LoadFailure{"the picture could not be reduced", false});
    const ArtworkPixelMeter::Hold made(meter, static_cast<std::size_t>(reduced.sizeInBytes()));
    const bool rgba = image.format() == QImage::Format_RGBA8888;
    const auto stride = static_cast<std::size_t>(reduced.bytesPerLine());
    for (std::uint32_t y = 0; y < to.height;) {
        // The destination rows [y, last) whose source rows make one band.
        const std::uint32_t first = box_source_rows(y, from.height, to.height).first;
        std::uint32_t last = y + 1;
        while (last < to.height && box_source_rows(last, from.height, to.height).second - first <= kBandRows) ++last;
        const std::uint32_t end = box_source_rows(last - 1, from.height, to.height).second;
        const uchar* rows = image.constScanLine(static_cast<int>(first));
        auto rows_stride = static_cast<std::size_t>(image.bytesPerLine());
        QImage band;
        ArtworkPixelMeter::Hold banded;
        if (!rgba) {
            QImage view(rows, image.width(), static_cast<int>(end - first), image.bytesPerLine(), image.format());
            if (!image.colorTable().isEmpty()) view.setColorTable(image.colorTable());
            band = view.convertToFormat(QImage::Format_RGBA8888);
            if (band.isNull()) return std::unexpected(LoadFailure{"the picture could not be converted", false});
            banded = ArtworkPixelMeter::Hold(meter, static_cast<std::size_t>(band.sizeInBytes()));
            rows = band.constBits();
            rows_stride = static_cast<std::size_t>(band.bytesPerLine());
        }
        for (; y < last; ++y) {
            const auto [begin, stop] = box_source_rows(y, from.height, to.height);
            box_reduce_pixels(rows + static_cast<std::size_t>(begin - first) * rows_stride, rows_stride,
                              {from.width, stop - begin}, reduced.scanLine(static_cast<int>(y)), stride, {to.width, 1});
        }
    }
    return reduced;
}

std::expected<HeldPicture, LoadFailure> decode_planned(const std::string& bytes, const DecodePlan& plan, int limit_mib,
                                                       ArtworkPixelMeter* meter) {
    PictureReader opened(bytes, limit_mib);
    if (plan.scaled_read) opened.reader.setScaledSize(plan.target);
    QImage image;
    if (!opened.reader.read(&image) || image.isNull())
        return std::unexpected(LoadFailure{opened.reader.errorString().toStdString(), true});
    const ArtworkPixelMeter::Hold decoded(meter, static_cast<std::size_t>(image.sizeInBytes()));
    PictureSize to = picture_size(plan.target);
    QSize whole = plan.whole;
    const PictureSize from = picture_size(image.size());
    if (from.width < to.width || from.height < to.height) {
        // Less than its header said: kept as it is, never enlarged.
        to = from;
        whole = image.size();
    }
    auto reduced = reduce_into_own_pages(image, to, meter);
    if (!reduced) return std::unexpected(std::move(reduced.error()));
    return HeldPicture{std::move(*reduced), whole};
}

std::expected<HeldPicture, LoadFailure> decode_picture(const std::string& bytes, ArtworkSize size, QSize shown,
                                                       int limit_mib, ArtworkPixelMeter* meter) {
    std::expected<DecodePlan, LoadFailure> plan;
    {
        PictureReader opened(bytes, limit_mib);
        plan = plan_decode(opened.reader, size, shown, limit_mib);
    }
    if (!plan) return std::unexpected(std::move(plan.error()));
    return decode_planned(bytes, *plan, limit_mib, meter);
}

} // namespace

std::expected<HeldPicture, std::string> decode_artwork_at(const std::string& bytes, ArtworkSize size, QSize shown,
                                                          int limit_mib, ArtworkPixelMeter* meter) {
    auto decoded = decode_picture(bytes, size, shown, limit_mib, meter);
    if (!decoded) return std::unexpected(std::move(decoded.error().text));
    return std::move(*decoded);
}

ArtworkLoadResult decode_artwork(const std::string& bytes, ArtworkSize size, int limit_mib, ArtworkPixelMeter* meter) {
    auto decoded = decode_artwork_at(bytes, size, QSize(), limit_mib, meter);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return std::move(decoded->image);
}

Task<std::expected<std::string, std::string>> fetch_artwork_bytes(RuntimeHandle runtime, std::string address,
                                                                  std::shared_ptr<const ArtworkFetchSettings> settings) {
    const ArtworkSource source = classify_artwork_address(address);
    if (source == ArtworkSource::Refused) co_return std::unexpected(std::string("this kind of address is not loaded"));
    if (source == ArtworkSource::LocalFile) {
        const std::filesystem::path file(address);
        const std::filesystem::path folder = settings->data_folder;
        auto work = [file, folder] { return read_local_artwork(file, folder, kArtworkMaxBytes); };
        auto read = co_await runtime.run_blocking(std::move(work));
        if (!read) co_return std::unexpected(std::move(read.error()));
        co_return std::move(*read);
    }
    std::string target = std::move(address);
    if (source == ArtworkSource::Reference) {
        if (!settings->resolve) co_return std::unexpected(std::string("no module resolves this reference"));
        auto resolved = co_await settings->resolve(std::move(target));
        if (!resolved) co_return std::unexpected(std::move(resolved.error()));
        // Used for this one request; never kept.
        if (classify_artwork_address(*resolved) != ArtworkSource::Web)
            co_return std::unexpected(std::string("the reference did not lead to a web address"));
        target = std::move(*resolved);
    }
    // An error status fails before its body is read; a body over 16 MiB fails as soon as it is seen.
    auto reply = co_await fetch_response(std::move(target));
    if (!reply) co_return std::unexpected(fmt_network_error(reply.error()));
    if (reply->status < 200 || reply->status > 299)
        co_return std::unexpected(fmt_network_error(NetworkError::status(reply->status)));
    co_return std::move(reply->body);
}

Task<ArtworkLoadResult> fetch_artwork(RuntimeHandle runtime, std::string address, ArtworkSize size,
                                      std::shared_ptr<const ArtworkFetchSettings> settings) {
    auto bytes = co_await fetch_artwork_bytes(runtime, std::move(address), settings);
    if (!bytes) co_return std::unexpected(std::move(bytes.error()));
    auto body = std::make_shared<std::string>(std::move(*bytes));
    const int limit = settings->decode_limit_mib;
    auto work = [body, size, limit, meter = settings->meter] { return decode_artwork(*body, size, limit, meter.get()); };
    auto decoded = co_await runtime.run_blocking(std::move(work));
    if (!decoded) co_return std::unexpected(std::move(decoded.error()));
    co_return std::move(*decoded);
}

namespace {

// The bytes of one of the loader's loads and how they are decoded.
struct Fetched {
    std::shared_ptr<const std::string> body;
    DecodePlan plan;
};
using FetchResult = std::expected<Fetched, LoadFailure>;
using DecodeResult = std::expected<QImage, LoadFailure>;

// The loader's load, first half: the bytes, and from their header how they are decoded (on the
// blocking pool: the reader may load its format's plugin) at the size the picture is shown at
// (when known).
Task<FetchResult> fetch_and_plan(RuntimeHandle runtime, std::string address, ArtworkSize size, QSize shown,
                                 std::shared_ptr<const ArtworkFetchSettings> settings) {
    auto bytes = co_await fetch_artwork_bytes(runtime, std::move(address), settings);
    if (!bytes) co_return std::unexpected(LoadFailure{std::move(bytes.error()), false});
    auto body = std::make_shared<const std::string>(std::move(*bytes));
    const int limit = settings->decode_limit_mib;
    auto work = [body, size, shown, limit] {
        PictureReader opened(*body, limit);
        return plan_decode(opened.reader, size, shown, limit);
    };
    auto planned = co_await runtime.run_blocking(std::move(work));
    if (!planned) co_return std::unexpected(LoadFailure{std::move(planned.error()), false});
    if (!*planned) co_return std::unexpected(std::move(planned->error()));
    Fetched fetched{std::move(body), **planned};
    co_return fetched;
}

// Second half, once the decode budget has room: the decoding on the blocking pool, and the picture
// into the store on the worker, so that the pictures it pushes out are released there and not on
// the UI thread.
Task<DecodeResult> decode_into_store(RuntimeHandle runtime, std::string address, ArtworkSize size, Fetched fetched,
                                     std::shared_ptr<const ArtworkFetchSettings> settings,
                                     std::shared_ptr<ArtworkStore> store) {
    const int limit = settings->decode_limit_mib;
    auto work = [body = std::move(fetched.body), plan = fetched.plan, limit, meter = settings->meter] {
        return decode_planned(*body, plan, limit, meter.get());
    };
    auto ran = co_await runtime.run_blocking(std::move(work));
    if (!ran) co_return std::unexpected(LoadFailure{std::move(ran.error()), false});
    if (!*ran) co_return std::unexpected(std::move(ran->error()));
    const HeldPicture& decoded = **ran;
    // The key may have been dropped and made anew while the load ran.
    const auto key = store->key_for(address, size).first;
    store->insert(key, decoded);
    co_return decoded.image;
}

} // namespace

// ---- the store

std::pair<std::string, ArtworkSize> ArtworkStore::key_for(const std::string& address, ArtworkSize size) {
    std::lock_guard lock(mutex_);
    auto [key, dropped] = keys_.key_for(address, size);
    for (const auto& gone : dropped) {
        index_.erase(gone);
        images_.erase(gone);
    }
    if (!dropped.empty()) measure();
    const auto origin = keys_.origin(key);
    return {std::move(key), origin ? origin->size : size};
}

std::optional<PictureOrigin> ArtworkStore::origin(const std::string& key) {
    std::lock_guard lock(mutex_);
    return keys_.origin(key);
}

std::optional<QImage> ArtworkStore::find(const std::string& key) {
    auto picture = held(key);
    if (!picture) return std::nullopt;
    return std::move(picture->image);
}

std::optional<HeldPicture> ArtworkStore::held(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!index_.touch(key)) return std::nullopt;
    const auto found = images_.find(key);
    if (found == images_.end()) return std::nullopt;
    return found->second;
}

void ArtworkStore::drop(const std::vector<std::string>& keys) {
    for (const auto& gone : keys) images_.erase(gone);
}

void ArtworkStore::measure() {
    if (meter_) meter_->set_cached(index_.bytes());
}

void ArtworkStore::insert(const std::string& key, const HeldPicture& picture) {
    std::lock_guard lock(mutex_);
    // A key dropped meanwhile has no url any more: nobody could ask for its picture.
    if (!keys_.origin(key)) return;
    drop(index_.insert(key, static_cast<std::size_t>(picture.image.sizeInBytes())));
    if (index_.contains(key)) images_.insert_or_assign(key, picture);
    measure();
}

QSize ArtworkStore::note_shown(const std::string& key, const QSize& shown) {
    std::lock_guard lock(mutex_);
    if (shown.isValid() && !shown.isEmpty())
        keys_.note_shown(key, {static_cast<std::uint32_t>(shown.width()), static_cast<std::uint32_t>(shown.height())});
    const auto origin = keys_.origin(key);
    if (!origin || origin->shown.width == 0 || origin->shown.height == 0) return {};
    return {static_cast<int>(origin->shown.width), static_cast<int>(origin->shown.height)};
}

void ArtworkStore::hold_smaller(const std::string& key, const QImage& from, const QImage& smaller) {
    std::lock_guard lock(mutex_);
    const auto found = images_.find(key);
    if (found == images_.end() || found->second.image.cacheKey() != from.cacheKey() || smaller.isNull()) return;
    found->second.image = smaller;
    drop(index_.resize(key, static_cast<std::size_t>(smaller.sizeInBytes())));
    measure();
}

void ArtworkStore::note_refused(const std::string& key) {
    std::lock_guard lock(mutex_);
    keys_.note_refused(key);
}

void ArtworkStore::asked(std::uint64_t view, const std::string& key) {
    std::lock_guard lock(mutex_);
    ArtworkOpenings::Change change = openings_.asked(view, key);
    if (change.kept) index_.keep(key);
    for (const auto& gone : change.released) index_.release(gone);
}

std::size_t ArtworkStore::bytes() const {
    std::lock_guard lock(mutex_);
    return index_.bytes();
}

std::size_t ArtworkStore::capacity() const {
    std::lock_guard lock(mutex_);
    return index_.capacity();
}

std::size_t ArtworkStore::pictures() const {
    std::lock_guard lock(mutex_);
    return images_.size();
}

// ---- the loader

struct ArtworkLoader::State : std::enable_shared_from_this<ArtworkLoader::State> {
    struct Waiter {
        std::uint64_t generation = 0;
        ArtworkCallback done;
        Failed failed;
    };
    struct Pending {
        std::string key;
        ArtworkSize size = ArtworkSize::Portrait;
        std::vector<Waiter> waiters;
        bool started = false; // in flight, no longer in the schedule
        // Fetched, and waiting for room in the decode budget.
        std::optional<Fetched> fetched;
        // A large picture, in its lane: it gave its place among the loads in flight back.
        bool in_lane = false;
    };

    State(RuntimeHandle handle, ArtworkLoaderOptions& options)
        : runtime(std::move(handle)),
          meter(std::make_shared<ArtworkPixelMeter>()),
          store(std::make_shared<ArtworkStore>(options.cache_bytes, options.opening_views, options.opening_pictures, meter)),
          schedule(options.max_in_flight),
          budget(options.decode_budget_bytes),
          large_lane_bytes(options.large_lane_bytes) {
        auto fetch = std::make_shared<ArtworkFetchSettings>();
        fetch->data_folder = std::move(options.data_folder);
        fetch->decode_limit_mib = options.decode_limit_mib;
        fetch->resolve = std::move(options.resolve);
        fetch->meter = meter;
        settings = std::move(fetch);
    }

    // `at_least`: the size the picture is about to be shown at (the provider's requests); a held
    // picture smaller than that is loaded again. `view`: a caller's request, whose generation
    // tells its view (the first pictures of the last views stay cached).
    void request_artwork(std::string address, ArtworkSize size, std::uint64_t generation, ArtworkCallback done,
                         ArtworkPriority priority, Failed failed, QSize at_least = {}, bool view = true) {
        if (classify_artwork_address(address) == ArtworkSource::Refused) {
            if (failed) failed();
            return;
        }
        auto [key, first_size, picture, refused] = look_up(address, size, generation, at_least, view);
        if (picture) {
            if (done) done(*picture);
            return;
        }
        // Its bytes were refused before: fetching them again would end the same way.
        if (refused) {
            if (failed) failed();
            return;
        }
        auto waiting = pending.find(address);
        if (waiting == pending.end()) {
            waiting = pending.emplace(address, Pending{key, first_size, {}, false, std::nullopt}).first;
        }
        waiting->second.waiters.push_back(Waiter{generation, std::move(done), std::move(failed)});
        // A load already running is joined; one still waiting may move up.
        if (waiting->second.started) return;
        schedule.push(address, priority);
        pump();
    }

    // An address's key, the class its picture has, the picture when the store holds it at
    // `at_least` or larger, and whether its bytes were refused; `view` notes the request as asked
    // for by its generation.
    struct LookedUp {
        std::string key;
        ArtworkSize first_size;
        std::optional<ArtworkPicture> picture;
        bool refused = false;
    };
    LookedUp look_up(const std::string& address, ArtworkSize size, std::uint64_t generation, QSize at_least = {},
                     bool view = true) {
        auto [key, first_size] = store->key_for(address, size);
        // Cards, rows and stills: the wide pictures are the hero's and the backdrops, one at a time.
        if (view && first_size == ArtworkSize::Portrait) store->asked(generation, key);
        std::optional<ArtworkPicture> picture;
        if (const auto held = store->held(key); held && held->covers(at_least)) {
            const QString text = QString::fromStdString(key);
            picture = ArtworkPicture{generation, text, artwork_url(text), held->image};
        }
        const auto origin = store->origin(key);
        const bool refused = origin && origin->refused;
        return {std::move(key), first_size, std::move(picture), refused};
    }

    // Starts waiting loads while fewer than the bound run.
    void pump() {
        while (auto next = schedule.start_next()) {
            const auto waiting = pending.find(*next);
            if (waiting == pending.end()) {
                schedule.finished();
                continue;
            }
            waiting->second.started = true;
            most_in_flight = std::max(most_in_flight, schedule.in_flight());
            start_fetch(*next, waiting->second);
        }
    }

    // Fetches the bytes of a load and plans their decoding; `fetched` gets the outcome.
    void start_fetch(const std::string& address, const Pending& load) {
        const auto origin = store->origin(load.key);
        const QSize shown = origin ? QSize(static_cast<int>(origin->shown.width), static_cast<int>(origin->shown.height))
                                   : QSize();
        auto task = fetch_and_plan(runtime, address, load.size, shown, settings);
        std::weak_ptr<State> weak = weak_from_this();
        auto delivered = [weak, address](TaskOutcome<FetchResult> outcome) mutable {
            // On a worker: only hand the outcome over.
            schedule_on_ui_thread([weak, address = std::move(address), outcome = std::move(outcome)]() mutable {
                if (auto state = weak.lock()) state->fetched(address, std::move(outcome));
            });
        };
        runtime.spawn_then<FetchResult>(std::move(task), cancel, std::move(delivered));
    }

    // A load's bytes are in: decoded when the budget has room, else once the decodes before it
    // have ended.
    void fetched(const std::string& address, TaskOutcome<FetchResult> outcome) {
        if (large_fetching != address) return take_fetched(address, std::move(outcome), false);
        // The lane's own fetch: whatever it came to, the lane may fetch the next one it let go.
        large_fetching.reset();
        large_fetching_bytes = 0;
        take_fetched(address, std::move(outcome), true);
        start_large();
    }

    // `lane_fetch`: the lane fetched the bytes again, in the room it kept for them.
    void take_fetched(const std::string& address, TaskOutcome<FetchResult> outcome, bool lane_fetch) {
        if (!outcome) {
            finish(address, std::unexpected(LoadFailure{std::move(outcome.error().text), false}));
            return;
        }
        if (!*outcome) {
            finish(address, std::unexpected(std::move(outcome->error())));
            return;
        }
        const auto waiting = pending.find(address);
        if (waiting == pending.end()) {
            finish(address, std::unexpected(LoadFailure{"the load is no longer wanted", false}));
            return;
        }
        const std::size_t bytes = (*outcome)->plan.bytes;
        waiting->second.fetched = std::move(**outcome);
        if (bytes > kArtworkLargeDecodeBytes) {
            // A large picture goes to its own lane and gives its place among the loads back at
            // once, so that the pictures of ordinary size asked after it are fetched and decoded
            // without waiting for it. The lane keeps their bytes within its own budget; those of
            // one beyond it are let go, and it is fetched again when there is room for them.
            if (!waiting->second.in_lane) {
                waiting->second.in_lane = true;
                schedule.finished();
            }
            const std::size_t body = waiting->second.fetched->body->size();
            // The room of the one the lane fetches again is kept for it.
            if (lane_fetch || large_waiting.empty() ||
                large_waiting_bytes + large_fetching_bytes + body <= large_lane_bytes) {
                large_waiting.emplace_back(address, body);
                large_waiting_bytes += body;
            } else {
                waiting->second.fetched.reset();
                large_let_go.emplace_back(address, body);
            }
            start_large();
            return;
        }
        if (budget.ask(address, bytes)) start_decode(address);
    }

    // The large lane: one decode at a time, started when the budget has room and no ordinary
    // decode waits for it (asked again as decodes end); then the next one whose bytes were let
    // go is fetched again, one at a time, while the lane has room for its bytes.
    void start_large() {
        while (!large_decoding && !large_waiting.empty()) {
            std::string next = std::move(large_waiting.front().first);
            large_waiting_bytes -= large_waiting.front().second;
            large_waiting.pop_front();
            const auto waiting = pending.find(next);
            if (waiting == pending.end() || !waiting->second.fetched) continue;
            large_decoding = std::move(next);
            large_in_budget = false;
        }
        if (large_decoding && !large_in_budget) {
            const auto waiting = pending.find(*large_decoding);
            if (waiting == pending.end() || !waiting->second.fetched) {
                large_decoding.reset();
                return start_large();
            }
            if (budget.take_if_free(*large_decoding, waiting->second.fetched->plan.bytes)) {
                large_in_budget = true;
                start_decode(*large_decoding);
            }
        }
        while (!large_fetching && !large_let_go.empty() &&
               (large_waiting.empty() || large_waiting_bytes + large_let_go.front().second <= large_lane_bytes)) {
            auto [next, body] = std::move(large_let_go.front());
            large_let_go.pop_front();
            const auto waiting = pending.find(next);
            if (waiting == pending.end()) continue;
            large_fetching = next;
            large_fetching_bytes = body;
            start_fetch(next, waiting->second);
        }
        pump();
    }

    void start_decode(const std::string& address) {
        if (decode_holds > 0) {
            held_decodes.push_back(address);
            return;
        }
        const auto waiting = pending.find(address);
        if (waiting == pending.end() || !waiting->second.fetched) {
            for (const auto& next : budget.end(address)) start_decode(next);
            return;
        }
        Fetched fetched = std::move(*waiting->second.fetched);
        waiting->second.fetched.reset();
        auto task = decode_into_store(runtime, address, waiting->second.size, std::move(fetched), settings, store);
        std::weak_ptr<State> weak = weak_from_this();
        auto delivered = [weak, address](TaskOutcome<DecodeResult> outcome) mutable {
            schedule_on_ui_thread([weak, address = std::move(address), outcome = std::move(outcome)]() mutable {
                if (auto state = weak.lock()) state->decoded(address, std::move(outcome));
            });
        };
        runtime.spawn_then<DecodeResult>(std::move(task), cancel, std::move(delivered));
    }

    void decoded(const std::string& address, TaskOutcome<DecodeResult> outcome) {
        for (const auto& next : budget.end(address)) start_decode(next);
        if (large_decoding == address) large_decoding.reset();
        // Room in the budget: the large lane asks again.
        start_large();
        if (!outcome) {
            finish(address, std::unexpected(LoadFailure{std::move(outcome.error().text), false}));
            return;
        }
        finish(address, std::move(*outcome));
    }

    void finish(const std::string& address, DecodeResult result) {
        auto node = pending.extract(address);
        if (node.empty() || !node.mapped().in_lane) schedule.finished();
        if (node.empty()) {
            pump();
            return;
        }
        Pending ended = std::move(node.mapped());
        const bool loaded = result.has_value();
        QImage image;
        QString key;
        if (loaded) {
            image = std::move(*result);
            key = QString::fromStdString(store->key_for(address, ended.size).first);
        } else if (result.error().lasting) {
            store->note_refused(store->key_for(address, ended.size).first);
        }
        pump();
        // Callbacks last: they may ask for more pictures.
        for (auto& waiter : ended.waiters) {
            if (loaded) {
                if (waiter.done) waiter.done(ArtworkPicture{waiter.generation, key, artwork_url(key), image});
            } else if (waiter.failed) {
                waiter.failed();
            }
        }
    }

    RuntimeHandle runtime;
    CancelSource cancel;
    std::shared_ptr<ArtworkPixelMeter> meter;
    std::shared_ptr<ArtworkStore> store;
    std::shared_ptr<const ArtworkFetchSettings> settings;
    ArtworkSchedule schedule;
    ArtworkDecodeBudget budget;
    std::unordered_map<std::string, Pending> pending;
    std::size_t most_in_flight = 0;
    // Decodes wait while held; the addresses whose decoding waits, in the order their bytes came.
    int decode_holds = 0;
    std::vector<std::string> held_decodes;
    // The large lane: the pictures whose bytes wait in it, in the order they came, with the size
    // of those bytes and their sum; those whose bytes it let go, to be fetched again in that order
    // (with the size they had); the one it fetches again, and the room kept for its bytes; and the
    // one it decodes (holding its bytes of the budget once `large_in_budget`).
    std::size_t large_lane_bytes;
    std::deque<std::pair<std::string, std::size_t>> large_waiting;
    std::size_t large_waiting_bytes = 0;
    std::deque<std::pair<std::string, std::size_t>> large_let_go;
    std::optional<std::string> large_fetching;
    std::size_t large_fetching_bytes = 0;
    std::optional<std::string> large_decoding;
    bool large_in_budget = false;
};

ArtworkLoader::ArtworkLoader(RuntimeHandle runtime, ArtworkLoaderOptions options)
    : state_(std::make_shared<State>(std::move(runtime), options)) {}

ArtworkLoader::~ArtworkLoader() { state_->cancel.cancel(); }

void ArtworkLoader::request_artwork(std::string address, ArtworkSize size, std::uint64_t generation, ArtworkCallback done,
                            ArtworkPriority priority, Failed failed) {
    state_->request_artwork(std::move(address), size, generation, std::move(done), priority, std::move(failed));
}

void ArtworkLoader::hold_decodes() { ++state_->decode_holds; }

void ArtworkLoader::release_decodes() {
    if (state_->decode_holds == 0) return;
    if (--state_->decode_holds > 0) return;
    for (const std::string& address : std::exchange(state_->held_decodes, {})) state_->start_decode(address);
}

std::optional<ArtworkPicture> ArtworkLoader::held_artwork(const std::string& address, ArtworkSize size,
                                                         std::uint64_t generation) {
    if (classify_artwork_address(address) == ArtworkSource::Refused) return std::nullopt;
    return state_->look_up(address, size, generation).picture;
}

void ArtworkLoader::note_shown(const std::string& address, ArtworkSize size, QSize shown) {
    if (shown.isEmpty() || classify_artwork_address(address) == ArtworkSource::Refused) return;
    state_->store->note_shown(state_->store->key_for(address, size).first, shown);
}

QQuickAsyncImageProvider* ArtworkLoader::make_image_provider() const {
    return new ArtworkImageProvider(state_->store, state_);
}

void ArtworkLoader::install_image_provider(QQmlEngine& engine) const {
    engine.addImageProvider(QStringLiteral("artwork"), make_image_provider());
}

std::size_t ArtworkLoader::cached_bytes() const { return state_->store->bytes(); }
std::size_t ArtworkLoader::cache_capacity() const { return state_->store->capacity(); }
std::size_t ArtworkLoader::loads_in_flight() const { return state_->schedule.in_flight(); }
std::size_t ArtworkLoader::most_loads_in_flight() const { return state_->most_in_flight; }
std::size_t ArtworkLoader::most_pixel_bytes() const { return state_->meter->most(); }
std::size_t ArtworkLoader::most_decoding_bytes() const { return state_->meter->most_decoding(); }

void spawn_artwork_fetch(ArtworkLoader& loader, std::string address, bool wide, std::uint64_t generation,
                         ArtworkCallback done) {
    loader.request_artwork(std::move(address), wide ? ArtworkSize::Wide : ArtworkSize::Portrait, generation,
                           std::move(done));
}

void request_artwork_by_key(std::weak_ptr<ArtworkLoader::State> loader, std::string key, QSize shown,
                            std::function<void(const QImage&)> done, std::function<void()> failed) {
    // From the image reader's thread: the loader is used on the UI thread only.
    schedule_on_ui_thread([loader = std::move(loader), key = std::move(key), shown, done = std::move(done),
                       failed = std::move(failed)]() mutable {
        auto state = loader.lock();
        const auto origin = state ? state->store->origin(key) : std::nullopt;
        if (!origin) {
            failed();
            return;
        }
        auto deliver = [done](const ArtworkPicture& picture) { done(picture.image); };
        state->request_artwork(origin->address, origin->size, 0, std::move(deliver), ArtworkPriority::Visible, failed,
                               shown, false);
    });
}

} // namespace nortavine::desktop
