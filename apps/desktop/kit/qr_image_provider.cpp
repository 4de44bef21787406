/*
 * Turns QR pixels into a QImage, keeps the latest picture of each name in a store and serves it to
 * QML by address. put() makes the address, and the engine later hands the part after the
 * provider's name to requestImage(), which looks it up with find().
 */
#include "kit/qr_image_provider.hpp"

#include <cstring>

namespace nortavine::desktop {

QImage qr_picture(const QrImage& image) {
    if (image.empty()) return {};
    QImage picture(image.side, image.side, QImage::Format_RGBA8888);
    if (picture.isNull()) return {};
    const auto row_bytes = static_cast<std::size_t>(image.side) * 4;
    for (int y = 0; y < image.side; ++y)
        std::memcpy(picture.scanLine(y), image.rgba.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    return picture;
}

QUrl QrImageStore::put(const QString& name, const QImage& picture) {
    std::lock_guard lock(mutex_);
    if (picture.isNull()) {
        entries_.erase(name);
        return {};
    }
    // One counter serves all names and is not reset on removal, so a name put again never gets an
    // old address back.
    const std::uint64_t serial = ++next_serial_;
    entries_[name] = Entry{serial, picture};
    return QUrl(QStringLiteral("image://%1/%2/%3").arg(QLatin1String(kQrImageProvider), name).arg(serial));
}

QImage QrImageStore::find(const QString& id) const {
    // Splitting at the last slash lets a name hold slashes itself: "a/b/7" is name "a/b", serial
    // 7.
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return {};
    bool number = false;
    const std::uint64_t serial = id.mid(slash + 1).toULongLong(&number);
    if (!number) return {};
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id.left(slash));
    if (found == entries_.end() || found->second.serial != serial) return {};
    return found->second.picture;
}

QImage QrImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    QImage picture = store_ ? store_->find(id) : QImage();
    if (size) *size = picture.size();
    return picture;
}

} // namespace nortavine::desktop
