import QtQuick
import Nortavine

// The small capitals above a card of the playback page ("BEST MATCH", "STREAM LANGUAGE",
// "LANGUAGES"): one line, 12 px bold, spaced, muted.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 12
    font.weight: Font.Bold
    font.letterSpacing: 1.2
    color: Theme.textMuted
    maximumLineCount: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
