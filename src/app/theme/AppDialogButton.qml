import QtQuick
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// A button of a dialog's footer: flat on the dialog's surface, with a ring where the keys are,
// and red text for an action that cannot be undone.
Basic.Button {
    id: button
    property bool destructive: false

    font: AppTheme.labelLarge
    leftPadding: 18; rightPadding: 18; topPadding: 10; bottomPadding: 10

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.destructive ? AppTheme.error : AppTheme.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: AppTheme.buttonRadius
        color: button.down || button.hovered ? AppTheme.inputFill : "transparent"
        border.width: button.activeFocus ? 2 : 0
        border.color: AppTheme.primary
    }
}
