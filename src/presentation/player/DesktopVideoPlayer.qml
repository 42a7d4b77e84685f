import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// Plays one stream: the picture on black, the keyboard (Space, arrows, M, F, Esc), a loading view
// and an error view with Go Back and Retry, a top bar with back and the title (shown at first and
// while the pointer is over the view), and a moment's sign for pause and mute. The player screen
// lays its controls over it once the stream plays, and the top bar then gives way to theirs.
FocusScope {
    id: root
    property string url
    property string title
    property bool autoplay: true
    property bool live: false
    property int startPosition: 0   // whole seconds; 0: from the start
    // The top bar; off while the player screen's own controls are up.
    property bool showTopBar: true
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
        live: root.live
        startPosition: root.startPosition
        window: root.Window.window
        onBack: root.back()
        onCompleted: root.completed()
        onPositionReport: (position, duration) => root.positionReport(position, duration)
        onIndicated: (change) => {
            sign.glyph = ({ pause: "\u23F8", play: "\u25B6", mute: "\uD83D\uDD07", unmute: "\uD83D\uDD0A" })[change]
            sign.restart()
        }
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

    // The pointer over the view shows the top bar, leaving it hides it, a click flips it.
    MouseArea {
        anchors.fill: parent
        enabled: root.showTopBar
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onEntered: playerState.showControls = true
        onPositionChanged: playerState.showControls = true
        onExited: playerState.showControls = false
        onClicked: playerState.showControls = !playerState.showControls
    }

    // Pause, play and mute by key show here for a moment.
    Rectangle {
        id: sign
        objectName: "keySign"
        property string glyph
        function restart() {
            opacity = 1
            fade.restart()
        }
        anchors.centerIn: parent
        width: 96; height: 96; radius: 48
        color: AppTheme.videoScrim
        opacity: 0
        visible: opacity > 0
        Text {
            anchors.centerIn: parent
            text: sign.glyph
            color: AppTheme.onVideo
            font.pixelSize: 40
        }
        SequentialAnimation {
            id: fade
            PauseAnimation { duration: 600 }
            NumberAnimation { target: sign; property: "opacity"; to: 0; duration: 300 }
        }
    }

    // The top bar: back and the title over a shade, fading in and out; invisible, it still takes
    // clicks, so the way back never hides.
    Rectangle {
        id: topBar
        objectName: "engineTopBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        visible: root.showTopBar && playerState.errorMessage === ""
        opacity: playerState.showControls ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.videoScrim }
            GradientStop { position: 1; color: "transparent" }
        }
        Row {
            anchors { left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 8
            // The pointer's way back; it takes no focus, so the keys stay with the player.
            AppButton {
                id: topBack
                objectName: "engineBackButton"
                variant: "video"
                focusPolicy: Qt.NoFocus
                glyph: root.LayoutMirroring.enabled ? "\u2192" : "\u2190"
                glyphSize: 28
                tip: Localization.tr("player.back_tooltip", Localization.language)
                onHoveredChanged: if (hovered) playerState.showControls = true
                onClicked: root.back()
            }
            Text {
                objectName: "engineTitle"
                width: parent.width - topBack.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft  // beside back, also on the right in Arabic
                color: AppTheme.onVideo
                font.pixelSize: 18
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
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
            textFormat: Text.PlainText
            color: AppTheme.onVideo
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            AppButton {
                id: goBackButton
                objectName: "goBackButton"
                variant: "outline"
                KeyNavigation.right: retryButton
                text: (LayoutMirroring.enabled ? "\u2192 " : "\u2190 ") + Localization.tr("common.go_back", Localization.language)
                onClicked: root.back()
            }
            AppButton {
                id: retryButton
                objectName: "retryButton"
                variant: "filled"
                KeyNavigation.left: goBackButton
                text: "\u21BB " + Localization.tr("common.retry", Localization.language)
                onClicked: playerState.retry()
            }
        }
    }
}
