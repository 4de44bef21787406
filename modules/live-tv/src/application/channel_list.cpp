#include "application/records.hpp"

#include "nortavine/text/shown_text.hpp"

#include <algorithm>
#include <cstring>

namespace nortavine::live_tv {

namespace {

constexpr unsigned kBlockBits = 18;
constexpr std::uint32_t kBlockSize = std::uint32_t{1} << kBlockBits; // 256 KiB
constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kBlockBits);
constexpr std::size_t kGroupSize = 32;
constexpr std::size_t kMaxPool = 4096; // groups and countries kept once; more are kept inline

enum Flag : unsigned char {
    kOwnId = 1,
    kLogo = 2,
    kGuideId = 4,
    kCountry = 8,
    kNumber = 16,
};
enum CatchUpKind : unsigned char { kNone, kXtream, kTemplate, kAppend, kShift, kFlussonic };

// Records are written through a cursor into room made beforehand (see ChannelList::encode).
void put_number(char*& out, std::uint64_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<char>(0x80 | (value & 0x7F));
        value >>= 7;
    }
    *out++ = static_cast<char>(value);
}

void put_text(char*& out, std::string_view text) {
    put_number(out, text.size());
    std::memcpy(out, text.data(), text.size());
    out += text.size();
}

std::size_t shared_head(std::string_view a, std::string_view b) {
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t head = 0;
    while (head + 8 <= most) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + head, 8);
        std::memcpy(&y, b.data() + head, 8);
        if (x != y) return head + static_cast<std::size_t>(__builtin_ctzll(x ^ y) / 8);
        head += 8;
    }
    while (head < most && a[head] == b[head]) ++head;
    return head;
}

// The text against the one before: the bytes shared at the start, at the end, and the middle.
void put_against(char*& out, std::string& last, std::string_view text) {
    const std::size_t head = shared_head(last, text);
    const std::size_t most = std::min(last.size(), text.size()) - head;
    std::size_t tail = 0;
    while (tail < most && last[last.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
    put_number(out, head);
    put_number(out, tail);
    put_text(out, text.substr(head, text.size() - head - tail));
    last.assign(text);
}

std::uint64_t get_number(const char*& at) {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return value;
    }
}

std::string_view get_text(const char*& at) {
    const std::size_t length = get_number(at);
    const std::string_view text(at, length);
    at += length;
    return text;
}

void get_against(const char*& at, std::string& last) {
    const std::size_t head = get_number(at);
    const std::size_t tail = get_number(at);
    const std::string_view middle = get_text(at);
    std::string value;
    value.reserve(head + middle.size() + tail);
    value.append(last, 0, head);
    value.append(middle);
    value.append(last, last.size() - tail, tail);
    last = std::move(value);
}

} // namespace

std::size_t heap_bytes(const std::string& text) {
    const auto* inside = reinterpret_cast<const char*>(&text);
    if (text.data() >= inside && text.data() < inside + sizeof text) return 0;
    return text.capacity() + 1;
}

std::string kept_text(std::string_view text, std::size_t limit) {
    std::string kept = shown_text(text, limit);
    if (kept.capacity() > kept.size()) kept.shrink_to_fit();
    return kept;
}

std::size_t held_bytes(const Programme& programme) {
    std::size_t bytes = sizeof programme + heap_bytes(programme.channel) + heap_bytes(programme.title);
    if (programme.description) bytes += heap_bytes(*programme.description);
    if (programme.category) bytes += heap_bytes(*programme.category);
    return bytes;
}

namespace {

// The text within `limit` characters: itself when it is short enough, else cut into `scratch`.
std::string_view shown_within(std::string_view text, std::size_t limit, std::string& scratch) {
    if (text.size() <= limit) return text; // no more bytes, so no more characters
    scratch = shown_text(text, limit);
    return scratch;
}

} // namespace

bool fit_provider_channel(ChannelFields& fields, ChannelScratch& scratch) {
    if (fields.id.size() > kMaxChannelKey || fields.url.size() > kMaxChannelAddress) return false;
    fields.name = shown_within(fields.name, kShownTitleLength, scratch.name);
    fields.group = shown_within(fields.group, kShownTitleLength, scratch.group);
    if (fields.logo && fields.logo->size() > kMaxChannelAddress) fields.logo.reset();
    if (fields.guide_id && fields.guide_id->size() > kMaxChannelKey) fields.guide_id.reset();
    return true;
}

std::string shown_group(std::string_view name) { return kept_text(name, kShownTitleLength); }

ChannelList::ChannelList(const std::vector<Channel>& channels) {
    for (const auto& channel : channels) add(channel);
}

