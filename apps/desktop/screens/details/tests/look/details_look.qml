import QtQuick
import QtTest
import Nortavine

// Not a test: shows the root window with a title's details page in a few states, one after the
// other, so photograph-details can photograph them under a virtual display. Pictures are read
// from the folder this file is copied into (the script makes them).
TestCase {
    id: look
    name: "DetailsLook"
    when: windowShown
    width: 1
    height: 1

    Component { id: shellComponent; Shell {} }
    Component { id: listModel; ListModel { function want(i) {} } }

    function picture(name) { return String(Qt.resolvedUrl(name)) }
    function model(rows) {
        const m = createTemporaryObject(listModel, look)
        for (const row of rows) m.append(row)
        return m
    }
    function rows(n, make) { const out = []; for (let i = 0; i < n; ++i) out.push(make(i)); return out }

    function record(extra) {
        const names = ["Mara Ellison", "Theo Vance", "June Okafor", "Rafael Dominguez-Whitaker", "Ilse Brandt",
                       "Sam Lee", "Noor Haddad", "Piotr Kowalczyk", "Ada Quinn", "Bo Lindqvist"]
        const r = {
            title: "The Long Night", meta: "Movie  ·  2021  ·  2h 4m  ·  Metacritic 71", imdbRating: "7.8",
            genresText: "Drama, Thriller, Mystery",
            overview: "A night watchman at a closed museum finds a door that was not there the evening before. "
                      + "Behind it, the same corridor, the same exhibits, and a clock that runs one hour ahead. "
                      + "Each night the hour grows, and so does what waits at its end.",
            castText: names.slice(0, 8).join(", "), playLabel: "Resume from 12:34", libraryWord: "saved",
            backdrop: picture("backdrop.png"), backdropLoaded: true, logo: picture("logo.png"), logoLoaded: true,
            poster: "", posterLoaded: false, isSeries: false, selectedSeason: 0
        }
        r.cast = model(rows(10, i => ({ name: names[i], role: i === 3 ? "The Man in the Long Grey Coat" : "Role " + i,
                                       photo: i < 5 ? picture("photo" + i + ".png") : "", hasPhoto: i < 5 })))
        r.trailers = model(rows(2, i => ({ name: "Trailer " + i })))
        r.related = model(rows(10, i => ({ title: "Film " + i, subtitle: "Movie · 20" + (10 + i), image: picture("poster" + i + ".png"),
                                          hasImage: true, progress: i === 1 ? 0.4 : 0, badge: "", marker: "",
                                          nonTitle: false, hasMenu: true })))
        r.seasons = model([])
        r.episodes = model([])
        for (const key in extra) r[key] = extra[key]
        return r
    }

    function focusAt(group, index) {
        FocusState.zone = "details"
        FocusState.focusGroup = group
        FocusState.focusRow = 0
        FocusState.focusIndex = index
        FocusState.keyboardActive = true
    }

    function scene(name) {
        wait(600)
        console.log("SCENE " + name)
        wait(2500)
    }

    function test_look() {
        const shell = createTemporaryObject(shellComponent, null, { width: 1920, height: 1080, visible: true, view: "details",
                                                                     detailsData: record({}) })
        shell.x = 0
        shell.y = 0
        shell.requestActivate()
        tryVerify(() => shell.active, 5000)
        focusAt(0, 0)
        scene("movie-1920-play")
        focusAt(0, 3)
        scene("movie-1920-trailer")
        focusAt(3, 2)
        scene("movie-1920-related")
        shell.detailsData = record({ logo: "", logoLoaded: false, libraryWord: "signed-out", playLabel: "Play",
                                     cast: model([]), imdbRating: "" })
        focusAt(0, 1)
        scene("movie-1920-signed-out")
        shell.width = 860
        shell.height = 560
        shell.detailsData = record({})
        focusAt(0, 0)
        scene("movie-860-play")
        focusAt(0, 1)
        scene("movie-860-library")
        focusAt(3, 4)
        scene("movie-860-related")
        shell.detailsData = record({ logo: "", logoLoaded: false, title: "An Unusually Long Title for a Film About Nothing",
                                     backdrop: "", backdropLoaded: false })
        focusAt(0, 0)
        scene("movie-860-no-art")
        shell.detailsMessage = "Details for this title couldn't be found."
        scene("error-860")
        shell.width = 1920
        shell.height = 1080
        scene("error-1920")
        shell.detailsMessage = ""
        shell.detailsLoading = true
        scene("loading-1920")
    }
}
