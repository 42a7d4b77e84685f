import QtQuick
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// The raised button of the theme; `busy` swaps the label for a small progress circle and
// disables the button, as the account screens need while a request runs.
Basic.Button {
    id: button
    property bool busy: false

    enabled: !busy
    font: AppTheme.labelLarge
    leftPadding: 24; rightPadding: 24; topPadding: 14; bottomPadding: 14

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: AppTheme.onPrimary
        }
        Basic.BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 20; height: 20
        }
    }
    background: Rectangle {
        radius: AppTheme.buttonRadius
        color: button.enabled ? (button.down ? Qt.darker(AppTheme.primary, 1.2) : AppTheme.primary)
                              : Qt.darker(AppTheme.primary, 1.8)
        border.width: button.visualFocus ? 2 : 0
        border.color: AppTheme.onPrimary
    }
}
