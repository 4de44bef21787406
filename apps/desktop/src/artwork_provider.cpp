/*
 * Answers QML picture requests from the artwork store, or through the loader when the store has
 * only an origin for the key. The response and the load callbacks share a Slot, which can outlive
 * the response. Its mutex guards the back pointer, the picture and the error text.
 */
#include "artwork_provider.hpp"

#include <QMetaObject>
#include <QQuickTextureFactory>

namespace nortavine::desktop {

ArtworkImageResponse::ArtworkImageResponse() : slot_(std::make_shared<Slot>()) { slot_->response = this; }

// Waits for a finish() that holds the lock, then clears the pointer so that a later one returns
// without touching the deleted response.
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
    QMetaObject::invokeMethod(response, [response] { emit response->finished(); }, Qt::QueuedConnection);
}

QQuickImageResponse* ArtworkImageProvider::requestImageResponse(const QString& id, const QSize&) {
    auto* response = new ArtworkImageResponse;
    auto slot = response->slot();
    const std::string key = id.toStdString();
    if (auto image = store_->find(key)) {
        ArtworkImageResponse::finish(slot, *image, {});
        return response;
    }
    // A key with no origin has nothing to load from, so the request ends at once with an error.
    if (!store_->origin(key)) {
        ArtworkImageResponse::finish(slot, {}, QStringLiteral("no such picture"));
        return response;
    }
    // The callbacks hold the slot and not the response, which may be deleted before the load ends.
    auto done = [slot](const QImage& image) { ArtworkImageResponse::finish(slot, image, {}); };
    auto failed = [slot] { ArtworkImageResponse::finish(slot, {}, QStringLiteral("the picture could not be loaded")); };
    request_artwork_by_key(loader_, key, std::move(done), std::move(failed));
    return response;
}

} // namespace nortavine::desktop
