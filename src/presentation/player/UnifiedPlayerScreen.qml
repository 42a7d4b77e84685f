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

        // A player the splash resumed after a restart is the stack's only page: there is nothing
        // to pop back to, so it leaves for the home instead.
        onPopRequested: {
            const view = root.StackView.view
            if (view && view.depth > 1)
                view.pop()
            else if (view)
                screenState.goHome()
        }
        // Asked once the page stands, so the dialog takes the keys from it.
        onResumeAsked: (position, total) => Qt.callLater(root.askResume, position, total)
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

    PlayerPanelsState {
        id: panels
        screen: screenState
    }

    // Settings menu requested by the controls.
    property bool showSettingsMenu: false
    onShowSettingsMenuChanged: console.info("⚙️ Player settings", showSettingsMenu ? "opened" : "closed")
    readonly property bool isLive: playbackType === 0
    readonly property var videoPlayer: player.item
    readonly property bool playing: videoPlayer !== null && videoPlayer.playerState.isInitialized
                                    && videoPlayer.playerState.errorMessage === ""
    // The menu belongs to the stream it was opened over: a stream that stops takes it along, so
    // Retry brings back the video and its controls, not a menu the viewer had left behind.
    onPlayingChanged: if (!playing) showSettingsMenu = false

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    // The video box: the whole screen in the full-screen layout; otherwise 16:9 across the width
    // above the panels (at most 60 % of a landscape window, so the panels stay in sight).
    Rectangle {
        id: videoBox
        objectName: "videoBox"
        width: parent.width
        height: screenState.isFullscreen ? parent.height
                                         : Math.min(parent.width * 0.5625,
                                                    parent.width > parent.height ? parent.height * 0.6 : parent.width * 0.5625)
        color: AppTheme.videoBackground

        Loader {
            id: player
            anchors.fill: parent
            focus: !root.playing
            active: screenState.isInitialized && !screenState.awaitingStart
            sourceComponent: DesktopVideoPlayer {
                objectName: "desktopVideoPlayer"
                url: screenState.videoUrl
                title: screenState.displayTitle
                autoplay: screenState.autoplay
                live: root.isLive
                startPosition: screenState.engineStartPosition
                showTopBar: !root.playing
                onBack: screenState.goBack()
                onCompleted: screenState.handleVideoCompleted()
                onPositionReport: (position, duration) => screenState.onPositionReport(position, duration)
                onDisposed: console.debug("🧹 Video player disposed")
            }
        }

        Loader {
            id: controls
            anchors.fill: parent
            active: root.playing
            focus: root.playing && !root.showSettingsMenu && !screenState.showNextEpisodeCountdown
            sourceComponent: PlayerControlsOverlay {
                controller: root.videoPlayer.engine
                isFullscreen: screenState.isFullscreen
                title: screenState.displayTitle
                isLiveContent: root.isLive
                hasPreviousEpisode: root.playbackType === 2 && panels.hasPreviousEpisode
                hasNextEpisode: root.playbackType === 2 && panels.nextEpisode.id !== undefined
                fallbackKey: (key) => root.videoPlayer.playerState.handleKey(key, false)
                onBack: screenState.goBack()
                onToggleFullscreen: screenState.toggleOrientation()
                onSettingsPressed: root.showSettingsMenu = true
                onPreviousEpisode: screenState.playPreviousEpisode()
                onNextEpisode: screenState.playNextEpisode()
                onReplay: root.videoPlayer.playerState.replay()
            }
        }

        PulsatingPlayIcon {
            anchors.centerIn: parent
            visible: (!screenState.isInitialized || screenState.awaitingStart) && screenState.errorMessage === ""
        }

        Column {
            objectName: "screenError"
            anchors.centerIn: parent
            spacing: 16
            visible: screenState.errorMessage !== ""
            onVisibleChanged: if (visible) screenBack.forceActiveFocus(Qt.TabFocusReason)
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\u26A0 " + screenState.errorMessage
                textFormat: Text.PlainText
                color: AppTheme.onVideo
            }
            AppButton {
                id: screenBack
                variant: "outline"
                anchors.horizontalCenter: parent.horizontalCenter
                text: (LayoutMirroring.enabled ? "\u2192 " : "\u2190 ") + Localization.tr("common.go_back", Localization.language)
                onClicked: screenState.goBack()
            }
        }

        Loader {
            id: settingsMenu
            anchors.fill: parent
            active: root.showSettingsMenu && root.playing
            focus: active
            sourceComponent: PlayerSettingsMenu {
                controller: root.videoPlayer.engine
                onClose: {
                    root.showSettingsMenu = false
                    controls.forceActiveFocus()
                }
            }
        }

        // The countdown takes the keys while it shows (Return on Cancel cancels it, never pauses
        // the video beneath) and gives them back to the controls. Its veil takes the pointer
        // too: a click on the dimmed controls would play the ended episode again under the count.
        Rectangle {
            anchors.fill: parent
            visible: screenState.showNextEpisodeCountdown
            color: "#D9000000"
            MouseArea {
                objectName: "countdownVeil"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.AllButtons
                onWheel: (wheel) => wheel.accepted = true
            }
            Loader {
                anchors.centerIn: parent
                active: screenState.showNextEpisodeCountdown
                focus: active
                sourceComponent: NextEpisodeCountdown {
                    objectName: "nextEpisodeCountdown"
                    seconds: screenState.countdownSeconds
                    onPlayNext: screenState.playNextEpisode()
                    onCancel: {
                        screenState.cancelNextEpisodeCountdown()
                        if (controls.item)
                            controls.item.focusPlayPause()
                    }
                }
            }
        }
    }

    // The panels beneath the video, outside the full-screen layout.
    Flickable {
        id: contentList
        objectName: "contentList"
        anchors { top: videoBox.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: !screenState.isFullscreen
        contentHeight: section.implicitHeight + 32
        clip: true
        PlayerContentSection {
            id: section
            x: 16; y: 16
            width: contentList.width - 32
            panels: panels
            playbackType: root.playbackType
            onShareRequested: {
                shareDialog.shareText = panels.shareText
                shareDialog.open()
            }
        }
    }

    // The focused tile or button of the panels scrolls into sight.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (!item || !contentList.visible || !section.activeFocus)
                return
            const y = item.mapToItem(section, 0, 0).y
            if (y < contentList.contentY || y + item.height > contentList.contentY + contentList.height)
                contentList.contentY = Math.max(0, Math.min(y - 16, contentList.contentHeight - contentList.height))
        }
    }

    ShareDialog {
        id: shareDialog
        parent: root
    }

    // A film opened without a start that was left between 5 % and 95 %: resume or start over.
    ResumePlaybackDialog {
        id: resumeDialog
        objectName: "playerResumeDialog"
        parent: root
        onAnswered: (resume) => screenState.answerResume(resume)
    }
    function askResume(position, total) {
        if (!resumeDialog.show(position, screenState.displayTitle, total))
            screenState.answerResume(true)
    }

    // The window's back key (Escape) takes this road too, as the back arrow does: the screen
    // stops its count to the next episode, keeps its place and then leaves.
    function goBack() { screenState.goBack() }
    Keys.onEscapePressed: goBack()
}
