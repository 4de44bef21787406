import QtQuick
import Nortavine

// The header's information column, standing on the header's bottom (52 above it) and growing
// upwards: the logo (or the title in large type), the rating row (IMDb badge and meta line), the
// genres, the overview (at most 72 high) and the action row, 16 apart. An absent piece leaves no
// gap. Every text here is the catalogue's: plain text. A long title keeps below the Back button:
// it takes as many lines as fit in the room left above the other pieces (at least one) and ends
// with an ellipsis.
Item {
    id: info
    property Item view: null
    readonly property var details: view ? view.details : ({})
    readonly property string title: text("title")
    readonly property string genres: text("genresText")
    readonly property string overview: text("overview")
    readonly property string rating: text("imdbRating")
    readonly property string meta: text("meta")
    readonly property bool hasLogo: !!details && !!details.logoLoaded && String(details.logo || "") !== ""
    // The height the pieces under the title take, with their spacing, and what is left for the
    // title between them and the Back button (88: its top 28, its 44 and a 16 gap).
    readonly property real restHeight: ratingRow.height + (genresText.visible ? genresText.height + 16 : 0)
                                       + (overviewText.visible ? overviewText.height + 16 : 0)
                                       + 16 + actionRow.height + 16
    readonly property real titleRoom: height - 52 - 88 - restHeight
    readonly property alias column: column
    readonly property alias actionRow: actionRow

    function text(name) {
        return details && details[name] !== undefined && details[name] !== null ? String(details[name]) : ""
    }

    Column {
        id: column
        objectName: "infoColumn"
        width: info.width
        y: info.height - 52 - height
        spacing: 16

        Loader {
            objectName: "logoSlot"
            active: info.hasLogo
            visible: active
            width: info.width
            height: active ? 132 : 0
            sourceComponent: Image {
                objectName: "logo"
                width: HeroLayout.logoWidth(implicitWidth, 520, info.width)
                height: 132
                source: info.details.logo
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: Image.AlignLeft
                verticalAlignment: Image.AlignVCenter
                asynchronous: true
                smooth: true
                mipmap: true
                Accessible.role: Accessible.StaticText
                Accessible.name: info.title
            }
        }

        Text {
            id: titleText
            objectName: "titleText"
            visible: !info.hasLogo
            width: info.width
            maximumLineCount: Math.max(1, Math.floor(info.titleRoom / titleMetrics.lineSpacing))
            text: info.title
            textFormat: Text.PlainText
            font.pixelSize: 56
            font.weight: 900
            font.letterSpacing: -1.6
            color: Theme.text
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        FontMetrics {
            id: titleMetrics
            font: titleText.font
        }

        Item {
            id: ratingRow
            objectName: "ratingRow"
            width: info.width
            height: Math.max(badgeSlot.active ? badgeSlot.implicitHeight : 0, metaText.implicitHeight)

            Loader {
                id: badgeSlot
                objectName: "imdbSlot"
                active: info.rating !== ""
                visible: active
                height: ratingRow.height
                sourceComponent: ImdbBadge {
                    rating: info.rating
                    height: ratingRow.height
                }
            }
            Text {
                id: metaText
                objectName: "metaText"
                x: badgeSlot.active ? badgeSlot.width + 14 : 0
                width: Math.max(info.width - x, 0)
                height: ratingRow.height
                text: info.meta
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 600
                color: Shared.withAlpha(Theme.text, 0.85)
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            id: genresText
            objectName: "genresText"
            visible: info.genres !== ""
            width: info.width
            text: info.genres
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: 600
            font.letterSpacing: 0.4
            color: Theme.brighten(Theme.accent, 0.45)
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            id: overviewText
            objectName: "overviewText"
            visible: info.overview !== ""
            width: info.width
            height: Math.min(implicitHeight, 72)
            text: info.overview
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: Shared.withAlpha(Theme.text, 0.82)
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        DetailsActionRow {
            id: actionRow
            objectName: "actionRow"
            view: info.view
            width: info.width
            height: implicitHeight
        }
    }
}