std::uint32_t ChannelList::intern(std::string_view text) {
    if (pool_.empty()) pool_.emplace_back(); // 0: kept inline
    const std::size_t slot =
        text.empty() ? 0
                     : (text.size() * 7 + static_cast<unsigned char>(text.front()) * 3 + static_cast<unsigned char>(text.back())) &
                           (recent_.size() - 1);
    if (recent_[slot] != 0 && pool_[recent_[slot]] == text) return recent_[slot];
    std::uint32_t index = 0;
    if (auto found = pool_index_.find(text); found != pool_index_.end()) {
        index = found->second;
    } else {
        if (pool_.size() >= kMaxPool) return 0;
        index = static_cast<std::uint32_t>(pool_.size());
        pool_.emplace_back(text);
        pool_index_.emplace(std::string(text), index);
    }
    recent_[slot] = index;
    return index;
}

void ChannelList::add(const Channel& channel) {
    ChannelFields fields;
    const bool derived = channel.id == m3u_channel_id(channel.url);
    fields.id = derived ? std::string_view() : std::string_view(channel.id);
    fields.name = channel.name;
    fields.group = channel.group;
    fields.url = channel.url;
    if (channel.logo) fields.logo = *channel.logo;
    if (channel.guide_id) fields.guide_id = *channel.guide_id;
    if (channel.country) fields.country = *channel.country;
    if (channel.catch_up) fields.catch_up = &*channel.catch_up;
    fields.number = channel.number;
    add(fields);
}

void ChannelList::encode(const ChannelFields& fields, std::string& record) {
    // Room for the longest form: every text whole with three numbers before it, and the rest.
    std::size_t room = 256 + fields.id.size() + fields.name.size() + fields.group.size() + fields.url.size();
    if (fields.logo) room += fields.logo->size() + 32;
    if (fields.guide_id) room += fields.guide_id->size() + 32;
    if (fields.country) room += fields.country->size() + 32;
    // (the numbers, the catch-up's days and the three numbers before its text fit in the 256)
    if (auto* x = fields.catch_up ? std::get_if<XtreamCatchUp>(fields.catch_up) : nullptr) room += x->stream_id.size();
    if (auto* t = fields.catch_up ? std::get_if<TemplateCatchUp>(fields.catch_up) : nullptr) room += t->source.size();
    if (record.size() < room) record.resize(room);
    char* const begin = record.data();
    char* out = begin;
    unsigned char flags = 0;
    if (!fields.id.empty()) flags |= kOwnId;
    if (fields.logo) flags |= kLogo;
    if (fields.guide_id) flags |= kGuideId;
    if (fields.country) flags |= kCountry;
    if (fields.number) flags |= kNumber;
    unsigned char kind = kNone;
    if (fields.catch_up) {
        if (std::holds_alternative<XtreamCatchUp>(*fields.catch_up)) kind = kXtream;
        else if (auto* t = std::get_if<TemplateCatchUp>(fields.catch_up)) kind = t->append ? kAppend : kTemplate;
        else if (std::holds_alternative<ShiftCatchUp>(*fields.catch_up)) kind = kShift;
        else kind = kFlussonic;
    }
    *out++ = static_cast<char>(flags | (kind << 5));
    if (flags & kOwnId) put_against(out, last_.id, fields.id);
    put_against(out, last_.name, fields.name);
    const std::uint32_t group = intern(fields.group);
    put_number(out, group);
    if (group == 0) put_text(out, fields.group);
    put_against(out, last_.url, fields.url);
    if (fields.logo) put_against(out, last_.logo, *fields.logo);
    if (fields.guide_id) put_against(out, last_.guide_id, *fields.guide_id);
    if (fields.country) {
        const std::uint32_t country = intern(*fields.country);
        put_number(out, country);
        if (country == 0) put_text(out, *fields.country);
    }
    if (fields.number) {
        // The step from the number before, zigzag-coded.
        const auto step = static_cast<std::int64_t>(*fields.number) - static_cast<std::int64_t>(last_.number);
        put_number(out, (static_cast<std::uint64_t>(step) << 1) ^ static_cast<std::uint64_t>(step >> 63));
        last_.number = *fields.number;
    }
    if (kind != kNone) {
        put_number(out, catch_up_days(*fields.catch_up));
        if (auto* x = std::get_if<XtreamCatchUp>(fields.catch_up)) put_against(out, last_.source, x->stream_id);
        else if (auto* t = std::get_if<TemplateCatchUp>(fields.catch_up)) put_against(out, last_.source, t->source);
    }
    record_size_ = static_cast<std::size_t>(out - begin);
}

bool ChannelList::place(std::string_view record, bool group_start) {
    if (blocks_.empty() || record.size() > kBlockSize - used_) {
        if (!group_start) return false; // a record in a new block starts a group
        if (blocks_.size() >= kMaxBlocks) return false;
        const std::size_t size = std::max<std::size_t>(kBlockSize, record.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        block_bytes_ += size;
        used_ = 0;
    }
    if (group_start) groups_.push_back(Group{count_, static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits) | used_});
    std::memcpy(blocks_.back().get() + used_, record.data(), record.size());
    used_ = record.size() >= kBlockSize ? kBlockSize : used_ + static_cast<std::uint32_t>(record.size());
    ++count_;
    return true;
}

