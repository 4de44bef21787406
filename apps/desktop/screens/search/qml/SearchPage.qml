import QtQuick
import Nortavine

// The search page: one column at the left of the page, the query field, the key area and the
// list of recent searches or suggestions. It shows the query the application hands it and
// reports edits, keys, submissions and chosen suggestions; the application owns the query. Keys
// typed on a keyboard while the keys are in the column type into the field.
//
// Focus positions (zone "content", group `section`): the field is row -1, the key area rows 0 to
// 6, the list's rows 7 and up. When the list loses the row the position names (it shrank, or
// turned from recent searches into suggestions), the position moves to its last row, else to
// the keyboard's last row, so it never names nothing.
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

    // ---- derived
    readonly property var recentTexts: textsOf(recentSearches)
    readonly property var suggestionTexts: textsOf(suggestions)
    // Recent searches while the query is exactly empty (one blank is a query), else suggestions.
    readonly property var suggestionRows: SearchRules.listsRecent(query) ? recentTexts : suggestionTexts

    readonly property alias field: field
    readonly property alias keyArea: keyArea
    readonly property alias editing: field.editing
    readonly property alias entryRequest: field.entryRequest
    readonly property var list: listSlot.item

    width: keyboardWidth
    height: pageHeight

    // The texts of a list as the region holds it: an array of texts (a string list), or a model
    // whose rows carry their text (`text`, `label` or `modelData`). Anything else lists nothing.
    function textsOf(value) {
        if (!value) return []
        const textOf = (entry) => {
            if (entry === null || entry === undefined) return ""
            if (typeof entry !== "object") return String(entry)
            for (const name of ["text", "label", "modelData", "display"])
                if (entry[name] !== undefined && entry[name] !== null) return String(entry[name])
            return ""
        }
        const texts = []
        if (value.length !== undefined && typeof value !== "string") {
            for (let i = 0; i < value.length; ++i) texts.push(textOf(value[i]))
        } else if (value.count !== undefined && value.get !== undefined) {
            for (let i = 0; i < value.count; ++i) texts.push(textOf(value.get(i)))
        }
        return texts
    }

    // The accessible actions of the field: a new value (reported as an edit), and a selection.
    function setQueryText(text) { field.setText(text) }
    function selectQueryRange(start, end) { field.selectRange(start, end) }

    // A key of a physical keyboard that the field, a key or a list row let through: printable
    // text types into the query wherever the keys are in the column ("h" is a letter here),
    // Backspace deletes the query's last character. Either way the keys go to the field's text
    // input, as a click there would take them: keyboard mode ends (so that no element the focus
    // position names takes the keys back while the page reloads) and the position moves to the
    // field, which the next arrow key starts from.
    function typeFromKeyboard(typed, text) {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusIndex = 0
        FocusState.focusRow = SearchRules.fieldRow
        FocusState.focusGroup = page.section
        if (typed === "delete")
            page.keyPressed("delete")
        field.typeIn(typed === "type" ? text : "")
    }
    Keys.onPressed: (event) => {
        const typed = SearchRules.typedKey(event.key, event.text, event.modifiers)
        if (typed === "") {
            event.accepted = false
            return
        }
        event.accepted = true
        page.typeFromKeyboard(typed, event.text)
    }

    // The position named a row the list no longer has: on to the one that takes its place.
    function recoverFocus() {
        const target = SearchRules.focusAfterRows(FocusState.zone, FocusState.focusGroup, FocusState.focusRow,
                                                  FocusState.focusIndex, page.section, page.suggestionRows.length)
        if (target === undefined || target === null)
            return false
        // Column and row first: the group stays the column's, so no position on the way names
        // an element elsewhere.
        FocusState.focusIndex = target.index
        FocusState.focusRow = target.row
        FocusState.focusGroup = target.group
        return true
    }
    onSuggestionRowsChanged: recoverFocus()

    Column {
        id: column
        width: page.keyboardWidth
        spacing: SearchRules.columnSpacing

        SearchField {
            id: field
            width: page.keyboardWidth
            query: page.query
            section: page.section
            onEdited: (text) => page.queryEdited(text)
            onSubmitted: (text) => page.querySubmitted(text)
        }

        SearchKeyArea {
            id: keyArea
            width: page.keyboardWidth
            section: page.section
            onKeyPressed: (key) => page.keyPressed(key)
        }

        Loader {
            id: listSlot
            objectName: "suggestionSlot"
            active: page.suggestionRows.length > 0
            visible: active
            width: page.keyboardWidth
            sourceComponent: SearchSuggestionList {
                width: page.keyboardWidth
                query: page.query
                section: page.section
                rows: page.suggestionRows
                room: page.pageHeight - listSlot.y
                onChosen: (text) => page.suggestionChosen(text)
            }
        }
    }
}
