import QtQuick

// A dialog's footer buttons, given in the order they are drawn: side by side at the end of the
// line while they fit, and one under the other in a narrow window, the last (the dialog's answer)
// on top. A button box keeps them in one line, past the dialog's edge and cut.
Item {
    id: row

    default property list<Item> buttons
    property real spacing: 8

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
                             + spacing * Math.max(0, shownButtons.length - 1)) + 16
    implicitHeight: flow.implicitHeight + 4

    Flow {
        id: flow
        x: 8; y: 2
        width: parent.width - 16
        spacing: row.spacing
        // Laid out from the end of the line: the buttons go in last first.
        layoutDirection: Qt.RightToLeft
    }
    Component.onCompleted: {
        for (let i = buttons.length - 1; i >= 0; --i)
            buttons[i].parent = flow
    }
}
