import QtQuick
import Nortavine

// The guide's the time-step buttons Earlier, Now and Later beside the timeline with its time marks (placeholder).
Item {
    property Item page: null
}
