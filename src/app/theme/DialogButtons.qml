import QtQuick

// A dialog's footer buttons, given in the order they are drawn: side by side at the end of the
// line while they fit, and one under the other in a narrow window, the last on top. (A button box
// keeps them in one line, past the dialog's edge, and cuts them.)
Item {
    id: row

    default property list<Item> buttons
    property real spacing: 8
    // Around the buttons, as a button box has them in a footer.
    property real padding: 8
    property real verticalPadding: 2

    readonly property var shownButtons: {
        const list = []
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].visible)
                list.push(buttons[i])
        }
        return list
    }
    // Rounded up: a row exactly as wide as the buttons may still wrap.
    implicitWidth: Math.ceil(shownButtons.reduce((sum, button) => sum + button.implicitWidth, 0)
                             + spacing * Math.max(0, shownButtons.length - 1)) + 2 * padding
    implicitHeight: flow.implicitHeight + 2 * verticalPadding

    Flow {
        id: flow
        x: row.padding; y: row.verticalPadding
        width: parent.width - 2 * row.padding
        spacing: row.spacing
        // Laid out from the end of the line: the buttons go in last first.
        layoutDirection: Qt.RightToLeft
    }
    // A closed dialog's buttons are hidden, and a flow places only shown items: place them as
    // the dialog opens, so its size and a click at once find them where they are drawn.
    onVisibleChanged: if (visible) flow.forceLayout()
    Component.onCompleted: {
        for (let i = buttons.length - 1; i >= 0; --i)
            buttons[i].parent = flow
    }
}
