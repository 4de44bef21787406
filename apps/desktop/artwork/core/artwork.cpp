/*
 * Decides which picture addresses may be loaded, reads local pictures, shrinks pixels, and keeps
 * the books for keys, cached bytes, load order and decode memory. The classes at the end hold no
 * pixels and start no work themselves: they answer with keys or ids that were dropped, released or
 * started, and the caller must act on those answers. PictureKeys and ArtworkCacheIndex pair a list
 * in order of use with hash maps of list iterators, so the list and its maps must change together.
 * Every start in ArtworkSchedule needs one finished(), and every start in ArtworkDecodeBudget one
 * end(), or its share stays taken.
 */
#include "artwork/core/artwork.hpp"

#include "nortavine/contracts/services/address_access.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nortavine::desktop {
namespace {

bool has_control_or_space(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

// Only `text` is folded to lower case, so `prefix` must already be lower case.
bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// "http://" or "https://" followed by a host that is not empty.
bool is_web_address(std::string_view address) {
    std::string_view rest;
    if (starts_with_no_case(address, "http://")) rest = address.substr(7);
    else if (starts_with_no_case(address, "https://")) rest = address.substr(8);
    else return false;
    const auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    return !authority.empty() && authority.front() != ':';
}

std::string system_text(int error) { return std::generic_category().message(error); }

} // namespace

ArtworkSource classify_artwork_address(std::string_view address) {
    // The empty test must come first, since front() below needs at least one character.
    if (address.empty() || has_control_or_space(address)) return ArtworkSource::Refused;
    // Two leading slashes are refused rather than read as a local path.
    if (address.front() == '/') return address.starts_with("//") ? ArtworkSource::Refused : ArtworkSource::LocalFile;
    if (is_web_address(address)) return ArtworkSource::Web;
    if (address_access_name(address)) return ArtworkSource::Reference;
    return ArtworkSource::Refused;
}

std::expected<std::string, std::string> read_local_artwork(const std::filesystem::path& file,
                                                           const std::filesystem::path& data_folder,
                                                           std::size_t max_bytes) {
    if (!file.is_absolute() || data_folder.empty()) return std::unexpected(std::string("the picture is not inside the data folder"));
    std::error_code error;
    const auto folder = std::filesystem::canonical(data_folder, error);
    if (error) return std::unexpected(std::string("the data folder could not be read: ") + error.message());
    // Every link on the way is followed first, so a link inside the folder that leads out of it
    // is judged by where it leads.
    const auto target = std::filesystem::canonical(file, error);
    if (error) return std::unexpected(std::string("the picture could not be read: ") + error.message());
    // Both paths are canonical, so comparing their text is enough. With the folder /data,
    // /data/art/a.jpg gives art/a.jpg and passes, while /database/a.jpg gives ../database/a.jpg
    // and is refused; a plain prefix test would have let it in.
    const auto inside = target.lexically_relative(folder);
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return std::unexpected(std::string("the picture is not inside the data folder"));

    // O_NONBLOCK keeps the open from hanging on a pipe without a writer, before the file's type is
    // known. O_NOFOLLOW fails if the last part of the path has become a link since it was
    // resolved.
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::unexpected(std::string("the picture could not be read: ") + system_text(errno));
    // Closes the descriptor on every return below, errors included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat seen {};
    // Asks about the open descriptor, not the path, so type and size belong to the very file that
    // is read.
    if (::fstat(fd, &seen) != 0) return std::unexpected(std::string("the picture could not be read: ") + system_text(errno));
    if (!S_ISREG(seen.st_mode)) return std::unexpected(std::string("the picture is not a regular file"));
    // Checked before the buffer is sized, so a huge file never causes a huge allocation.
    if (static_cast<std::uint64_t>(seen.st_size) > max_bytes)
        return std::unexpected(std::string("the picture is larger than the limit"));

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(seen.st_size));
    std::size_t have = 0;
    // Read at most one byte past the limit, in case the file grew since it was looked at.
    std::array<char, 1> extra{};
    while (true) {
        // While the expected size is not reached, reads fill the buffer; after that they go into
        // the one spare byte, which either meets the end of the file or shows that it grew.
        char* into = have < bytes.size() ? bytes.data() + have : extra.data();
        const std::size_t room = have < bytes.size() ? bytes.size() - have : extra.size();
        const ssize_t got = ::read(fd, into, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(std::string("the picture could not be read: ") + system_text(errno));
        }
        if (got == 0) break;
        // `have` is not advanced yet, so this holds only when the byte landed in `extra`.
        // Appending it keeps `have` equal to the buffer's size after the addition below, and the
        // next read probes again.
        if (have >= bytes.size()) {
            if (bytes.size() + 1 > max_bytes) return std::unexpected(std::string("the picture is larger than the limit"));
            bytes.push_back(extra[0]);
        }
        have += static_cast<std::size_t>(got);
    }
    // Cuts the unread tail if the file became shorter after its size was taken.
    bytes.resize(have);
    return bytes;
}

