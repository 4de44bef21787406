import QtQuick
import Nortavine

// The heading "Cast" over a strip of cast cards, 150 high, that the pointer can drag sideways.
// The strip is a horizontal, virtualised list: cards 100 wide, 18 apart, the page margin after the
// last one; a card asks for its photo when it is made.
Item {
    id: section
    property var cast: null
    readonly property alias strip: strip

    implicitHeight: heading.implicitHeight + 12 + 150

    RowHeader {
        id: heading
        objectName: "castHeading"
        width: section.width
        height: implicitHeight
        title: "Cast"
    }

    ListView {
        id: strip
        objectName: "castStrip"
        y: heading.height + 12
        width: section.width
        height: 150
        orientation: ListView.Horizontal
        spacing: 18
        rightMargin: Theme.pagePadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        currentIndex: -1
        cacheBuffer: 236
        model: section.cast

        delegate: DetailsCastCard {
            required property var model
            required property int index
            name: model.name !== undefined ? model.name : ""
            role: model.role !== undefined ? model.role : ""
            photo: model.photo !== undefined ? model.photo : ""
            hasPhoto: !!model.hasPhoto
            Component.onCompleted: if (section.cast && section.cast.want) section.cast.want(index)
        }
    }
}
