import QtQuick
import Nortavine

// The hero banner: backdrop (or, for a see-through item, the video playing behind it), the kind
// badge, the logo or title, the IMDb badge and meta line, the overview and the Play and More info
// buttons. It shows its region's hero, or the card previewed while one is (`host.heroShown`).
//
// The banner is `implicitHeight` high (the band it lays its content in: the host's hero height at
// the top of a hero page, else the whole banner); its backdrop runs `preferredHeight` down, past
// that band when the host shows the page's rows over it.
Item {
    id: banner

    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    // The card previewed replaces the region's hero (the page's top hero only).
    property bool followsPreview: true
    readonly property bool topHero: !!host && regionIndex === 0 && !!host.firstIsHero
    readonly property bool previewing: followsPreview && !!host && !!host.heroShown && host.heroRow >= 0
    property var item: previewing ? host.heroItem : (region && region.hero ? region.hero : null)

    // The backdrop's height, and the band the content is laid out in (0: the whole banner). At the
    // top of a hero page the backdrop runs down the page (cut to the band while a card is shown)
    // and the content keeps to the host's hero height; elsewhere the banner is 600 high.
    property real preferredHeight: topHero ? (host.heroShown ? numberOf(host.heroHeight) : numberOf(host.height)) : 600
    property real availableHeight: topHero ? numberOf(host.heroHeight) : 0

    signal playClicked()
    signal moreInfoClicked()

    function numberOf(value) { const n = Number(value); return isFinite(n) && n > 0 ? n : 0 }
    function textOf(name) {
        const v = item ? item[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }
    function flagOf(name) { return !!item && !!item[name] }

    readonly property string title: textOf("title")
    readonly property string overview: textOf("overview")
    readonly property string meta: textOf("meta")
    readonly property string imdbRating: textOf("imdbRating")
    readonly property string backdrop: textOf("backdrop")
    readonly property string logo: textOf("logo")
    readonly property bool backdropLoaded: flagOf("backdropLoaded")
    readonly property bool logoLoaded: flagOf("logoLoaded")
    readonly property bool noBackdrop: flagOf("noBackdrop")

    readonly property var layout: HeroLayout.banner(width, preferredHeight, availableHeight)
    readonly property real bannerHeight: layout.contentHeight

    implicitHeight: availableHeight > 0 ? availableHeight : preferredHeight

    function play() {
        const index = banner.regionIndex
        banner.playClicked()
        if (banner.host && index >= 0) banner.host.openPlayerForRoute(index)
    }
    function moreInfo() {
        const index = banner.regionIndex
        banner.moreInfoClicked()
        if (banner.host && index >= 0) banner.host.openMenuEntry(index)
    }

    // ---- the video behind a see-through banner

    function publishPreviewRect() {
        if (!noBackdrop || !Window.window) return
        const corner = mapToItem(null, 0, 0)
        const r = HeroLayout.livePreviewRect(corner.x, corner.y, width, preferredHeight)
        PreviewArea.x = r.x
        PreviewArea.y = r.y
        PreviewArea.width = r.width
        PreviewArea.height = r.height
    }
    onNoBackdropChanged: publishPreviewRect()
    onWidthChanged: publishPreviewRect()
    onPreferredHeightChanged: publishPreviewRect()
    Component.onCompleted: publishPreviewRect()
    // Scrolling moves the banner without a change of its own: follow it frame by frame while the
    // video plays behind it.
    FrameAnimation {
        running: banner.noBackdrop && banner.visible
        onTriggered: banner.publishPreviewRect()
    }

    // ---- backdrop and scrims

    // While no backdrop shows, nothing lies between the glow and the scrims over it: with Qt's
    // OpenGL renderer the three are one mesh, drawn in one pass instead of three over the page, and
    // over the window's background, opaque.
    // Once a backdrop comes in (from its first frame of fading in) they are painted apart again,
    // the picture between them.
    readonly property var fade: HeroLayout.fade(banner.preferredHeight, banner.availableHeight)
    readonly property var fadeBrush: fade.band ? Brushes.heroOverviewScrim : Brushes.heroBottomScrim
    readonly property bool onePass: !banner.noBackdrop && GraphicsInfo.api === GraphicsInfo.OpenGL
                                    && backdropLayer.opacity === 0

    RadialBrushFill {
        objectName: "onePassFill"
        visible: banner.onePass
        width: banner.width
        height: banner.preferredHeight
        brush: visible ? Brushes.heroGlow : ({})
        // Under the banner lies the window's background, unless the window is see-through for a
        // video playing behind the page.
        underColour: banner.host && banner.host.videoCutout === false ? Theme.bg : "transparent"
        overLayers: !visible ? [] : [
            { brush: Brushes.heroSideScrim, x: 0, y: 0, width: banner.width, height: banner.preferredHeight },
            { brush: banner.fadeBrush, x: 0, y: banner.fade.y, width: banner.width, height: banner.fade.height }
        ]
    }

    Loader {
        active: !banner.onePass
        sourceComponent: BrushFill {
            objectName: "background"
            width: banner.width
            height: banner.preferredHeight
            brush: banner.noBackdrop ? null : Brushes.heroGlow
        }
    }

    Item {
        id: clipBox
        width: banner.width
        height: banner.preferredHeight
        clip: true

        Item {
            id: backdropLayer
            objectName: "backdropLayer"
            anchors.fill: parent
            opacity: banner.backdropLoaded && !banner.noBackdrop ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 400; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
            }
            Image {
                objectName: "backdrop"
                anchors.fill: parent
                source: banner.noBackdrop ? "" : banner.backdrop
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: banner.width
                Accessible.role: Accessible.Graphic
                Accessible.name: banner.title
            }
        }

        Loader {
            active: !banner.onePass
            anchors.fill: parent
            sourceComponent: Item {
                BrushFill {
                    objectName: "sideScrim"
                    width: banner.width
                    height: banner.preferredHeight
                    brush: Brushes.heroSideScrim
                }

                BrushFill {
                    objectName: "bottomFade"
                    y: banner.fade.y
                    width: banner.width
                    height: banner.fade.height
                    visible: height > 0
                    brush: banner.fadeBrush
                }
            }
        }
    }

    // ---- the content column, pushed to the bottom of the band

    Column {
        id: column
        objectName: "content"
        x: 48
        width: banner.layout.textWidth
        y: Math.max(banner.layout.paddingTop,
                    banner.bannerHeight - banner.layout.paddingBottom - implicitHeight)
        spacing: banner.layout.spacing
        // A band too low for the texts and buttons (a previewed card on a small window) shows the
        // picture alone: nothing runs over the rows below it, and the featured card shows the title.
        visible: banner.layout.paddingTop + implicitHeight + banner.layout.paddingBottom <= banner.bannerHeight
                 || !banner.previewing

        // The shown children besides the overview, for the room the overview gets.
        readonly property real othersHeight: (kindBadge.visible ? kindBadge.height : 0)
                                             + (logoImage.visible ? logoImage.height : 0)
                                             + (titleText.visible ? titleText.height : 0)
                                             + metaRow.height + buttons.height
        readonly property int othersShown: (kindBadge.visible ? 1 : 0) + (logoImage.visible ? 1 : 0)
                                           + (titleText.visible ? 1 : 0) + 2

        HeroKindBadge {
            id: kindBadge
            objectName: "kindBadge"
            visible: banner.layout.kindBadge
            noBackdrop: banner.noBackdrop
            meta: banner.meta
        }

        HeroLogo {
            id: logoImage
            objectName: "logo"
            visible: banner.logoLoaded
            source: visible ? banner.logo : ""
            title: banner.title
            boxHeight: banner.layout.logoHeight
            maxWidth: banner.layout.logoMaxWidth
            available: banner.layout.textWidth
        }

        Text {
            id: titleText
            objectName: "title"
            visible: !banner.logoLoaded
            width: banner.layout.titleWidth
            text: banner.title
            textFormat: Text.PlainText
            font.pixelSize: banner.layout.titleFontSize
            font.weight: 900
            font.letterSpacing: -1.5
            color: Theme.text
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeight: 1.05
            Accessible.role: Accessible.StaticText
            Accessible.name: banner.title
        }

        Row {
            id: metaRow
            objectName: "metaRow"
            spacing: 14
            height: Math.max(imdb.visible ? imdb.implicitHeight : 0, metaText.implicitHeight)

            ImdbBadge {
                id: imdb
                objectName: "imdbBadge"
                visible: banner.imdbRating !== ""
                rating: banner.imdbRating
                height: metaRow.height
                width: implicitWidth
            }

            Text {
                id: metaText
                objectName: "meta"
                height: metaRow.height
                width: Math.min(implicitWidth, column.width - (imdb.visible ? imdb.width + metaRow.spacing : 0))
                text: banner.meta
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 500
                color: Shared.withAlpha(Theme.text, 0.75)
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: banner.meta
            }
        }

        Item {
            id: overviewBox
            objectName: "overview"
            width: banner.layout.overviewWidth
            height: HeroLayout.overviewHeight(banner.width, banner.preferredHeight, banner.availableHeight,
                                              measure.implicitHeight, banner.overview === "",
                                              column.othersHeight, column.othersShown)
            visible: height > 0
            clip: true

            // The whole overview's height at this width, before eliding.
            Text {
                id: measure
                visible: false
                width: parent.width
                text: overviewText.text
                textFormat: Text.PlainText
                font: overviewText.font
                wrapMode: Text.WordWrap
            }

            Text {
                id: overviewText
                objectName: "overviewText"
                width: parent.width
                height: parent.height
                text: banner.overview
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: Shared.withAlpha(Theme.text, 0.72)
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: banner.overview
            }
        }

        Item {
            id: buttons
            objectName: "buttons"
            width: column.width
            height: 50

            Row {
                y: 8
                spacing: 12

                HeroButton {
                    id: playButton
                    objectName: "playButton"
                    label: "Play"
                    iconName: "play"
                    primary: true
                    focusGroup: banner.regionIndex
                    focusIndex: 0
                    onActivated: banner.play()
                }

                HeroButton {
                    id: moreInfoButton
                    objectName: "moreInfoButton"
                    label: "More info"
                    iconName: "info"
                    focusGroup: banner.regionIndex
                    focusIndex: 1
                    onActivated: banner.moreInfo()
                }
            }
        }
    }
}
