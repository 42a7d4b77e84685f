import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// The one screen that plays a live channel, a movie or a series episode. Its properties are the
// "/player" route's: channel, episode, series, playbackType (0 live, 1 movie, 2 episode),
// guestMode and startPosition (whole seconds, or none).
FocusScope {
    id: root
    objectName: "unifiedPlayerScreen"
    property var channel
    property var episode
    property var series
    property int playbackType: 0
    property bool guestMode: false
    property var startPosition
    readonly property alias screenState: screenState

    focus: true

    UnifiedPlayerScreenState {
        id: screenState
        channel: root.channel
        episode: root.episode
        series: root.series
        playbackType: root.playbackType
        guestMode: root.guestMode
        startPosition: root.startPosition

        onPopRequested: {
            if (root.StackView.view)
                root.StackView.view.pop()
        }
        // The next or previous episode takes this screen's place.
        onReplaceRequested: (path, extra, properties) => {
            if (root.StackView.view)
                root.StackView.view.replace(root, Qt.resolvedUrl("UnifiedPlayerScreen.qml"), properties)
        }
    }

    Component.onCompleted: {
        const window = root.Window.window
        screenState.start(window ? window.width : Screen.width, window ? window.height : Screen.height)
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.videoBackground
    }

    Loader {
        id: player
        anchors.fill: parent
        focus: true
        active: screenState.isInitialized
        sourceComponent: DesktopVideoPlayer {
            objectName: "desktopVideoPlayer"
            url: screenState.videoUrl
            title: screenState.displayTitle
            autoplay: screenState.autoplay
            startPosition: screenState.engineStartPosition
            onBack: screenState.goBack()
            onCompleted: screenState.handleVideoCompleted()
            onPositionReport: (position, duration) => screenState.onPositionReport(position, duration)
            onDisposed: console.debug("🧹 Video player disposed")
        }
    }

    PulsatingPlayIcon {
        anchors.centerIn: parent
        visible: !screenState.isInitialized && screenState.errorMessage === ""
    }

    Column {
        objectName: "screenError"
        anchors.centerIn: parent
        spacing: 16
        visible: screenState.errorMessage !== ""
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: screenState.errorMessage
            color: AppTheme.onVideo
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u2190 " + Localization.tr("common.go_back", Localization.language)
            onClicked: screenState.goBack()
        }
    }

    Loader {
        anchors.centerIn: parent
        active: screenState.showNextEpisodeCountdown
        sourceComponent: NextEpisodeCountdown {
            seconds: screenState.countdownSeconds
            onPlayNext: screenState.playNextEpisode()
            onCancel: screenState.cancelNextEpisodeCountdown()
        }
    }

    Keys.onEscapePressed: screenState.goBack()
}
