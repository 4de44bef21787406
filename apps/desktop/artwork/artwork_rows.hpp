// Writing loaded pictures into the rows of list models: the picture's url and its has-image flag
// land together in one row, so a picture rewrites that row alone (no reset), and the view keeps
// its focus and scroll position.
#pragma once

#include "artwork/artwork_loader.hpp"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

namespace nortavine::desktop {

// Where one picture goes: a row of a model and the names of the two roles it writes.
struct ArtworkRowTarget {
    QPointer<QAbstractItemModel> model;
    int row = -1;
    QByteArray image_role = "image";
    QByteArray flag_role = "hasImage";
};

// Whether a picture asked for at `generation` is still wanted by its view.
using ArtworkStillWanted = std::function<bool(std::uint64_t generation)>;

// Writes `picture` into the target row with one setItemData (url and flag together) when the
// picture is still wanted, the model still exists and the row is still within it; otherwise
// drops it. Answers whether it was written.
bool apply_row_artwork(const ArtworkRowTarget& target, const ArtworkPicture& picture,
                       const ArtworkStillWanted& still_wanted);

// Asks the loader for `address` and applies it to the target row when it arrives (at once when
// it is cached). An entry without an address asks for nothing.
void artwork_row_load(ArtworkLoader& loader, std::string address, ArtworkSize size, ArtworkRowTarget target,
                      std::uint64_t generation, ArtworkStillWanted still_wanted,
                      ArtworkPriority priority = ArtworkPriority::Visible);

} // namespace nortavine::desktop
