import QtQuick

// Keeps the control with the keys inside a scrolling form: the view scrolls to it when the focus
// reaches it, and again when the form grows or shrinks around it (messages appear under the
// fields on submission and push the button down), so no focus ring sits beyond the view's edge.
Item {
    id: keeper
    // The view that scrolls, and the form inside it.
    required property Flickable flickable
    required property Item content
    // Only while the page is the one on top.
    property bool active: true

    function ensureVisible(item) {
        let inside = item
        while (inside && inside !== content)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(flickable.contentItem, 0, 0).y
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top - 16)
        else if (top + item.height > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(flickable.contentHeight - flickable.height,
                                          top + item.height - flickable.height + 16)
    }
    function follow() {
        if (active && Window.activeFocusItem)
            ensureVisible(Window.activeFocusItem)
    }

    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() { keeper.follow() }
    }
    // After the layout has placed the form's items anew.
    Connections {
        target: keeper.content
        function onImplicitHeightChanged() { Qt.callLater(keeper.follow) }
    }
}