PictureSize artwork_box(ArtworkSize size) {
    return size == ArtworkSize::Wide ? PictureSize{1600, 900} : PictureSize{360, 540};
}

PictureSize reduced_size(PictureSize picture, PictureSize box) {
    if (picture.width <= box.width && picture.height <= box.height) return picture;
    // The smaller ratio makes both sides fit: 1000 x 1000 into 360 x 540 takes 0.36, not 0.54, and
    // becomes 360 x 360. For 5000 x 2 the ratio is 0.072, and the height of 0.144 rounds to 0 and
    // is raised to 1.
    const double ratio = std::min(static_cast<double>(box.width) / picture.width,
                                  static_cast<double>(box.height) / picture.height);
    const auto side = [ratio](std::uint32_t length) {
        const long rounded = std::lround(static_cast<double>(length) * ratio);
        return static_cast<std::uint32_t>(std::max(rounded, 1L));
    };
    return {side(picture.width), side(picture.height)};
}

void box_reduce_pixels(const std::uint8_t* source, std::size_t source_stride, PictureSize from,
                       std::uint8_t* destination, std::size_t destination_stride, PictureSize to) {
    if (to.width == 0 || to.height == 0 || from.width == 0 || from.height == 0) return;
    // At its own size each pixel is its own mean: the rows are copied (a picture read straight at
    // the size it is shown at).
    if (from == to) {
        for (std::uint32_t y = 0; y < to.height; ++y)
            std::memcpy(destination + static_cast<std::size_t>(y) * destination_stride,
                        source + static_cast<std::size_t>(y) * source_stride, static_cast<std::size_t>(to.width) * 4);
        return;
    }
    // Source column x adds to destination column x * to / from; each destination column covers
    // the run of source columns that map to it.
    std::vector<std::uint32_t> column_start(to.width + 1);
    // Each start is x * from / to rounded up, and the extra last entry equals from.width. Five
    // columns reduced to two give 0, 3, 5: columns 0 to 2 go to the first, 3 and 4 to the second.
    // Since `to` is not larger than `from`, no run is empty and the division by `count` below is
    // never by zero.
    for (std::uint32_t x = 0; x <= to.width; ++x)
        column_start[x] = static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * from.width + to.width - 1) / to.width);
    // 32 bits are enough for a whole 4096 x 4096 picture falling into one pixel: 16777216 * 255
    // plus half the count stays below 2^32.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(to.width) * 4);
    for (std::uint32_t y = 0; y < to.height; ++y) {
        const auto [row_begin, row_end] = box_source_rows(y, from.height, to.height);
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::uint32_t sy = row_begin; sy < row_end; ++sy) {
            const std::uint8_t* row = source + static_cast<std::size_t>(sy) * source_stride;
            for (std::uint32_t x = 0; x < to.width; ++x) {
                std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 4];
                for (std::uint32_t sx = column_start[x]; sx < column_start[x + 1]; ++sx) {
                    const std::uint8_t* pixel = row + static_cast<std::size_t>(sx) * 4;
                    sum[0] += pixel[0];
                    sum[1] += pixel[1];
                    sum[2] += pixel[2];
                    sum[3] += pixel[3];
                }
            }
        }
        std::uint8_t* out = destination + static_cast<std::size_t>(y) * destination_stride;
        const std::uint32_t rows = row_end - row_begin;
        for (std::uint32_t x = 0; x < to.width; ++x) {
            // Adding half the count before dividing rounds to the nearest: a sum of 10 over 4
            // pixels gives (10 + 2) / 4 = 3.
            const std::uint32_t count = rows * (column_start[x + 1] - column_start[x]);
            const std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 4];
            for (int c = 0; c < 4; ++c)
                out[static_cast<std::size_t>(x) * 4 + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
}

