import QtQuick
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// A button of the pairing screens: filled in the primary colour, outlined, or plain text. The
// ring in the primary colour (white on a filled one) shows where the keys are; Return, Enter
// and Select press it.
Basic.Button {
    id: button
    property string kind: "outlined"  // "filled", "outlined" or "text"
    property string glyph: ""

    font: AppTheme.labelLarge
    leftPadding: 22; rightPadding: 22; topPadding: 12; bottomPadding: 12
    focusPolicy: Qt.StrongFocus
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            button.clicked()
            event.accepted = true
        }
    }

    contentItem: Text {
        text: (button.glyph ? button.glyph + "  " : "") + button.text
        font: button.font
        color: button.kind === "filled" ? AppTheme.onPrimary
                                        : button.activeFocus ? AppTheme.primary : "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 44
        radius: AppTheme.buttonRadius
        color: button.kind === "filled" ? (button.down ? Qt.darker(AppTheme.primary, 1.2) : AppTheme.primary)
                                        : button.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
        border.width: button.activeFocus ? 2 : (button.kind === "outlined" ? 1 : 0)
        border.color: button.activeFocus ? (button.kind === "filled" ? "white" : AppTheme.primary)
                                         : Qt.rgba(0.62, 0.62, 0.62, 0.5)
    }
}
