import QtQuick
import Nortavine

// The search page: one column at the left of the page, the query field, the key area and the
// list of recent searches or suggestions. It shows the query the application hands it and
// reports edits, keys, submissions and chosen suggestions; the application owns the query.
Item {
    id: page
    objectName: "searchPage"

    // ---- inputs (the page host binds them from the page's first region)
    property string query: ""
    property int section: 0
    property real pageHeight: 0
    property real keyboardWidth: 260
    property var recentSearches: []
    property var suggestions: []

    signal queryEdited(string text)
    signal querySubmitted(string text)
    signal keyPressed(string key)
    signal suggestionChosen(string text)

    width: keyboardWidth
    height: pageHeight

    SearchKeyArea {
        width: page.width
        section: page.section
        onKeyPressed: (key) => page.keyPressed(key)
    }
}
