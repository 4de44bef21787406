// image://qr/<name>/<serial>: QR code pictures for QML. The screen that shows one puts it in the
// store under a name and gets the address to bind; putting a new picture under the same name
// gives a new address (the serial grows), so an Image never shows a stale one from a cache, and
// the old address answers nothing. The provider is asked on whatever thread the engine picks.
#pragma once

#include "kit/core/qr_code.hpp"

#include <QImage>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class QQmlEngine;

namespace nortavine::desktop {

// The picture of `image` (RGBA, opaque), or a null image for an empty one.
QImage qr_picture(const QrImage& image);

class QrImageStore {
public:
    // Keeps `picture` as the one of `name` and answers its address; a null picture removes the
    // name and answers the empty address.
    QUrl put(const QString& name, const QImage& picture);
    // The picture of "<name>/<serial>" while it is the latest of its name; a null image else.
    QImage find(const QString& id) const;

private:
    struct Entry {
        std::uint64_t serial = 0;
        QImage picture;
    };
    mutable std::mutex mutex_;
    std::uint64_t next_serial_ = 0;
    std::map<QString, Entry> entries_;
};

class QrImageProvider final : public QQuickImageProvider {
public:
    explicit QrImageProvider(std::shared_ptr<const QrImageStore> store)
        : QQuickImageProvider(QQuickImageProvider::Image), store_(std::move(store)) {}

    // The picture as it is: QML scales it (unsmoothed). An unknown id gives a null image.
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;

private:
    std::shared_ptr<const QrImageStore> store_;
};

// The provider's name in image addresses.
inline constexpr const char* kQrImageProvider = "qr";

} // namespace nortavine::desktop
