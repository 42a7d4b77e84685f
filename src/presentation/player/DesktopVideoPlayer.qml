import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// Plays one stream: the picture on black, the keyboard (Space, arrows, M, F, Esc), a loading view
// and an error view with Go Back and Retry. The player screen lays its controls over it.
FocusScope {
    id: root
    property string url
    property string title
    property bool autoplay: true
    property int startPosition: 0   // whole seconds; 0: from the start
    readonly property alias playerState: playerState
    // The one engine, which the player screen's controls and settings drive.
    readonly property alias engine: video.engine
    readonly property color accent: AppTheme.primary

    signal back()
    signal completed()
    signal positionReport(real position, real duration)
    signal disposed()

    focus: true

    DesktopVideoPlayerState {
        id: playerState
        engine: video.engine
        url: root.url
        autoplay: root.autoplay
        startPosition: root.startPosition
        window: root.Window.window
        onBack: root.back()
        onCompleted: root.completed()
        onPositionReport: (position, duration) => root.positionReport(position, duration)
    }

    Component.onCompleted: {
        playerState.start()
        forceActiveFocus()
    }
    Component.onDestruction: root.disposed()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.videoBackground
    }

    Keys.onPressed: (event) => { event.accepted = playerState.handleKey(event.key, event.isAutoRepeat) }

    MpvVideoItem {
        id: video
        objectName: "videoSurface"
        anchors.fill: parent
        // Shown (black) while the stream opens: its render context comes up with its first
        // frame, and the engine holds the stream until then.
        visible: playerState.errorMessage === ""
    }

    // Loading
    Column {
        anchors.centerIn: parent
        spacing: 16
        visible: !playerState.isInitialized && playerState.errorMessage === ""
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Text {
            text: Localization.tr("player.loading", Localization.language)
            color: AppTheme.videoHint
        }
    }

    // The style marks a focused button by a shade alone, too faint over video: a ring shows
    // which of the two takes Return.
    component ErrorButton: Button {
        id: errorButton
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: AppTheme.onVideo
            visible: errorButton.activeFocus
        }
    }

    // Failed
    Column {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16
        visible: playerState.errorMessage !== ""
        // Retry holds focus while the error shows; hidden, it leaves focus to the player.
        onVisibleChanged: if (visible) retryButton.forceActiveFocus(Qt.TabFocusReason)
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u26A0"
            color: AppTheme.videoError
            font.pixelSize: 56
        }
        Text {
            objectName: "errorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: playerState.errorMessage
            textFormat: Text.PlainText
            color: AppTheme.onVideo
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            ErrorButton {
                id: goBackButton
                objectName: "goBackButton"
                KeyNavigation.right: retryButton
                text: (LayoutMirroring.enabled ? "\u2192 " : "\u2190 ") + Localization.tr("common.go_back", Localization.language)
                onClicked: root.back()
            }
            ErrorButton {
                id: retryButton
                objectName: "retryButton"
                KeyNavigation.left: goBackButton
                text: "\u21BB " + Localization.tr("common.retry", Localization.language)
                highlighted: true
                onClicked: playerState.retry()
            }
        }
    }
}
