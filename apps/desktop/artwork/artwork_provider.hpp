// image://artwork/<key>: the pictures of the artwork loader for QML. Asked on the image reader's
// thread; a cached picture is answered at once, an evicted one is loaded again through the
// loader on the UI thread, and an unknown key fails.
//
// An `Image` with a `sourceSize` gets the picture at that size (scaled down to cover it, never
// up), so a card's texture is its own size and not the cached 360 x 540. `<key>?corner=<n>`
// asks for the picture cut to exactly the size asked (centred) with its corners rounded by n
// pixels, so cards need no mask of their own; `&edge=1` also draws a card's resting edge on it (a
// 1 px line of white at 8 % along the rounded outline), so a resting card needs no ring of its
// own over its picture.
#pragma once

#include "artwork/artwork_loader.hpp"

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace nortavine::desktop {

// What an image id asks for: the picture's key, the corner rounding (0: none) and whether the
// card's edge is drawn on it.
struct ArtworkAsk {
    std::string key;
    int corner = 0;
    bool edge = false;
};
ArtworkAsk parse_artwork_id(const QString& id);

// The picture as `ask` and the requested size want it: scaled down to cover `requested` (an
// invalid or empty size keeps the picture's own), and with a corner, cut to exactly `requested`
// around its centre and rounded (transparent outside the corners); with `edge` as well, the
// card's resting edge drawn along the rounded outline.
QImage shape_artwork(const QImage& picture, const QSize& requested, int corner, bool edge = false);

// Asks the loader (from any thread) for the picture of `key` as a visible one, to be shown at
// `shown` (a held picture smaller than that is loaded again, decoded at that size); `done` or
// `failed` then runs on the UI thread. A loader that is gone, or a key it no longer knows, fails.
void request_artwork_by_key(std::weak_ptr<ArtworkLoader::State> loader, std::string key, QSize shown,
                            std::function<void(const QImage&)> done, std::function<void()> failed);

class ArtworkImageResponse final : public QQuickImageResponse {
public:
    // What outlives the response: the loader finishes through it, and finds it gone once the
    // reader has dropped the response.
    struct Slot {
        std::mutex mutex;
        ArtworkImageResponse* response = nullptr;
        QImage image;
        QString error;
    };

    ArtworkImageResponse();
    ~ArtworkImageResponse() override;

    std::shared_ptr<Slot> slot() const { return slot_; }
    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override;

    // Sets the answer and signals it on the response's own thread, unless the response is gone.
    static void finish(const std::shared_ptr<Slot>& slot, const QImage& image, const QString& error);

private:
    std::shared_ptr<Slot> slot_;
};

// Made and deleted on the UI thread; Qt Quick's image reader thread asks it for pictures, handed
// each request by Qt (the turns on either side are marked for ThreadSanitizer).
class ArtworkImageProvider final : public QQuickAsyncImageProvider {
public:
    ArtworkImageProvider(std::shared_ptr<ArtworkStore> store, std::weak_ptr<ArtworkLoader::State> loader);
    ~ArtworkImageProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requested_size) override;

private:
    std::shared_ptr<ArtworkStore> store_;
    std::weak_ptr<ArtworkLoader::State> loader_;
};

} // namespace nortavine::desktop
