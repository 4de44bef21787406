import QtQuick
import Nortavine

// The settings frame's page for the section "playback": what Play does, the largest file for the
// best match, English streams and anime dubs first, and the preferred audio and subtitle
// languages. Four sections 28 apart, each a card (the last three under a small heading); the page
// is as wide as the frame gives it (at most 900) and as tall as its sections.
//
// It reads frame.settingsState (`autoplay`, `bestMatchMb`, `englishStreamsFirst`,
// `animeDubFirst`, `audioLanguages`, `subtitleLanguages`) and writes nothing itself: a choice
// raises `frame.toggleAutoplay()` or `frame.settingsChanged(key, value)`, "Save languages"
// `frame.saveLanguagePreferences(audio, subtitles)`. A choice sends only when it is not the stored
// one and no send of its setting still waits for its answer (PlaybackChoiceGate). Its sixteen focus
// stops, in Tab order: the two Play choices, the six sizes, the four language choices, the two
// fields, "Save languages" and "QR code". Arrow keys are left to the frame and the window.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})
    readonly property var texts: PlaybackPageRules.texts
    readonly property real sectionWidth: Math.min(width, 900)

    function flag(name) { return !!(page.settingsState && page.settingsState[name]) }
    function textOf(name) {
        const record = page.settingsState
        if (!record) return ""
        const value = record[name]
        return value === undefined || value === null ? "" : String(value)
    }

    // The stored values as the choices send them.
    readonly property string autoplayValue: PlaybackPageRules.onOffValue(flag("autoplay"))
    readonly property string bestSize: textOf("bestMatchMb")
    readonly property string streamLanguage: PlaybackPageRules.streamLanguageValue(flag("englishStreamsFirst"))
    readonly property string animeDub: PlaybackPageRules.onOffValue(flag("animeDubFirst"))
    onAutoplayValueChanged: gate.storedChanged("autoplay", autoplayValue)
    onBestSizeChanged: gate.storedChanged("best-size", bestSize)
    onStreamLanguageChanged: gate.storedChanged("stream-language", streamLanguage)
    onAnimeDubChanged: gate.storedChanged("anime-dub", animeDub)

    // The Play-button choice goes out as the toggle, every other one as its key and value.
    function choose(key, stored, chosen) {
        if (!gate.choose(key, stored, chosen) || !page.frame) return
        if (key === "autoplay") page.frame.toggleAutoplay()
        else page.frame.settingsChanged(key, chosen)
    }

    readonly property alias gate: gate
    readonly property alias chooseEachTime: chooseEachTime
    readonly property alias playAutomatically: playAutomatically
    readonly property alias sizeRepeater: sizeRepeater
    readonly property alias englishFirst: englishFirst
    readonly property alias anyLanguage: anyLanguage
    readonly property alias dubsFirst: dubsFirst
    readonly property alias noPreference: noPreference
    readonly property alias languagesCard: languagesCard
    readonly property alias audioField: languagesCard.audioField
    readonly property alias subtitleField: languagesCard.subtitleField
    readonly property alias saveButton: languagesCard.saveButton
    readonly property alias qrButton: languagesCard.qrButton

    implicitHeight: column.implicitHeight

    // The keys go to the page's first control.
    function focusFirst() {
        chooseEachTime.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    PlaybackChoiceGate { id: gate }

    Column {
        id: column
        width: page.sectionWidth
        spacing: 28

        // ---- what Play does
        PlaybackCard {
            objectName: "playCard"
            width: column.width
            PlaybackChoiceBlock {
                objectName: "playBlock"
                width: column.width
                title: page.texts.playTitle
                explanation: page.texts.playExplanation
                ChoiceChip {
                    id: chooseEachTime
                    objectName: "chooseEachTime"
                    label: page.texts.chooseEachTime
                    selected: page.autoplayValue === "off"
                    onActivated: page.choose("autoplay", page.autoplayValue, "off")
                }
                ChoiceChip {
                    id: playAutomatically
                    objectName: "playAutomatically"
                    label: page.texts.playAutomatically
                    selected: page.autoplayValue === "on"
                    onActivated: page.choose("autoplay", page.autoplayValue, "on")
                }
            }
        }

        // ---- the best match's size
        Column {
            objectName: "bestMatchSection"
            width: column.width
            spacing: 10
            PlaybackHeading {
                width: column.width
                text: page.texts.bestMatchHeading
            }
            PlaybackCard {
                width: column.width
                PlaybackChoiceBlock {
                    objectName: "bestMatchBlock"
                    width: column.width
                    title: page.texts.bestMatchTitle
                    explanation: page.texts.bestMatchExplanation
                    Repeater {
                        id: sizeRepeater
                        model: PlaybackPageRules.bestSizeChoices
                        delegate: ChoiceChip {
                            required property string modelData
                            objectName: "bestSize" + modelData
                            label: PlaybackPageRules.bestSizeLabel(modelData)
                            selected: page.bestSize === modelData
                            onActivated: page.choose("best-size", page.bestSize, modelData)
                        }
                    }
                }
            }
        }

        // ---- stream language and anime dubs
        Column {
            objectName: "streamLanguageSection"
            width: column.width
            spacing: 10
            PlaybackHeading {
                width: column.width
                text: page.texts.streamLanguageHeading
            }
            PlaybackCard {
                width: column.width
                PlaybackChoiceBlock {
                    objectName: "streamLanguageBlock"
                    width: column.width
                    showDivider: true
                    title: page.texts.streamLanguageTitle
                    explanation: page.texts.streamLanguageExplanation
                    ChoiceChip {
                        id: englishFirst
                        objectName: "englishFirst"
                        label: page.texts.englishFirst
                        selected: page.streamLanguage === "en"
                        onActivated: page.choose("stream-language", page.streamLanguage, "en")
                    }
                    ChoiceChip {
                        id: anyLanguage
                        objectName: "anyLanguage"
                        label: page.texts.anyLanguage
                        selected: page.streamLanguage === "any"
                        onActivated: page.choose("stream-language", page.streamLanguage, "any")
                    }
                }
                PlaybackChoiceBlock {
                    objectName: "animeDubBlock"
                    width: column.width
                    title: page.texts.animeDubTitle
                    explanation: page.texts.animeDubExplanation
                    ChoiceChip {
                        id: dubsFirst
                        objectName: "dubsFirst"
                        label: page.texts.dubsFirst
                        selected: page.animeDub === "on"
                        onActivated: page.choose("anime-dub", page.animeDub, "on")
                    }
                    ChoiceChip {
                        id: noPreference
                        objectName: "noPreference"
                        label: page.texts.noPreference
                        selected: page.animeDub === "off"
                        onActivated: page.choose("anime-dub", page.animeDub, "off")
                    }
                }
            }
        }

        // ---- preferred languages
        Column {
            objectName: "languagesSection"
            width: column.width
            spacing: 10
            PlaybackHeading {
                width: column.width
                text: page.texts.languagesHeading
            }
            PlaybackLanguagesCard {
                id: languagesCard
                objectName: "languagesCard"
                width: column.width
                storedAudio: page.textOf("audioLanguages")
                storedSubtitles: page.textOf("subtitleLanguages")
                onSaved: (audio, subtitles) => { if (page.frame) page.frame.saveLanguagePreferences(audio, subtitles) }
            }
            Text {
                objectName: "languagesHint"
                width: column.width
                text: page.texts.languagesHint
                textFormat: Text.PlainText
                font.pixelSize: 13 // 12.5 rounded
                color: Theme.textMuted
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
