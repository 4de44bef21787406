import QtQuick
import Nortavine

// "LIVE" on an accent badge, 20 high, the text centred with 7 px to either side; shown ahead of
// the time line while the selected programme is on now.
Rectangle {
    id: badge
    objectName: "guideLiveBadge"

    width: caption.implicitWidth + 14
    height: 20
    radius: 4
    color: Theme.accent

    Text {
        id: caption
        objectName: "liveText"
        x: (badge.width - width) / 2
        y: (badge.height - height) / 2
        text: GuidePreviewRules.liveBadgeText
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.ExtraBold
        color: Theme.accentText
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