void ChannelList::add(const ChannelFields& fields) {
    const bool group_start = in_group_ == 0;
    if (group_start) last_ = Last{};
    encode(fields, scratch_);
    if (!place(std::string_view(scratch_.data(), record_size_), group_start)) {
        if (group_start) return; // 4 GiB of channels: the rest is not kept
        // The block is full: the record starts a group in the next one, written afresh.
        last_ = Last{};
        encode(fields, scratch_);
        in_group_ = 0;
        if (!place(std::string_view(scratch_.data(), record_size_), true)) return;
    }
    in_group_ = (in_group_ + 1) % kGroupSize;
}

const char* ChannelList::decode(const char* at, Last& last, Channel* out) const {
    const auto head = static_cast<unsigned char>(*at++);
    const unsigned flags = head & 0x1F;
    const unsigned kind = head >> 5;
    if (flags & kOwnId) get_against(at, last.id);
    get_against(at, last.name);
    const auto group = get_number(at);
    std::string_view group_text = group == 0 ? get_text(at) : std::string_view(pool_[group]);
    get_against(at, last.url);
    if (flags & kLogo) get_against(at, last.logo);
    if (flags & kGuideId) get_against(at, last.guide_id);
    std::string_view country;
    if (flags & kCountry) {
        const auto index = get_number(at);
        country = index == 0 ? get_text(at) : std::string_view(pool_[index]);
    }
    if (flags & kNumber) {
        const std::uint64_t coded = get_number(at);
        const auto step = static_cast<std::int64_t>(coded >> 1) ^ -static_cast<std::int64_t>(coded & 1);
        last.number = static_cast<std::uint32_t>(static_cast<std::int64_t>(last.number) + step);
    }
    std::uint32_t days = 0;
    if (kind != kNone) {
        days = static_cast<std::uint32_t>(get_number(at));
        if (kind == kXtream || kind == kTemplate || kind == kAppend) get_against(at, last.source);
    }
    if (!out) return at;
    Channel& channel = *out;
    channel.name = last.name;
    channel.group = group_text;
    channel.url = last.url;
    channel.id = (flags & kOwnId) ? last.id : m3u_channel_id(channel.url);
    if (flags & kLogo) channel.logo = last.logo;
    if (flags & kGuideId) channel.guide_id = last.guide_id;
    if (flags & kCountry) channel.country = std::string(country);
    if (flags & kNumber) channel.number = last.number;
    if (kind == kXtream) channel.catch_up = XtreamCatchUp{last.source, days};
    else if (kind == kTemplate || kind == kAppend) channel.catch_up = TemplateCatchUp{last.source, kind == kAppend, days};
    else if (kind == kShift) channel.catch_up = ShiftCatchUp{days};
    else if (kind == kFlussonic) channel.catch_up = FlussonicCatchUp{days};
    return at;
}

Channel ChannelList::operator[](std::size_t index) const {
    auto group = std::upper_bound(groups_.begin(), groups_.end(), index,
                                  [](std::size_t i, const Group& g) { return i < g.first; });
    --group;
    const char* at = blocks_[group->position >> kBlockBits].get() + (group->position & (kBlockSize - 1));
    Last last;
    for (std::size_t i = group->first; i < index; ++i) at = decode(at, last, nullptr);
    Channel channel;
    decode(at, last, &channel);
    return channel;
}

void ChannelList::for_each(const std::function<void(Channel&&)>& visit) const {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const std::size_t end = g + 1 < groups_.size() ? groups_[g + 1].first : count_;
        const char* at = blocks_[groups_[g].position >> kBlockBits].get() + (groups_[g].position & (kBlockSize - 1));
        Last last;
        for (std::size_t i = groups_[g].first; i < end; ++i) {
            Channel channel;
            at = decode(at, last, &channel);
            visit(std::move(channel));
        }
    }
}

std::vector<Channel> ChannelList::to_vector() const {
    std::vector<Channel> channels;
    channels.reserve(size());
    for_each([&](Channel&& channel) { channels.push_back(std::move(channel)); });
    return channels;
}

std::size_t ChannelList::held_bytes() const {
    std::size_t bytes = block_bytes_ + groups_.capacity() * sizeof(Group) + blocks_.capacity() * sizeof(void*);
    bytes += pool_.capacity() * sizeof(std::string);
    for (const auto& text : pool_) bytes += heap_bytes(text);
    // The index: a node for each entry (its link, its key and value, and room for a kept hash),
    // the key's own bytes, and the bucket array.
    using Entry = decltype(pool_index_)::value_type;
    for (const auto& entry : pool_index_)
        bytes += sizeof(void*) + sizeof(Entry) + sizeof(std::size_t) + heap_bytes(entry.first);
    if (pool_index_.bucket_count() > 1) bytes += pool_index_.bucket_count() * sizeof(void*);
    bytes += heap_bytes(scratch_);
    for (const std::string* text : {&last_.id, &last_.name, &last_.url, &last_.logo, &last_.guide_id, &last_.source})
        bytes += heap_bytes(*text);
    return bytes;
}

} // namespace nortavine::live_tv