std::pair<std::uint32_t, std::uint32_t> box_source_rows(std::uint32_t row, std::uint32_t from, std::uint32_t to) {
    if (to == 0) return {0, 0};
    // Source row y adds to destination row y * to / from.
    const auto start = [from, to](std::uint32_t r) {
        // Rounds up in 64 bits, as the product can pass 32. A row's end is the next row's start,
        // so runs neither overlap nor leave gaps: 7 rows reduced to 3 give [0, 3), [3, 5) and [5,
        // 7).
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(r) * from + to - 1) / to);
    };
    return {start(row), start(row + 1)};
}

std::size_t artwork_decode_bytes(PictureSize declared, std::uint32_t bytes_per_pixel, PictureSize target) {
    // The width is widened first so the product is made in 64 bits. A 3840 x 2160 picture at 3
    // bytes per pixel counts as 4: 33177600 bytes, plus 5760000 for a 1600 x 900 target.
    const std::uint64_t whole = static_cast<std::uint64_t>(declared.width) * declared.height * std::max(bytes_per_pixel, 4u);
    const std::uint64_t made = static_cast<std::uint64_t>(target.width) * target.height * 4;
    return static_cast<std::size_t>(whole + made);
}

// ---- keys

PictureKeys::PictureKeys(std::size_t max_keys, std::function<std::uint64_t()> random)
    : max_keys_(max_keys == 0 ? 1 : max_keys), random_(std::move(random)) {
    if (!random_) {
        // std::function needs a callable that can be copied; the shared pointer lets copies go on
        // with one engine instead of repeating its numbers. The seed joins two 32-bit draws.
        auto engine = std::make_shared<std::mt19937_64>(std::random_device{}() ^
                                                        (static_cast<std::uint64_t>(std::random_device{}()) << 32));
        random_ = [engine] { return (*engine)(); };
    }
}

// Two 64-bit draws give 16 digits each, lowest four bits first. A key already in the table is
// drawn again, so a supplied random function must not keep repeating its values.
std::string PictureKeys::new_key() {
    static constexpr char kHex[] = "0123456789abcdef";
    while (true) {
        std::string key;
        key.reserve(32);
        for (int half = 0; half < 2; ++half) {
            std::uint64_t bits = random_();
            for (int i = 0; i < 16; ++i, bits >>= 4) key.push_back(kHex[bits & 0xf]);
        }
        if (!by_key_.count(key)) return key;
    }
}

std::pair<std::string, std::vector<std::string>> PictureKeys::key_for(std::string_view address, ArtworkSize size) {
    const std::string text(address);
    if (auto found = by_address_.find(text); found != by_address_.end()) {
        // splice moves the entry to the front without invalidating the iterators that both maps
        // hold.
        entries_.splice(entries_.begin(), entries_, found->second);
        return {found->second->key, {}};
    }
    std::vector<std::string> dropped;
    // Room is made before the new entry goes in, so that entry can't be the one dropped. Both maps
    // are cleared while `last` still exists, because its strings are the lookup keys.
    while (entries_.size() >= max_keys_) {
        const Entry& last = entries_.back();
        dropped.push_back(last.key);
        by_key_.erase(last.key);
        by_address_.erase(last.origin.address);
        entries_.pop_back();
    }
    entries_.push_front(Entry{new_key(), PictureOrigin{text, size}});
    by_address_.emplace(text, entries_.begin());
    by_key_.emplace(entries_.front().key, entries_.begin());
    return {entries_.front().key, std::move(dropped)};
}

