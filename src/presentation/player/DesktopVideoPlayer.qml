import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// Plays one stream: the picture on black with a control bar, a top bar with back and title that
// hides after three seconds and follows the pointer, the keyboard (Space, arrows, M, F, Esc), a
// loading view and an error view with Go Back and Retry.
FocusScope {
    id: root
    property string url
    property string title
    property bool autoplay: true
    property int startPosition: 0   // whole seconds; 0: from the start
    readonly property alias playerState: playerState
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

    function timeText(seconds) {
        const s = Math.max(0, Math.floor(seconds))
        const h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60, r = s % 60
        const pad = (n) => n < 10 ? "0" + n : "" + n
        return (h > 0 ? h + ":" + pad(m) : m) + ":" + pad(r)
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.videoBackground
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onEntered: playerState.showControls = true
        onExited: playerState.showControls = false
        onClicked: playerState.showControls = !playerState.showControls
    }

    Keys.onPressed: (event) => { event.accepted = playerState.handleKey(event.key, event.isAutoRepeat) }

    MpvVideoItem {
        id: video
        objectName: "videoSurface"
        anchors.fill: parent
        visible: playerState.isInitialized && playerState.errorMessage === ""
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
            color: AppTheme.onVideo
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            Button {
                id: goBackButton
                objectName: "goBackButton"
                KeyNavigation.right: retryButton
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                text: "\u2190 " + Localization.tr("common.go_back", Localization.language)
                onClicked: root.back()
            }
            Button {
                id: retryButton
                objectName: "retryButton"
                KeyNavigation.left: goBackButton
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                text: "\u21BB " + Localization.tr("common.retry", Localization.language)
                highlighted: true
                onClicked: playerState.retry()
            }
        }
    }

    // Top bar: back and title.
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        visible: playerState.isInitialized
        opacity: playerState.showControls ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.videoScrim }
            GradientStop { position: 1; color: "transparent" }
        }
        ToolButton {
            id: backButton
            focusPolicy: Qt.NoFocus
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: "\u2190"
            font.pixelSize: 28
            ToolTip.visible: hovered
            ToolTip.text: Localization.tr("player.back_tooltip", Localization.language)
            onClicked: root.back()
        }
        Text {
            anchors { left: backButton.right; right: parent.right; margins: 8; verticalCenter: parent.verticalCenter }
            text: root.title
            color: AppTheme.onVideo
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }

    // Control bar: play and pause, position, seek, volume, full screen. Its controls, like the
    // back button, never take focus, so a click leaves the keys with the player.
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56
        visible: playerState.isInitialized && playerState.errorMessage === ""
        opacity: playerState.showControls ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppTheme.videoScrim }
        }
        Row {
            anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
            spacing: 8
            ToolButton {
                anchors.verticalCenter: parent.verticalCenter
                onClicked: playerState.togglePause()
                focusPolicy: Qt.NoFocus
                contentItem: Item {
                    implicitWidth: 20
                    implicitHeight: 20
                    Text {
                        anchors.centerIn: parent
                        visible: playerState.isPaused
                        text: "\u25B6"
                        color: AppTheme.onVideo
                        font.pixelSize: 18
                    }
                    Row {
                        anchors.centerIn: parent
                        visible: !playerState.isPaused
                        spacing: 4
                        Repeater {
                            model: 2
                            Rectangle { width: 5; height: 16; color: AppTheme.onVideo }
                        }
                    }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.onVideo
                text: playerState.duration > 0
                      ? root.timeText(playerState.position) + " / " + root.timeText(playerState.duration)
                      : Localization.tr("common.live_badge", Localization.language)
            }
            Slider {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 360
                focusPolicy: Qt.NoFocus
                enabled: playerState.duration > 0
                from: 0
                to: Math.max(1, playerState.duration)
                value: pressed ? value : playerState.position
                onMoved: playerState.seekTo(value)
            }
            Slider {
                objectName: "volumeSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: 120
                focusPolicy: Qt.NoFocus
                from: 0
                to: 100
                value: playerState.volume
                onMoved: playerState.changeVolume(Math.round(value))
            }
            ToolButton {
                anchors.verticalCenter: parent.verticalCenter
                onClicked: playerState.toggleFullscreen()
                focusPolicy: Qt.NoFocus
                contentItem: Item {
                    implicitWidth: 20
                    implicitHeight: 20
                    Rectangle {
                        anchors.centerIn: parent
                        width: playerState.isFullscreen ? 12 : 18
                        height: playerState.isFullscreen ? 9 : 13
                        color: "transparent"
                        border.color: AppTheme.onVideo
                        border.width: 2
                    }
                }
            }
        }
    }
}
