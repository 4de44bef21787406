import QtQuick
import Nortavine

// A card of a content row: poster or wide by the row, and, while the row's hero previews it, the
// featured card over it (the card grows to the row's featured width). It takes the focus when the
// row's card position names its index, asks for its picture when made, and raises the row's
// signals with its index.
TitleCard {
    id: poster
    // The row it belongs to (ContentRow) and its index in the row's cards.
    property Item row: null
    property int cardIndex: -1

    readonly property bool isFeatured: !!row && row.active && cardIndex === row.currentIndex
    // The row's answers, shared by its cards.
    readonly property var size: row ? row.cardSize : CardLayout.cardSize(Theme.cardScale, false)
    readonly property var grownSize: row ? row.featuredCardSize : CardLayout.featuredSize(0)

    artWidth: size.artWidth
    artHeight: size.artHeight
    targetWidth: isFeatured ? grownSize.width : size.width
    targetHeight: isFeatured ? grownSize.height : size.height
    coverShown: isFeatured
    focusTarget: !!row && row.focusedCard === cardIndex && cardIndex >= 0

    onActivated: {
        if (!row) return
        if (isFeatured) row.featuredPlay()
        else row.cardActivated(cardIndex)
    }
    onMenuRequested: if (row && hasMenu) row.cardMenu(cardIndex)
    onFavouriteClicked: if (row) row.favouriteToggled(cardIndex)
    onGainedFocus: if (row) row.cardFocused(cardIndex)
    onPointedChanged: (pointed) => { if (row) row.cardPointed(cardIndex, pointed) }

    Component.onCompleted: {
        const cards = row ? row.cards : null
        if (cards && cards.want) cards.want(cardIndex)
    }

    cover: Component {
        FeaturedCard {
            item: poster.row ? poster.row.featuredItem : ({})
            cardWidth: poster.cardWidth
            cardHeight: poster.cardHeight
            restWidth: poster.grownSize.width
            showFocus: poster.activeFocus && FocusState.keyboardActive
            onPlay: if (poster.row) poster.row.featuredPlay()
        }
    }
}
