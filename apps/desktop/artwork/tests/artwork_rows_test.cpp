// Pictures landing in list-model rows: one row rewritten, url and flag together, and nothing
// written for a view that has moved on, a row that is gone or a model that is gone.
#include "artwork/artwork_rows.hpp"

#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

using namespace nortavine::desktop;

namespace {

constexpr int kTitle = Qt::UserRole + 1;
constexpr int kImage = Qt::UserRole + 2;
constexpr int kHasImage = Qt::UserRole + 3;

std::unique_ptr<QStandardItemModel> cards(int rows) {
    auto model = std::make_unique<QStandardItemModel>();
    model->setItemRoleNames({{kTitle, "title"}, {kImage, "image"}, {kHasImage, "hasImage"}});
    for (int i = 0; i < rows; ++i) {
        auto* item = new QStandardItem;
        item->setData(QStringLiteral("Card %1").arg(i), kTitle);
        item->setData(QUrl(), kImage);
        item->setData(false, kHasImage);
        model->appendRow(item);
    }
    return model;
}

ArtworkPicture picture(std::uint64_t generation, const char* key = "0123456789abcdef0123456789abcdef") {
    const QString text = QString::fromLatin1(key);
    return ArtworkPicture{generation, text, artwork_url(text), QImage(2, 3, QImage::Format_RGBA8888)};
}

TEST(ArtworkRows, APictureRewritesItsOneRowWithUrlAndFlagTogether) {
    auto model = cards(3);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    std::uint64_t current = 4;
    const ArtworkStillWanted wanted = [&current](std::uint64_t generation) { return generation == current; };

    EXPECT_TRUE(apply_row_artwork(ArtworkRowTarget{model.get(), 1}, picture(4), wanted));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model->item(1)->data(kImage).toUrl(), QUrl(QStringLiteral("image://artwork/0123456789abcdef0123456789abcdef")));
    EXPECT_TRUE(model->item(1)->data(kHasImage).toBool());
    EXPECT_EQ(model->item(1)->data(kTitle).toString(), QStringLiteral("Card 1"));
    EXPECT_FALSE(model->item(0)->data(kHasImage).toBool());
    EXPECT_FALSE(model->item(2)->data(kHasImage).toBool());
}

TEST(ArtworkRows, APictureNoLongerWantedOrWithNowhereToGoIsDropped) {
    auto model = cards(2);
    std::uint64_t current = 5;
    const ArtworkStillWanted wanted = [&current](std::uint64_t generation) { return generation == current; };
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // The view moved on (a page left, a row list switched): the old picture lands nowhere,
    // even though the row index exists in the new view.
    EXPECT_FALSE(apply_row_artwork(ArtworkRowTarget{model.get(), 0}, picture(4), wanted));
    // The row list was shortened, or the index is not a row.
    EXPECT_FALSE(apply_row_artwork(ArtworkRowTarget{model.get(), 2}, picture(5), wanted));
    EXPECT_FALSE(apply_row_artwork(ArtworkRowTarget{model.get(), -1}, picture(5), wanted));
    // A model without the image role.
    ArtworkRowTarget other{model.get(), 0};
    other.image_role = "poster";
    EXPECT_FALSE(apply_row_artwork(other, picture(5), wanted));
    EXPECT_EQ(changed.count(), 0);

    // The model itself is gone.
    ArtworkRowTarget gone{model.get(), 0};
    model.reset();
    EXPECT_FALSE(apply_row_artwork(gone, picture(5), wanted));
}

} // namespace
