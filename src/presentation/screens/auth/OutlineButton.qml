import QtQuick
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// A quiet button beside the raised one: its label in white, an outline when `outlined`, and a
// white ring when the keys are on it.
Basic.Button {
    id: button
    property bool outlined: true
    font: AppTheme.labelLarge
    leftPadding: 20; rightPadding: 20; topPadding: 12; bottomPadding: 12
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Text {
        text: button.text
        font: button.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: AppTheme.buttonRadius
        color: button.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        border.width: button.visualFocus ? 3 : button.outlined ? 1 : 0
        border.color: button.visualFocus ? "white" : AppTheme.primary
    }
}
