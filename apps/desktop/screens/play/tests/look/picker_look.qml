import QtQuick
import QtTest
import Nortavine

// Not a test: shows the root window with the source picker in a few states, one after the other,
// and the file chooser of "Open file…" over it, so photograph-picker can photograph them under a
// virtual display. Each scene line names the window size it was shown at.
TestCase {
    id: look
    name: "PickerLook"
    when: windowShown
    width: 1
    height: 1

    Component { id: shellComponent; Shell {} }
    Component { id: listModel; ListModel { function want(i) {} } }

    // Sources as an add-on describes them: a name on one or two lines, a description of a few
    // lines (the file, then seeders, size and site), cut into the row's texts as the app does.
    readonly property var sources: [
        ["Torrentio\n4k DV | HDR", "The.Long.Night.2021.2160p.UHD.BluRay.REMUX.DV.HDR.HEVC.TrueHD.Atmos.7.1-FGT\n👤 412 💾 58.3 GB ⚙️ ThePirateBay",
         "4K", "58.3 GB", "Dolby Vision · HDR · Remux · Atmos · HEVC", "ThePirateBay", true],
        ["Torrentio\n4k HDR", "The Long Night (2021) 2160p WEB-DL DDP5.1 HDR10+ HEVC-FLUX\n👤 188 💾 16.4 GB ⚙️ 1337x",
         "4K", "16.4 GB", "HDR · HEVC", "1337x", false],
        ["Torrentio\n1080p", "The.Long.Night.2021.1080p.BluRay.x264.DTS-HD.MA.5.1-SWTYBLZ\n👤 904 💾 12.1 GB ⚙️ RARBG",
         "1080p", "12.1 GB", "", "RARBG", false],
        ["MediaFusion | ElfHosted\nRD ⚡️ 1080p", "📂 The Long Night 2021 1080p AMZN WEB-DL DDP5 1 H 264-NTb\n💾 6.2 GB ☁️ Real-Debrid\n🔗 Torrentio",
         "1080p", "6.2 GB", "Cached", "", false],
        ["Torrentio\n1080p", "The Long Night 2021 1080p WEBRip x265 10bit AAC5.1-RARBG\n👤 57 💾 2.4 GB ⚙️ TorrentGalaxy",
         "1080p", "2.4 GB", "HEVC", "TorrentGalaxy", false],
        ["Comet | TorBox\n720p", "The.Long.Night.2021.720p.BluRay.x264-DEPTH\n💾 4.4 GB 🔎 Zilean",
         "720p", "4.4 GB", "", "", false],
        ["Jellyfin · Living room server", "The Long Night\nMKV · 1080p · English, German subtitles",
         "1080p", "", "Local", "", false],
        ["Torrentio\n720p", "The Long Night 2021 720p WEB-DL x264 [MSubs] - Mkvking\n👤 23 💾 1.1 GB ⚙️ KickassTorrents",
         "720p", "1.1 GB", "", "KickassTorrents", false],
        ["Downloads", "The Long Night (2021).mkv\nSaved on this computer",
         "", "8.9 GB", "Downloaded", "", false],
        ["Torrentio\nSD", "The.Long.Night.2021.DVDRip.XviD-EVO\n👤 4 💾 700 MB ⚙️ EZTV",
         "SD", "700 MB", "", "EZTV", false],
        ["Orion\nCAM", "The Long Night 2021 HDCAM x264-Telesync (no subs)\n💾 1.4 GB ⚙️ Orionoid",
         "", "1.4 GB", "", "Orionoid", false],
        ["Torrentio\n4k", "The Long Night 2021 2160p AMZN WEB-DL DDP5.1 H.265-HONE (multi-audio: English, French, Spanish, Italian)\n👤 31 💾 21.7 GB ⚙️ ThePirateBay",
         "4K", "21.7 GB", "HEVC", "ThePirateBay", false],
    ]

    function rowsModel(n) {
        const m = listModel.createObject(look)
        for (let i = 0; i < n; ++i) {
            const s = sources[i % sources.length]
            const first = s[1].split("\n")[0].replace(/^📂\s*/, "")
            m.append({ name: s[0].replace(/\s+/g, " ").trim(), description: s[1],
                       summary: first.split(/⚙|💾|👤/)[0].trim(), gearText: s[5], resolution: s[2], size: s[3],
                       features: s[4], bestMatch: s[6] })
        }
        return m
    }

    function scene(shell, name) {
        wait(700)
        console.log("SCENE " + name + " " + shell.width + "x" + shell.height)
        wait(2500)
    }

    function showPicker(shell, props) {
        shell.sourcePickerOpen = false
        FocusState.keyboardActive = false
        shell.sourcePickerTitle = "Play The Long Night"
        shell.sourcesLoading = false
        shell.sourcePickerMessage = ""
        shell.sourcesCanDownload = true
        shell.sourceRows = rowsModel(0)
        for (const key in props) shell[key] = props[key]
        shell.sourcePickerOpen = true
        wait(50)
        return findChild(shell, "sourcePickerSlot").item
    }

    function keys(list) {
        FocusState.keyboardActive = true
        for (const key of list) { keyClick(key); wait(30) }
    }

    // The chooser in a household's films folder, the highlight come up from "Extras".
    function showChooser(shell, props) {
        const m = listModel.createObject(look)
        for (const name of ["Anime", "Extras", "Nature documentaries"]) m.append({ name: name, folder: true })
        for (const name of ["Arrival (2016).mkv", "Dune.Part.Two.2024.2160p.UHD.BluRay.REMUX.DV.HDR.HEVC.TrueHD.Atmos.7.1-FGT.mkv",
                            "Holiday 2019 - beach.MP4", "The Long Night (2021).mkv", "wedding.m2ts"])
            m.append({ name: name, folder: false })
        shell.fileChooserPath = "/home/me/Videos/Films"
        shell.fileChooserRows = m
        shell.fileChooserIndex = 1
        shell.fileChooserMessage = ""
        shell.fileChooserNote = ""
        shell.fileChooserLoading = false
        for (const key in props) shell[key] = props[key]
        shell.fileChooserOpen = true
        shell.fileChooserListed += 1
        wait(50)
    }

    function run(shell, tag) {
        showPicker(shell, { sourcesLoading: true, sourcesCanDownload: false })
        scene(shell, "loading-" + tag)
        showPicker(shell, { sourceRows: rowsModel(12) })
        keys([Qt.Key_Down, Qt.Key_Up])
        scene(shell, "rows-focus-first-" + tag)
        keys([Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Right])
        scene(shell, "rows-focus-download-" + tag)
        keys(Array(12).fill(Qt.Key_Down).concat([Qt.Key_Left]))
        scene(shell, "rows-focus-link-" + tag)
        showPicker(shell, { sourceRows: rowsModel(12), sourcesLoading: true, sourcesCanDownload: false,
                            sourcePickerMessage: "Some add-ons didn't answer in time. More sources may appear; you can also play a link or a file." })
        scene(shell, "notice-loading-" + tag)
        const picker = showPicker(shell, { sourcePickerMessage: "No add-on offers streams for this title right now. Paste a link or open a file below." })
        scene(shell, "empty-notice-" + tag)
        showPicker(shell, {})
        keys([Qt.Key_Down])
        scene(shell, "empty-focus-link-" + tag)
        const p = showPicker(shell, { sourceRows: rowsModel(12) })
        mouseClick(p.linkField)
        keyClick(Qt.Key_H); keyClick(Qt.Key_T); keyClick(Qt.Key_T); keyClick(Qt.Key_P); keyClick(Qt.Key_S)
        scene(shell, "link-typing-" + tag)
        showPicker(shell, { sourceRows: rowsModel(12) })
        showChooser(shell, {})
        keys([Qt.Key_Down, Qt.Key_Down])
        scene(shell, "chooser-" + tag)
        showChooser(shell, { fileChooserRows: listModel.createObject(look), fileChooserMessage: "This folder has no videos or folders." })
        scene(shell, "chooser-empty-" + tag)
        shell.fileChooserOpen = false
    }

    function test_look() {
        const shell = createTemporaryObject(shellComponent, null, { width: 1920, height: 1080, visible: true })
        shell.x = 0
        shell.y = 0
        shell.requestActivate()
        tryVerify(() => shell.active, 5000)
        run(shell, "1920")
        shell.width = 860
        shell.height = 560
        wait(300)
        run(shell, "860")
        shell.sourcePickerOpen = false
    }
}