std::optional<PictureOrigin> PictureKeys::origin(std::string_view key) {
    const auto found = by_key_.find(std::string(key));
    if (found == by_key_.end()) return std::nullopt;
    // Looking up an origin counts as a use and protects the key from being dropped soon;
    // note_shown and note_refused leave the order alone.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->origin;
}

void PictureKeys::note_shown(std::string_view key, PictureSize size) {
    const auto found = by_key_.find(std::string(key));
    if (found == by_key_.end()) return;
    PictureSize& shown = found->second->origin.shown;
    // The sides grow separately: 300 x 500 followed by 400 x 200 gives 400 x 500.
    shown.width = std::max(shown.width, size.width);
    shown.height = std::max(shown.height, size.height);
}

void PictureKeys::note_refused(std::string_view key) {
    const auto found = by_key_.find(std::string(key));
    if (found != by_key_.end()) found->second->origin.refused = true;
}

// ---- cache index

std::vector<std::string> ArtworkCacheIndex::make_room(std::size_t extra) {
    std::vector<std::string> dropped;
    auto at = order_.end();
    // Walks from the oldest entry to the front, passing over kept ones. When only kept entries
    // remain it stops, even if the total is still above the capacity.
    while (bytes_ + extra > capacity_ && at != order_.begin()) {
        --at;
        if (keeps_.count(*at)) continue;
        // Copied because erase destroys the string in the list node, and the key is still to be
        // answered.
        const std::string oldest = *at;
        ++at; // erasing the entry invalidates its place only
        erase(oldest);
        dropped.push_back(oldest);
    }
    return dropped;
}

std::vector<std::string> ArtworkCacheIndex::insert(const std::string& key, std::size_t bytes) {
    // The old entry goes first, so its bytes are not counted twice. It is gone even when the new
    // size is refused; the count in `keeps_` stays.
    erase(key);
    if (bytes > capacity_) return {key};
    std::vector<std::string> dropped = make_room(bytes);
    order_.push_front(key);
    entries_.emplace(key, Entry{bytes, order_.begin()});
    bytes_ += bytes;
    return dropped;
}

std::vector<std::string> ArtworkCacheIndex::resize(const std::string& key, std::size_t bytes) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return {};
    bytes_ = bytes_ - found->second.bytes + bytes;
    found->second.bytes = bytes;
    // The resized key has no protection of its own: if it is the oldest and not kept, it may be
    // dropped too.
    return make_room(0);
}

void ArtworkCacheIndex::keep(const std::string& key) { ++keeps_[key]; }

void ArtworkCacheIndex::release(const std::string& key) {
    const auto found = keeps_.find(key);
    if (found == keeps_.end()) return;
    // The count is removed at zero because kept() only tests whether one exists. The picture
    // itself stays stored.
    if (--found->second == 0) keeps_.erase(found);
}

bool ArtworkCacheIndex::touch(const std::string& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    order_.splice(order_.begin(), order_, found->second.place);
    return true;
}

void ArtworkCacheIndex::erase(const std::string& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return;
    bytes_ -= found->second.bytes;
    order_.erase(found->second.place);
    entries_.erase(found);
}

// ---- openings

