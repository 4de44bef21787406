import QtQuick
import Nortavine

// Whether a choice of the playback or subtitles page sends: only a choice other than the stored
// value, and only while no earlier send of the same setting waits for the settings to show its
// answer. A send waits until the stored value changes (to the value sent or to whatever the
// application settled on) or PlaybackPageRules.answerWaitMs pass (a write that failed changes
// nothing; the user may try again). So the current choice sends nothing and a double activation
// sends once: the Play-button choice is a toggle, and a second toggle would undo the first.
Item {
    id: gate

    visible: false
    // setting key → the stored value when its send left; a key is here while it waits.
    property var waits: ({})
    property int answerWaitMs: PlaybackPageRules.answerWaitMs

    function waiting(key) { return gate.waits[key] !== undefined }

    // True when the choice `chosen` of the setting `key`, which shows `stored`, is to be sent;
    // the setting then waits for its answer.
    function choose(key, stored, chosen) {
        const step = PlaybackPageRules.activation(String(stored), String(chosen), gate.waiting(key))
        if (!step.send) return false
        const next = Object.assign({}, gate.waits)
        next[key] = String(stored)
        gate.waits = next
        expiry.restart()
        return true
    }

    // The settings now show `now` for `key`.
    function storedChanged(key, now) {
        if (!gate.waiting(key) || !PlaybackPageRules.answered(gate.waits[key], String(now))) return
        const next = Object.assign({}, gate.waits)
        delete next[key]
        gate.waits = next
    }

    Timer {
        id: expiry
        interval: gate.answerWaitMs
        onTriggered: gate.waits = ({})
    }
}
