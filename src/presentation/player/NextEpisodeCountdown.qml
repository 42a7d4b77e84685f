import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// The card laid over the video when an episode has ended and another follows. It counts down
// from `seconds` and calls playNext when the count has run out; Cancel stops it first. Cancel
// holds the keys from the start: Return, Enter, Select and Space press it.
Rectangle {
    id: root
    property int seconds: 10
    property int remainingSeconds: 0
    property int tickInterval: 1000
    signal playNext()
    signal cancel()

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48
    radius: 12
    color: AppTheme.videoOverlay

    Component.onCompleted: {
        remainingSeconds = seconds
        timer.start()
        cancelButton.forceActiveFocus(Qt.TabFocusReason)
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
            onClicked: {
                timer.stop()
                root.cancel()
            }
        }
    }
}