ArtworkOpenings::Change ArtworkOpenings::asked(std::uint64_t view, const std::string& key) {
    Change change;
    auto found = std::find_if(views_.begin(), views_.end(), [view](const View& v) { return v.id == view; });
    if (found == views_.end()) {
        views_.push_front(View{view, {}});
        found = views_.begin();
        // The limit is at least 1 and the new view is in front, so `found` is never the one
        // removed. Views stand in the order of their first request; asking again doesn't move
        // them.
        while (views_.size() > max_views_) {
            for (std::string& gone : views_.back().keys) change.released.push_back(std::move(gone));
            views_.pop_back();
        }
    }
    std::vector<std::string>& keys = found->keys;
    // A view that is full or already has the key gets `kept` false, so the caller must not count
    // another keep for it.
    if (keys.size() < per_view_ && std::find(keys.begin(), keys.end(), key) == keys.end()) {
        keys.push_back(key);
        change.kept = true;
    }
    return change;
}

// ---- schedule

void ArtworkSchedule::push(const std::string& address, ArtworkPriority priority) {
    if (const auto found = places_.find(address); found != places_.end()) {
        // A lower value is more urgent, so an equal or less urgent request keeps its earlier
        // place.
        if (priority >= found->second.first) return;
        // Moved ahead: its old place goes, a new one at the end of its new priority.
        queue_.erase(found->second);
        // The fresh sequence number puts it last in its new priority: if A waits as Soon and B as
        // Visible, A asked for again as Visible starts after B.
        const Place place{priority, next_sequence_++};
        found->second = place;
        queue_.emplace(place, address);
        return;
    }
    const Place place{priority, next_sequence_++};
    queue_.emplace(place, address);
    places_.emplace(address, place);
}

std::optional<std::string> ArtworkSchedule::start_next() {
    if (in_flight_ >= max_in_flight_ || queue_.empty()) return std::nullopt;
    auto node = queue_.extract(queue_.begin());
    // The extracted node still owns the address, which is needed here before it is moved out. From
    // now on the address no longer counts as waiting, so a new push queues it again even while it
    // is in flight.
    places_.erase(node.mapped());
    ++in_flight_;
    return std::move(node.mapped());
}

void ArtworkSchedule::finished() {
    if (in_flight_ > 0) --in_flight_;
}

// ---- decode budget

bool ArtworkDecodeBudget::fits(std::size_t bytes) const {
    // The first comparison guards the subtraction: a single oversized decode can hold more than
    // the capacity, and the unsigned difference would then wrap to a huge number.
    return under_way_.empty() || (in_use_ <= capacity_ && bytes <= capacity_ - in_use_);
}

void ArtworkDecodeBudget::start(const std::string& id, std::size_t bytes) {
    // emplace doesn't replace an existing id while the sum below still grows, which is why an id
    // must not be started twice.
    under_way_.emplace(id, bytes);
    in_use_ += bytes;
    most_in_use_ = std::max(most_in_use_, in_use_);
}

bool ArtworkDecodeBudget::ask(const std::string& id, std::size_t bytes) {
    // A request that would fit still waits behind others. With 200 of 256 in use, a request for
    // 100 waits, and so does one for 10 after it.
    if (!waiting_.empty() || !fits(bytes)) {
        waiting_.emplace_back(id, bytes);
        return false;
    }
    start(id, bytes);
    return true;
}

bool ArtworkDecodeBudget::take_if_free(const std::string& id, std::size_t bytes) {
    if (!waiting_.empty() || !fits(bytes)) return false;
    start(id, bytes);
    return true;
}

std::vector<std::string> ArtworkDecodeBudget::end(const std::string& id) {
    if (const auto found = under_way_.find(id); found != under_way_.end()) {
        in_use_ -= found->second;
        under_way_.erase(found);
    } else {
        std::erase_if(waiting_, [&id](const auto& waiter) { return waiter.first == id; });
    }
    std::vector<std::string> started;
    // Runs after a withdrawal too, since removing a large first waiter may let the next ones in.
    // It stops at the first that doesn't fit, to keep the order.
    while (!waiting_.empty() && fits(waiting_.front().second)) {
        auto [next, bytes] = std::move(waiting_.front());
        waiting_.pop_front();
        // The bytes are taken here already, so each answered id must be run and later ended
        // without asking again.
        start(next, bytes);
        started.push_back(std::move(next));
    }
    return started;
}

} // namespace nortavine::desktop
