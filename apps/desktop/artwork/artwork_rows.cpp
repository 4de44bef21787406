/*
 * Puts loaded pictures into rows of an item model: the load is asked for with a target row, and
 * its callback writes the picture's url into that row's roles. The generation, the model and the
 * row are all checked when the picture arrives, since each may have changed during the load.
 */
#include "artwork/artwork_rows.hpp"

#include <QMap>
#include <QVariant>

namespace nortavine::desktop {
namespace {

int role_named(const QAbstractItemModel& model, const QByteArray& name) {
    const auto roles = model.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        if (it.value() == name) return it.key();
    return -1;
}

} // namespace

bool apply_row_artwork(const ArtworkRowTarget& target, const ArtworkPicture& picture,
                       const ArtworkStillWanted& still_wanted) {
    if (still_wanted && !still_wanted(picture.generation)) return false;
    QAbstractItemModel* model = target.model.data();
    if (!model || target.row < 0 || target.row >= model->rowCount()) return false;
    const int image = role_named(*model, target.image_role);
    // The flag role is optional: without it only the url is written, while a missing image role
    // makes the call fail.
    const int flag = role_named(*model, target.flag_role);
    if (image < 0) return false;
    QMap<int, QVariant> values;
    values.insert(image, picture.url);
    if (flag >= 0) values.insert(flag, true);
    return model->setItemData(model->index(target.row, 0), values);
}

void artwork_row_load(ArtworkLoader& loader, std::string address, ArtworkSize size, ArtworkRowTarget target,
                      std::uint64_t generation, ArtworkStillWanted still_wanted, ArtworkPriority priority) {
    if (address.empty()) return;
    auto apply = [target = std::move(target), still_wanted = std::move(still_wanted)](const ArtworkPicture& picture) {
        apply_row_artwork(target, picture, still_wanted);
    };
    // No failure callback is passed, so a failed load leaves the row as it was.
    loader.request_artwork(std::move(address), size, generation, std::move(apply), priority);
}

} // namespace nortavine::desktop
