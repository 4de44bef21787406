import QtQuick
import Nortavine

// The page shown while loading the page has failed: the message card with "Something went wrong",
// the host's error text, a hint and "Retry", which asks the host to show the route again. Retry
// takes the keyboard focus when the page shows (unless the focus is in the navigation) and when
// the focus comes back to the page's content.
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

    function focusRetry() {
        if (card.button)
            card.button.focusTarget.forceActiveFocus()
    }

    Component.onCompleted: if (!(FocusState.keyboardActive && FocusState.zone === "nav")) focusRetry()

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
