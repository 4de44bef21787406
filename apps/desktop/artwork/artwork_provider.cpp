/*
 * Answers Qt Quick's picture requests from the shared store, falling back to the loader when the
 * store has no picture or one too small for the request. An id is parsed into a key and a shape,
 * the held picture is reduced to the largest size noted for it, and the result is scaled, cut and
 * rounded for this one request. Each answer, good or failed, goes through a slot shared with the
 * response, so a load may finish after the reader has deleted that response. The loader is held
 * weakly, the store strongly.
 */
#include "artwork/artwork_provider.hpp"

#include "app/queued_call.hpp"
#include "app/thread_marks.hpp"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QQuickTextureFactory>

namespace nortavine::desktop {

// Unknown options are skipped, and a corner that is not a number leaves the earlier value. For
// example, "k?corner=300&edge=1" gives key "k", a corner of 256 after the clamp, and the edge.
ArtworkAsk parse_artwork_id(const QString& id) {
    ArtworkAsk ask;
    const qsizetype mark = id.indexOf(u'?');
    ask.key = (mark < 0 ? id : id.left(mark)).toStdString();
    if (mark < 0) return ask;
    for (const QString& option : id.mid(mark + 1).split(u'&')) {
        if (option == QStringLiteral("edge=1")) ask.edge = true;
        if (!option.startsWith(QStringLiteral("corner="))) continue;
        bool ok = false;
        const int corner = option.mid(7).toInt(&ok);
        if (ok) ask.corner = std::clamp(corner, 0, 256);
    }
    return ask;
}

QImage shape_artwork(const QImage& picture, const QSize& requested, int corner, bool edge) {
    if (picture.isNull() || !requested.isValid() || requested.isEmpty()) return picture;
    QImage scaled = picture;
    // The cover keeps the aspect ratio, so one side may exceed the request: 360 x 540 asked at 180
    // x 240 becomes 180 x 270, and the centred drawing below then cuts 15 rows from the top and
    // from the bottom.
    const QSize cover = picture.size().scaled(requested, Qt::KeepAspectRatioByExpanding);
    const bool smaller = cover.width() < picture.width();
    if (smaller) scaled = picture.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Only the picture handed out is kept; a scaled copy that is only painted from goes at once.
    if (corner <= 0) return smaller ? artwork_in_own_pages(scaled) : scaled;
    // A picture smaller than the request is not enlarged, so the result can be smaller than what
    // was asked.
    const QSize out = requested.boundedTo(scaled.size());
    // Kept by the picture's texture as long as it is shown.
    QImage shaped = artwork_image_with_own_pages(out, QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, out.width(), out.height()), corner, corner);
    painter.setClipPath(rounded);
    painter.drawImage(QPoint((out.width() - scaled.width()) / 2, (out.height() - scaled.height()) / 2), scaled);
    if (edge) {
        // The line a resting card's frame shows: 1 px inside the outline, white at 8 %.
        painter.setClipping(false);
        painter.setPen(QPen(QColor(255, 255, 255, 0x14), 1));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred half a pixel inside the outline, so its radius is half a pixel less
        // too: a corner of 12 gives 11.5.
        const qreal inner = std::max(corner - 0.5, 0.0);
        painter.drawRoundedRect(QRectF(0.5, 0.5, out.width() - 1, out.height() - 1), inner, inner);
    }
    painter.end();
    return shaped;
}

ArtworkImageResponse::ArtworkImageResponse() : slot_(std::make_shared<Slot>()) { slot_->response = this; }

// Clearing the pointer under the lock makes a concurrent finish either post its signal before the
// response goes or find null and do nothing.
ArtworkImageResponse::~ArtworkImageResponse() {
    std::lock_guard lock(slot_->mutex);
    slot_->response = nullptr;
}

QQuickTextureFactory* ArtworkImageResponse::textureFactory() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(slot_->image);
}

QString ArtworkImageResponse::errorString() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->error;
}

void ArtworkImageResponse::finish(const std::shared_ptr<Slot>& slot, const QImage& image, const QString& error) {
    std::lock_guard lock(slot->mutex);
    auto* response = slot->response;
    if (!response) return;
    slot->image = image;
    slot->error = error;
    // Queued on the response's thread: the reader connects to `finished` only after
    // requestImageResponse returns, and a response it has deleted meanwhile drops the call.
    post_queued(response, [response] { emit response->finished(); });
}

namespace {

// The picture `held` answers for a request at `requested`; the store keeps it from now on at the
// largest size it has been shown at, not larger.
QImage picture_for(ArtworkStore& store, const std::string& key, const HeldPicture& held, const QSize& requested) {
    if (!requested.isValid() || requested.isEmpty()) return held.image;
    // The target follows the largest size noted, not this request: a 360 x 540 picture once shown
    // at 240 x 360 stays at 240 x 360 when asked at 120 x 180, and shape_artwork does the rest of
    // the scaling.
    const QSize keep = cover_size(held.whole, store.note_shown(key, requested));
    if (keep.width() >= held.image.width() || keep.height() >= held.image.height()) return held.image;
    QImage smaller = artwork_in_own_pages(held.image.scaled(keep, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    store.hold_smaller(key, held.image, smaller);
    return smaller;
}

} // namespace

ArtworkImageProvider::ArtworkImageProvider(std::shared_ptr<ArtworkStore> store, std::weak_ptr<ArtworkLoader::State> loader)
    : store_(std::move(store)), loader_(std::move(loader)) {
    thread_marks::release(this);
}

ArtworkImageProvider::~ArtworkImageProvider() { thread_marks::acquire(this); }

QQuickImageResponse* ArtworkImageProvider::requestImageResponse(const QString& id, const QSize& requested_size) {
    const thread_marks::Turn turn(this);
    auto* response = new ArtworkImageResponse;
    auto slot = response->slot();
    const ArtworkAsk ask = parse_artwork_id(id);
    const std::string& key = ask.key;
    // A request without a size is covered by any held picture, so it never causes a reload while
    // one is held.
    if (auto held = store_->held(key); held && held->covers(requested_size)) {
        const QImage picture = picture_for(*store_, key, *held, requested_size);
        ArtworkImageResponse::finish(slot, shape_artwork(picture, requested_size, ask.corner, ask.edge), {});
        return response;
    }
    if (!store_->origin(key)) {
        ArtworkImageResponse::finish(slot, {}, QStringLiteral("no such picture"));
        return response;
    }
    // Evicted, or held smaller than shown here: loaded again, decoded at the size shown.
    store_->note_shown(key, requested_size);
    // Both callbacks capture the slot and not the response, which may be deleted before they run.
    auto failed = [slot] { ArtworkImageResponse::finish(slot, {}, QStringLiteral("the picture could not be loaded")); };
    auto done = [store = store_, key, slot, requested_size, corner = ask.corner, edge = ask.edge](const QImage& image) {
        const auto held = store->held(key);
        // The stored picture is reduced only while it is the very image just loaded; if it was
        // evicted or replaced meanwhile, the loaded image is shaped as it is and the store is left
        // alone.
        const QImage picture = held && held->image.cacheKey() == image.cacheKey()
                                   ? picture_for(*store, key, *held, requested_size)
                                   : image;
        ArtworkImageResponse::finish(slot, shape_artwork(picture, requested_size, corner, edge), {});
    };
    request_artwork_by_key(loader_, key, requested_size, std::move(done), std::move(failed));
    return response;
}

} // namespace nortavine::desktop
