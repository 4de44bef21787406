import QtQuick
import Nortavine

// The page shown while loading the page has failed: the message card with "Something went wrong",
// the host's error text, a hint and "Retry", which asks the host to show the route again. Retry
// takes the keyboard focus when the page shows (unless the focus is in the navigation) and
// whenever the focus position names it: the content's one position (0, 0, 0) while the page shows.
Item {
    id: page

    property Item host: null

    readonly property string errorText: host && host.pageMessage !== undefined && host.pageMessage !== null
                                        ? String(host.pageMessage) : ""
    readonly property alias card: card
    readonly property Item retryButton: card.button

    function retry() {
        if (host)
            host.retryRoute()
    }

    // The position the controller's focus gives the error page's Retry.
    readonly property bool focused: FocusState.zone === "content" && FocusState.focusGroup === 0
                                    && FocusState.focusRow === 0 && FocusState.focusIndex === 0

    function focusRetry() {
        if (!card.button)
            return
        card.button.focusTarget.forceActiveFocus()
        if (FocusState.keyboardActive) {
            const corner = card.button.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(corner.x, corner.y, card.button.width, card.button.height)
        }
    }

    Component.onCompleted: if (!(FocusState.keyboardActive && FocusState.zone === "nav")) focusRetry()
    onFocusedChanged: if (focused) focusRetry()

    Connections {
        target: FocusState
        function onZoneChanged() { if (FocusState.zone === "content") page.focusRetry() }
    }

    MessageCard {
        id: card
        width: page.width
        height: page.height
        icon: "info"
        title: "Something went wrong"
        message: page.errorText
        detail: "Check your connection, then try again."
        actionLabel: "Retry"
        onAction: page.retry()
    }
}
