import QtQuick

// Keeps the control with the keys whole inside a scrolling page, with room for its focus ring:
// the view scrolls to it when the focus reaches it, when the content grows or shrinks around it
// (messages appear under a form's fields and push its button down) and when the view itself
// gets shorter (a smaller window).
Item {
    id: keeper
    // The view that scrolls, and the content inside it whose controls are kept in view.
    required property Flickable flickable
    required property Item content
    // Only while the page is the one on top.
    property bool active: true
    // Room kept between the control and the view's edge, for its ring.
    property real margin: 16
    // Going up, the item whose top comes along with the control when both fit (a card's title
    // above its first row), or null.
    property var leadOf: null

    function ensureVisible(item) {
        // A control inside a view that scrolls on its own (a long message's text) is as tall as
        // its text: what must be in sight is that view.
        let shown = item
        let inside = item
        while (inside && inside !== content) {
            if (inside instanceof Flickable)
                shown = inside
            inside = inside.parent
        }
        if (!inside)
            return
        const top = shown.mapToItem(flickable.contentItem, 0, 0).y
        const bottom = top + shown.height
        if (top - margin < flickable.contentY) {
            const lead = leadOf ? leadOf(item) : null
            const leadTop = lead ? lead.mapToItem(flickable.contentItem, 0, 0).y : top
            const from = bottom - leadTop + 2 * margin <= flickable.height ? Math.min(leadTop, top) : top
            flickable.contentY = Math.max(0, from - margin)
        } else if (bottom + margin > flickable.contentY + flickable.height) {
            flickable.contentY = Math.max(0, Math.min(flickable.contentHeight - flickable.height,
                                                      bottom + margin - flickable.height))
        }
    }
    function follow() {
        if (active && Window.activeFocusItem)
            ensureVisible(Window.activeFocusItem)
    }

    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() { keeper.follow() }
    }
    // After the layout has placed the content's items anew.
    Connections {
        target: keeper.content
        function onImplicitHeightChanged() { Qt.callLater(keeper.follow) }
    }
    Connections {
        target: keeper.flickable
        function onHeightChanged() { Qt.callLater(keeper.follow) }
    }
}
