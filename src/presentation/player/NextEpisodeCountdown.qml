import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// The card laid over the video when an episode has ended and another follows. It counts down
// from `seconds` and calls playNext when the count has run out; Cancel stops it first. Cancel
// holds the keys from the start: Return, Enter, Select and Space press it, once the card has
// been up for keyGuard ms. A press before that was aimed at the control beneath (the last of a
// run of skips past the end) and would cancel a count the viewer never saw.
Rectangle {
    id: root
    property int seconds: 10
    property int remainingSeconds: 0
    property int tickInterval: 1000
    property int keyGuard: 1000
    readonly property bool takesPresses: !guard.running
    signal playNext()
    signal cancel()

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48
    radius: 12
    color: AppTheme.videoOverlay

    Component.onCompleted: {
        remainingSeconds = seconds
        timer.start()
        if (keyGuard > 0)
            guard.start()
        cancelButton.forceActiveFocus(Qt.TabFocusReason)
    }

    Timer {
        id: guard
        interval: root.keyGuard
    }

    Timer {
        id: timer
        objectName: "countdownTimer"
        interval: root.tickInterval
        repeat: true
        onTriggered: {
            if (root.remainingSeconds < 1) {
                stop()
                root.playNext()
            } else {
                root.remainingSeconds -= 1
            }
        }
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Localization.tr("player.next_episode", Localization.language)
            color: AppTheme.onVideo
            font.pixelSize: 16
        }
        Text {
            objectName: "remaining"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.remainingSeconds
            textFormat: Text.PlainText
            color: AppTheme.onVideo
            font.pixelSize: 48
            font.bold: true
        }
        AppButton {
            id: cancelButton
            objectName: "cancelButton"
            variant: "tonal"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Localization.tr("common.cancel", Localization.language)
            keyFilter: (event) => {
                if (!guard.running)
                    return false
                const press = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                              || event.key === Qt.Key_Select || event.key === Qt.Key_Space
                if (press)
                    event.accepted = true  // taken and let go: nothing else acts on it
                return press
            }
            onClicked: {
                timer.stop()
                root.cancel()
            }
        }
    }
}
