// The guide benchmark's baseline: the guide page's geometry in a 1920 x 1080 window under the same
// 68 px bar, drawn with plain rectangles and no text. It reads the same region model the same way
// as the app's page (PageSections over `regions`, made when the first region's kind becomes
// "guide"), so that both pay alike for the data and differ only in what they draw:
//   the preview pane: the 420 x 236 box and the information column's lines and three buttons;
//   the category column: the search field, the heading and a list of 40 px rows 2 apart;
//   the grid: the time bar (three step buttons, the timeline with a mark each half hour), then a
//   list of channel rows 60 high at a 66 px pitch, each a 250 x 60 tile and, 8 px further, a
//   clipped strip holding one rounded cell per programme on the 240-minute axis (x = offset x
//   scale, width = max(length x scale - 4, 6)), under the now line.
import QtQuick
import Nortavine

Window {
    id: root
    width: 1920
    height: 1080
    visible: true
    color: "#FF0B0C10"

    property var regions: null
    property real barHeight: 68

    PageSections {
        id: sections
        regions: root.regions
    }

    Rectangle {
        width: parent.width
        height: root.barHeight
        gradient: Gradient {
            GradientStop { position: 0; color: "#E6000000" }
            GradientStop { position: 1; color: root.color }
        }
    }

    Loader {
        id: slot
        objectName: "guideSlot"
        y: root.barHeight
        width: root.width
        height: root.height - root.barHeight
        active: sections.firstKind === "guide"
        sourceComponent: Item {
            id: page
            objectName: "guidePage"
            width: slot.width
            height: slot.height

            readonly property var region: (sections.revision, sections.regionAt(0)) || ({})
            readonly property real inset: 48
            readonly property real gridWidth: Math.max(width - 2 * inset - 210 - 20, 0)
            readonly property real minute: (gridWidth - 258) / 240
            readonly property real lowerY: 28 + 236 + 20
            readonly property real lowerHeight: Math.max(height - lowerY - 20, 0)

            // ---- the preview pane
            Rectangle {
                x: page.inset
                y: 28
                width: 420
                height: 236
                radius: 12
                color: "#FF000000"
            }
            Column {
                x: page.inset + 420 + 24
                y: 28
                spacing: 6
                Rectangle { width: 240; height: 16; radius: 3; color: Theme.surfaceRaised }
                Rectangle { width: 420; height: 26; radius: 3; color: Theme.surfaceRaised }
                Rectangle { width: 160; height: 20; radius: 3; color: Theme.surface }
                Rectangle { width: 360; height: 4; radius: 2; color: Theme.accent }
                Rectangle { width: 600; height: 54; radius: 3; color: Theme.surface }
                Item { width: 1; height: 4 }
                Row {
                    spacing: 10
                    Repeater {
                        model: 3
                        Rectangle {
                            required property int index
                            width: index === 0 ? 150 : 130
                            height: 42
                            radius: 21
                            color: index === 0 ? Theme.accent : Theme.surfaceRaised
                            border.width: 1
                            border.color: "#14FFFFFF"
                        }
                    }
                }
            }

            // ---- the category column
            Item {
                x: page.inset
                y: page.lowerY
                width: 210
                height: page.lowerHeight
                Rectangle { width: parent.width; height: 42; radius: 21; color: Theme.surface; border.width: 1; border.color: "#14FFFFFF" }
                Rectangle { y: 50 + 8; width: 90; height: 12; radius: 2; color: Theme.surface }
                ListView {
                    y: 50 + 28 + 8
                    width: parent.width
                    height: Math.max(parent.height - y, 0)
                    clip: true
                    spacing: 2
                    model: page.region.categories || 0
                    delegate: Rectangle {
                        required property int index
                        width: 210
                        height: 40
                        radius: 10
                        color: index === 0 ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22) : "transparent"
                        Rectangle { x: 12; y: 14; width: 110; height: 12; radius: 2; color: Theme.surfaceRaised }
                        Rectangle { x: 170; y: 12; width: 28; height: 16; radius: 8; color: Theme.surface }
                    }
                }
            }

            // ---- the grid
            Item {
                id: grid
                x: page.inset + 210 + 20
                y: page.lowerY
                width: page.gridWidth
                height: page.lowerHeight

                Row {
                    spacing: 6
                    Repeater {
                        model: 3
                        Rectangle {
                            required property int index
                            width: index === 1 ? 62 : 86
                            height: 32
                            radius: 16
                            color: Theme.surfaceRaised
                            border.width: 1
                            border.color: "#14FFFFFF"
                        }
                    }
                }
                Item {
                    x: 258
                    width: grid.width - 258
                    height: 32
                    Repeater {
                        model: 9
                        Rectangle {
                            required property int index
                            x: index * 30 * page.minute
                            width: 1
                            height: 32
                            color: "#24FFFFFF"
                        }
                    }
                }

                ListView {
                    id: channelList
                    objectName: "channelList"
                    y: 40
                    width: grid.width
                    height: Math.max(grid.height - y, 0)
                    clip: true
                    spacing: 6
                    model: page.region.channels || 0
                    delegate: Item {
                        id: row
                        required property int index
                        required property var programmes
                        width: channelList.width
                        height: 60
                        Rectangle {
                            width: 250
                            height: 60
                            radius: 8
                            color: Theme.surface
                            border.width: 1
                            border.color: "#14FFFFFF"
                            Rectangle { x: 10; y: 24; width: 24; height: 12; radius: 2; color: Theme.surfaceRaised }
                            Rectangle { x: 50; y: 14; width: 44; height: 32; radius: 4; color: "#10FFFFFF" }
                            Rectangle { x: 104; y: 24; width: 120; height: 12; radius: 2; color: Theme.surfaceRaised }
                        }
                        Item {
                            x: 258
                            width: row.width - 258
                            height: 60
                            clip: true
                            Repeater {
                                model: row.programmes
                                Rectangle {
                                    required property var modelData
                                    x: modelData.offsetMinutes * page.minute
                                    width: Math.max(modelData.lengthMinutes * page.minute - 4, 6)
                                    height: 60
                                    radius: 8
                                    color: modelData.onAir ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
                                                           : modelData.finished ? Theme.surface : Theme.surfaceRaised
                                    border.width: 1
                                    border.color: "#14FFFFFF"
                                    Rectangle {
                                        visible: modelData.onAir
                                        y: 57
                                        width: parent.width * modelData.progress
                                        height: 3
                                        color: Theme.accent
                                    }
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    readonly property real offset: page.region.nowOffsetMinutes === undefined ? -1 : page.region.nowOffsetMinutes
                    visible: offset >= 0
                    x: 258 + offset * page.minute
                    y: channelList.y
                    width: 2
                    height: channelList.height
                    color: Theme.accent
                }
            }
        }
    }
}
