import QtQuick
import Nortavine

// One row of title cards: the title (with "Move up", "Wide cards" / "Posters" and "Hide" on a
// customisable row) over a horizontal, virtualised list of poster or wide cards. While the page's
// hero previews one of its cards, that card grows into the featured card. The row keeps the
// focused card in view (8 px inside the left edge, 48 px inside the right one) and brings a card
// the focus names but that is not made yet into existence.
//
// On a page the host sets `host`, `regionIndex` and `region`; the row forwards its signals to the
// host's callbacks with the region index. Elsewhere ("More like this") the owner sets the focus
// position, `forwardToHost` false, and handles the signals itself.
Item {
    id: contentRow
    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    // Where the row's elements are in the focus: buttons at (zone, group, focusRow, 0..2) on a
    // customisable row, cards at (zone, group, the next row, card index).
    property string focusZone: "content"
    property int focusGroup: regionIndex
    property int focusRow: 0
    property bool forwardToHost: true
    // Where the host's page list puts the row, when that is known as it is made (-1 otherwise).
    property real pageTop: -1
    // What the page list shows above the row with it when the row takes the focus (the gap
    // above the row's section).
    property real leadAbove: 0

    property string title: region && region.title !== undefined ? String(region.title) : ""
    property var cards: region && region.cards ? region.cards : null
    property bool showMenu: !!region && region.regionId !== undefined && String(region.regionId) !== ""
    property bool landscape: !!region && !!region.wideCards
    // The hero previews a card of this row: that card is featured.
    property bool active: !!host && regionIndex >= 0 && !!host.heroShown && host.heroRow === regionIndex
    property int currentIndex: active ? host.heroColumn : -1
    property var featuredItem: host && host.heroItem ? host.heroItem : ({})
    // As wide as the viewport allows, and on a page no wider than lets the row's header and the
    // whole featured card show in the page's list, clear of its edges (a low window).
    property real featuredWidth: CardLayout.featuredWidthIn(host && host.contentWidth > 0 ? host.contentWidth : width + 48,
                                                            host && host.list ? host.list.height : NaN,
                                                            leadAbove + header.height + 6)

    readonly property int cardsFocusRow: focusRow + (showMenu ? 1 : 0)
    readonly property int focusedCard: FocusState.keyboardActive && FocusState.zone === focusZone
                                       && FocusState.focusGroup === focusGroup && FocusState.focusRow === cardsFocusRow
                                       ? FocusState.focusIndex : -1
    readonly property int cardCount: cards && cards.count !== undefined ? cards.count : 0
    readonly property var cardSize: CardLayout.cardSize(Theme.cardScale, landscape)
    // The size a featured card grows to (one answer for every card of the row).
    readonly property var featuredCardSize: CardLayout.featuredSize(featuredWidth)
    readonly property real cardsExtent: CardLayout.stripContentWidth(cardCount, cardSize.width, currentIndex, featuredWidth)
    // While a card is featured, room after the cards lets it lead where the row would otherwise
    // end too soon (two cards, the second featured), so that the card before it never shows cut.
    readonly property real featuredTail: currentIndex >= 0
                                         ? CardLayout.featuredStripTail(currentIndex, cardSize.width, featuredWidth, width, cardsExtent) : 0
    readonly property real contentExtent: cardsExtent + featuredTail
    readonly property real visibleWidth: Math.min(width, contentExtent)
    property real stripHeight: CardLayout.stripHeight(Theme.cardScale, landscape, active, featuredWidth)
    Behavior on stripHeight { NumberAnimation { duration: Theme.durationSlow; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    readonly property alias strip: strip
    // The page's first frame shows this row only down to its title (its cards would start below
    // the page's bottom edge): the cards are made once that frame is out, as the rows the page
    // makes ahead are, so the first frame makes only what it shows.
    readonly property bool cardsHeldBack: pageTop >= 0 && !!host && host.firstFrameShown === false && !!host.list
                                          && pageTop + header.height + 6 >= host.list.contentY + host.list.height

    signal cardActivated(int index)
    signal cardFocused(int index)
    signal cardPointed(int index, bool pointed)
    signal cardMenu(int index)
    signal favouriteToggled(int index)
    signal featuredPlay()
    signal menuAction(string action)

    implicitHeight: header.height + 6 + stripHeight

    onCardActivated: (index) => { if (forwardToHost && host) host.activateCard(regionIndex, index) }
    onCardFocused: (index) => { if (forwardToHost && host) host.heroSelect(regionIndex, index) }
    onCardPointed: (index, pointed) => { if (forwardToHost && host) host.heroSelectShow(regionIndex, index, pointed) }
    onCardMenu: (index) => { if (forwardToHost && host) host.showTitleActions(regionIndex, index) }
    onFavouriteToggled: (index) => { if (forwardToHost && host) host.refreshPageAt(regionIndex, index) }
    onFeaturedPlay: if (forwardToHost && host) host.heroActivate()
    onMenuAction: (action) => { if (forwardToHost && host) host.loadHome(regionIndex, action) }

    // A focused card far along the row has no delegate yet: scroll it into existence; it takes
    // the focus when it is made. A follow still scrolling would carry the strip back off it.
    function bringFocusedCard() {
        if (focusedCard < 0 || focusedCard >= strip.count || strip.itemAtIndex(focusedCard)) return
        scroll.stop()
        strip.positionViewAtIndex(focusedCard, ListView.Contain)
    }
    onFocusedCardChanged: {
        bringFocusedCard()
        if (focusedCard < 0) Later.call(contentRow, contentRow.rest)
    }
    Component.onCompleted: Later.call(contentRow, contentRow.bringFocusedCard)
    onCardsHeldBackChanged: if (!cardsHeldBack) Later.call(contentRow, contentRow.bringFocusedCard)

    function dropCurrentCard() {
        strip.currentIndex = -1
        const card = focusedCard >= 0 ? strip.itemAtIndex(focusedCard) : null
        if (card && !card.activeFocus) card.forceActiveFocus()
    }

    // The row made narrower (a smaller window, out of full screen): the focused card may now lie
    // past the right edge, or its delegate be gone with the list's shorter reach. Once the list
    // has laid out again, the card reports where it stands (the strip follows), or is made again.
    function keepFocusedCard() {
        if (focusedCard < 0) return
        const card = strip.itemAtIndex(focusedCard)
        if (card) card.reportRect()
        else bringFocusedCard()
    }
    onVisibleWidthChanged: Later.call(contentRow, contentRow.keepFocusedCard)

    // Keeps the focused card in view whenever the shown focus rectangle changes. While the focused
    // card is the featured one the strip goes where it stands once the cards have their sizes (a
    // card before it may still be shrinking back), so that no card before it shows cut.
    readonly property bool focusedFeatured: focusedCard >= 0 && focusedCard === currentIndex
    function follow() {
        if (focusedFeatured) {
            followFeatured()
            return
        }
        const corner = strip.mapToItem(null, 0, 0)
        const target = CardLayout.stripFollow(corner.x, corner.y, strip.height, strip.width, contentExtent,
                                              cardsStart() - strip.contentX, FocusState.shownX,
                                              FocusState.shownY, FocusState.shownWidth)
        if (target === undefined) return
        scrollStrip(target)
    }
    function followFeatured() {
        const target = CardLayout.featuredStripOffset(focusedCard, cardSize.width, featuredWidth, strip.width, contentExtent)
        if (scroll.running ? Math.abs(scroll.to - (cardsStart() - target)) < 0.5
                           : Math.abs(cardsStart() - strip.contentX - target) < 0.5)
            return
        scrollStrip(target)
    }
    // Where the first card stands in the list's content, which the strip's offsets count from:
    // the list's origin only estimates it once cards before the ones it has made changed their
    // sizes (the featured card shrinking back). Every card before the first one made is as wide
    // as the row's cards.
    function cardsStart() {
        for (let i = 0; i < strip.count; ++i) {
            const card = strip.itemAtIndex(i)
            if (card) return card.x - i * (cardSize.width + strip.spacing)
        }
        return strip.originX
    }
    function scrollStrip(target) {
        scroll.stop()
        scroll.to = cardsStart() - target
        scroll.start()
    }
    onFocusedFeaturedChanged: if (focusedFeatured) followFeatured()
    // The list moves its origin as the cards before the featured one change their sizes (the one
    // that was featured shrinking back): the strip stands again where the featured card leads.
    Connections {
        target: strip
        function onOriginXChanged() { if (contentRow.focusedFeatured) Later.call(contentRow, contentRow.followFeatured) }
    }

    // A row the focus has left, its cards back to their sizes, rests on a whole card: none cut at
    // its left edge (the strip may have followed a card to the right edge, or let a featured
    // card lead past its end).
    function rest() {
        if (focusedCard >= 0 || active) return
        const offset = cardsStart() - strip.contentX
        const target = CardLayout.stripRestOffset(offset, cardSize.width, strip.width, contentExtent)
        if (Math.abs(target - offset) < 0.5) return
        scrollStrip(target)
    }
    onActiveChanged: if (!active) Later.call(contentRow, contentRow.rest)
    Connections {
        target: FocusState
        function onShownSerialChanged() { contentRow.follow() }
    }

    Item {
        id: header
        objectName: "rowHeader"
        // The strip runs on to the page's right edge; the buttons keep the page margin from it, so
        // no screen's overscan cuts them.
        width: Math.max(contentRow.width - Theme.pagePadding, 0)
        height: Math.max(titleText.implicitHeight, contentRow.showMenu ? 34 : 0)

        Text {
            id: titleText
            objectName: "rowTitle"
            width: Math.max(header.width - (contentRow.showMenu ? buttons.width + 8 : 0), 0)
            height: header.height
            text: contentRow.title
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: 700
            font.letterSpacing: -0.2
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 8
            // The buttons in CardLayout's order, which is the focus column the focus moves give
            // each of them.
            Repeater {
                model: contentRow.showMenu ? CardLayout.rowButtons : []
                RowMenuButton {
                    required property int index
                    required property var modelData
                    objectName: "menuButton" + index
                    row: contentRow
                    menuItem: index
                    label: contentRow.landscape ? modelData.wideLabel : modelData.label
                    actionId: modelData.action
                }
            }
        }
    }

    ListView {
        id: strip
        objectName: "strip"
        y: header.height + 6
        width: contentRow.visibleWidth
        height: contentRow.stripHeight
        orientation: ListView.Horizontal
        spacing: 18
        rightMargin: 48 + contentRow.featuredTail
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        currentIndex: -1
        // A list handed a new model (the row's cards again, as a page built anew under the ring
        // gives it) makes its first card its current item, and the current item takes the focus
        // within the list: with the keys in the row, the first card would take them from the one
        // the focus position names. The row has no current card of its own.
        onCurrentIndexChanged: if (currentIndex !== -1) contentRow.dropCurrentCard()
        // Two cards beyond each edge are made ahead, once the page's first frame is out (that frame
        // makes only what it shows); a card further along is made when the focus names it
        // (bringFocusedCard).
        cacheBuffer: contentRow.host && contentRow.host.firstFrameShown === false ? 0 : 320
        model: contentRow.cardsHeldBack ? null : contentRow.cards

        NumberAnimation {
            id: scroll
            target: strip
            property: "contentX"
            duration: 260
            easing.type: Easing.Bezier
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }

        delegate: PosterCard {
            required property var model
            required property int index
            row: contentRow
            cardIndex: index
            title: model.title ?? ""
            subtitle: model.subtitle ?? ""
            image: model.image ?? ""
            hasImage: !!model.hasImage
            progress: model.progress ?? 0
            badge: model.badge ?? ""
            marker: model.marker ?? ""
            nonTitle: !!model.nonTitle
            hasMenu: !!model.hasMenu
        }
    }
}
