import QtQuick
import Nortavine

// A card of a grid: always a poster, no featured form. Its place in the grid (line and column)
// follows its index and the page's column count; it takes the focus at ("content", region, line,
// column) and sends its activation, menu and favourite to the page host with its index.
TitleCard {
    id: gridCard
    property Item host: null
    property int regionIndex: -1
    property int cardIndex: -1
    property var cards: null
    // The page's one column count.
    property int columns: host && host.gridColumns > 0 ? host.gridColumns : 1

    readonly property var place: CardLayout.gridPlace(cardIndex, columns, Theme.cardScale)
    readonly property var size: CardLayout.cardSize(Theme.cardScale, false)

    artWidth: size.artWidth
    artHeight: size.artHeight
    targetWidth: size.width
    targetHeight: size.height
    focusTarget: cardIndex >= 0 && FocusState.keyboardActive && FocusState.zone === "content"
                 && FocusState.focusGroup === regionIndex && FocusState.focusRow === place.line
                 && FocusState.focusIndex === place.column

    onActivated: if (host && cardIndex >= 0) host.activateCard(regionIndex, cardIndex)
    onMenuRequested: if (host && cardIndex >= 0 && hasMenu) host.showTitleActions(regionIndex, cardIndex)
    onFavouriteClicked: if (host && cardIndex >= 0) host.refreshPageAt(regionIndex, cardIndex)

    // Made, or moved to another card (the lines cut again for a new column count): ask for this
    // card's picture.
    function wantPicture() { if (cards && cards.want && cardIndex >= 0) cards.want(cardIndex) }
    Component.onCompleted: wantPicture()
    // A card that held the keys now shows another title: the keys go back to the window's key
    // area, never to a title the focus does not name.
    onCardIndexChanged: {
        wantPicture()
        const window = Window.window
        if (activeFocus && !focusTarget && window && typeof window.focusRoot === "function") window.focusRoot()
    }
}
