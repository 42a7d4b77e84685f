import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// The player's on-screen controls over the video: a top bar (back, title, settings, full screen,
// cast where a sender exists, lock), the bottom controls (progress with times and seek bar for
// on-demand media, the live marker for live channels, skips, play/pause, episodes, volume), arrow
// navigation between them, hiding after a quiet period, a lock mode, and the volume and brightness
// drags along the left and right edges. Keys no control takes go to `fallbackKey`. Left and
// Right follow the controls as they are drawn, so in a right-to-left language they follow the
// reading order.
FocusScope {
    id: root
    objectName: "playerControlsOverlay"
    property alias controller: overlay.controller
    property bool isFullscreen: false
    property string title
    property bool isLiveContent: false
    property bool hasPreviousEpisode: false
    property bool hasNextEpisode: false
    property var fallbackKey: function(key) { return false }
    readonly property alias overlayState: overlay
    // The small video box above the panels in a phone-wide (or short) window holds the controls
    // only at their plain size, with tighter bars: at the TV's size the two bars ran into each
    // other and the buttons past the edges.
    readonly property bool compact: width < 640 || height < 320
    readonly property real tvScale: compact ? 1.0 : 1.5

    signal back()
    signal toggleFullscreen()
    signal settingsPressed()
    signal previousEpisode()
    signal nextEpisode()
    // The big button after the media played to its end: play it again.
    signal replay()

    PlayerControlsOverlayState {
        id: overlay
        isLiveContent: root.isLiveContent
        // Only while the keys are with the controls (not with the settings menu, say).
        onFocusPlayPauseRequested: if (root.activeFocus) playPause.forceActiveFocus(Qt.OtherFocusReason)
        onReplayRequested: root.replay()
    }

    // The keys go to play/pause (after a countdown or a menu had them).
    function focusPlayPause() { playPause.forceActiveFocus(Qt.OtherFocusReason) }

    // Every control asks this first: hidden, the controls come back on Select, Enter, the arrows
    // and the media keys, and that press does nothing else; locked, no key does anything.
    function wake(event) {
        overlay.keyPressed()
        if (overlay.isLocked || overlay.handleHiddenKey(event.key)) {
            event.accepted = true
            return true
        }
        return false
    }
    // Moves focus to the control the arrow points at as the controls are drawn; a null target
    // keeps focus where it is. Answers whether the key was an arrow.
    function moveBy(event, left, right, up, down) {
        const moves = { [Qt.Key_Left]: left, [Qt.Key_Right]: right, [Qt.Key_Up]: up, [Qt.Key_Down]: down }
        const key = AppTheme.readingKey(event.key)
        if (!(key in moves))
            return false
        const target = moves[key]
        if (root.present(target))
            target.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    // A control's keys before its button's own: waking, the arrows (kept from the page when
    // `keepsArrow`), and Space, which stays the engine's pause key rather than a press of the
    // focused control. Answers whether the key is dealt with.
    function controlKey(event, left, right, up, down, keepsArrow) {
        if (wake(event))
            return true
        if (moveBy(event, left, right, up, down)) {
            event.accepted = keepsArrow
            return true
        }
        if (event.key === Qt.Key_Space) {
            event.accepted = fallbackKey(event.key)
            return true
        }
        return false
    }
    // Whether a control is part of the controls now (hidden or not).
    function present(control) { return control !== null && control.present !== false }

    Component.onCompleted: {
        console.debug("🎛️ Player controls ready:", root.isLiveContent ? "live" : "on demand")
        overlay.start()
        playPause.forceActiveFocus(Qt.OtherFocusReason)
    }

    function tr(key) { return Localization.tr(key, Localization.language) }

    // What no control took (or the overlay itself had): waking, then the engine's own keys.
    Keys.onPressed: (event) => {
        if (!root.wake(event))
            event.accepted = root.fallbackKey(event.key)
    }
    // Locked, the back key is no key either: it must not reach the window's shortcut that leaves
    // the page. The unlock button is the way out, and takes the keys while the lock holds.
    Keys.onShortcutOverride: (event) => {
        event.accepted = overlay.isLocked && (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
    }
    readonly property bool locked: overlay.isLocked
    onLockedChanged: {
        const next = locked ? unlockButton : playPause
        if (root.activeFocus)
            next.forceActiveFocus(Qt.OtherFocusReason)
        else
            next.focus = true
    }

    // The video area: a click shows or hides the controls, the pointer brings them back.
    MouseArea {
        anchors.fill: parent
        enabled: !overlay.isLocked
        hoverEnabled: true
        onPositionChanged: overlay.pointerMoved()
        onClicked: overlay.toggleControls()
    }

    // A control of the bars: the theme's button over video, moving to its neighbours by the
    // arrows as the bars draw them.
    component ControlButton: AppButton {
        id: button
        property Item moveLeft: null
        property Item moveRight: null
        property Item moveUp: null
        property Item moveDown: null
        property string controlName
        property bool navigable: true
        // Part of the controls for this media (the skips are not for live, the episode buttons
        // only where there is such an episode).
        property bool present: true
        visible: present
        signal activated()
        variant: "video"
        glyphSize: 18 * root.tvScale
        implicitWidth: glyphSize + 16 * root.tvScale
        implicitHeight: implicitWidth
        focusPolicy: navigable ? Qt.TabFocus : Qt.NoFocus
        onClicked: activated()
        onActiveFocusChanged: if (activeFocus && controlName !== "") overlay.onFocusChanged(controlName)
        keyFilter: (event) => root.controlKey(event, moveLeft, moveRight, moveUp, moveDown, navigable)
    }

    // Top bar
    Rectangle {
        id: topBar
        objectName: "overlayTopBar"
        z: 1  // over the drag zones: the bars' own controls win
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: root.compact ? 44 : 56 * root.tvScale
        visible: overlay.showControls && !overlay.isLocked
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.videoScrim }
            GradientStop { position: 1; color: "transparent" }
        }
        Row {
            id: topStart
            anchors { left: parent.left; leftMargin: 8 * root.tvScale; verticalCenter: parent.verticalCenter }
            spacing: 8 * root.tvScale
            ControlButton {
                id: backButton
                objectName: "backButton"
                controlName: "back"
                glyph: root.LayoutMirroring.enabled ? "\u2192" : "\u2190"
                tip: Localization.tr("player.back_tooltip", Localization.language)
                moveRight: settingsButton; moveDown: playPause
                moveLeft: backButton; moveUp: backButton
                onActivated: root.back()
            }
        }
        // The title takes the room between the back button and the buttons at the other end.
        Text {
            objectName: "overlayTitle"
            anchors {
                left: topStart.right; right: topEnd.left; verticalCenter: parent.verticalCenter
                leftMargin: 8 * root.tvScale; rightMargin: 8 * root.tvScale
            }
            text: root.title
            textFormat: Text.PlainText
            // Beside the back button, which is on the right in Arabic, whatever the title's script.
            horizontalAlignment: Text.AlignLeft
            color: AppTheme.onVideo
            font.pixelSize: 16 * root.tvScale
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Row {
            id: topEnd
            anchors { right: parent.right; rightMargin: 8 * root.tvScale; verticalCenter: parent.verticalCenter }
            spacing: 8 * root.tvScale
            ControlButton {
                id: settingsButton
                objectName: "settingsButton"
                controlName: "settings"
                glyph: "\u2699"
                tip: Localization.tr("player.settings", Localization.language)
                moveLeft: backButton; moveRight: fullscreenButton; moveDown: playPause; moveUp: settingsButton
                onActivated: root.settingsPressed()
            }
            ControlButton {
                id: fullscreenButton
                objectName: "fullscreenButton"
                controlName: "fullscreen"
                glyph: root.isFullscreen ? "\u2199" : "\u2197"
                tip: root.tr(root.isFullscreen ? "player.exit_fullscreen" : "player.fullscreen")
                moveLeft: settingsButton; moveRight: fullscreenButton; moveDown: playPause; moveUp: fullscreenButton
                onActivated: root.toggleFullscreen()
            }
            ControlButton {
                objectName: "castButton"
                visible: overlay.castAvailable
                navigable: false
                activeFocusOnTab: false
                glyph: "\uD83D\uDCE1"
                tip: root.tr(overlay.isCasting ? "player.casting" : "player.cast")
            }
            ControlButton {
                objectName: "lockButton"
                navigable: false
                activeFocusOnTab: false
                glyphSize: 14 * root.tvScale
                glyph: "\uD83D\uDD12"
                tip: Localization.tr("player.lock", Localization.language)
                onActivated: overlay.toggleLock()
            }
        }
    }

    // Bottom controls
    Rectangle {
        id: bottomBar
        objectName: "overlayBottomBar"
        z: 1
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: column.implicitHeight + 2 * column.anchors.margins
        visible: overlay.showControls && !overlay.isLocked
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppTheme.videoScrim }
        }
        Column {
            id: column
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: root.compact ? 8 : 12 }
            spacing: root.compact ? 4 : 8

            // Live: the marker, no times and no seek bar. On the overlay's dark backing, at the
            // edge where reading starts.
            Rectangle {
                objectName: "liveMarker"
                visible: root.isLiveContent
                anchors.left: parent.left
                width: liveRow.implicitWidth + 16
                height: liveRow.implicitHeight + 8
                radius: height / 2
                color: AppTheme.videoOverlay
                Row {
                    id: liveRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle { width: 10; height: 10; radius: 5; color: AppTheme.videoError; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: Localization.tr("common.live_badge", Localization.language)
                        color: AppTheme.videoError
                        font.pixelSize: 12 * root.tvScale
                        font.bold: true
                    }
                }
            }
            Item {
                objectName: "progressBar"
                visible: !root.isLiveContent
                width: parent.width
                height: times.height + seekBar.height
                // The position where the reading starts, what remains at the other end.
                Text {
                    id: times
                    objectName: "positionLabel"
                    anchors.left: parent.left
                    text: overlay.positionText
                    textFormat: Text.PlainText
                    color: AppTheme.onVideo
                    font.pixelSize: 12 * root.tvScale
                }
                Text {
                    objectName: "remainingLabel"
                    anchors.right: parent.right
                    text: overlay.remainingText
                    textFormat: Text.PlainText
                    color: AppTheme.onVideo
                    opacity: 0.8
                    font.pixelSize: 12 * root.tvScale
                }
                Slider {
                    id: seekBar
                    objectName: "seekBar"
                    anchors { top: times.bottom; left: parent.left; right: parent.right }
                    // Tall enough for the focused handle, which would cover the times above.
                    implicitHeight: root.compact ? 28 : 32
                    from: 0; to: 1
                    value: pressed ? value : overlay.progress
                    focusPolicy: Qt.StrongFocus
                    onMoved: overlay.seekToFraction(value)
                    onActiveFocusChanged: if (activeFocus) overlay.onFocusChanged("seek_bar")
                    // The theme's ring, with some room at the bar's ends; none above it, where
                    // the times are.
                    FocusRing {
                        objectName: "seekBarFocusFrame"
                        anchors { leftMargin: -6; rightMargin: -6 }
                        radius: 6
                        shown: seekBar.activeFocus
                    }
                    background: Rectangle {
                        x: seekBar.leftPadding
                        y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                        width: seekBar.availableWidth
                        height: seekBar.activeFocus ? 5 : 4
                        radius: 2
                        color: AppTheme.videoOverlay
                        Rectangle {
                            objectName: "seekBarFill"
                            width: seekBar.position * parent.width
                            x: seekBar.mirrored ? parent.width - width : 0
                            height: parent.height
                            radius: 2
                            color: AppTheme.primary
                        }
                    }
                    handle: Rectangle {
                        x: seekBar.leftPadding + seekBar.visualPosition * (seekBar.availableWidth - width)
                        y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                        width: (seekBar.activeFocus ? 14 : 12) * 2
                        height: width
                        radius: width / 2
                        color: AppTheme.primary
                    }
                    Keys.onPressed: (event) => {
                        if (root.wake(event))
                            return
                        // The bar fills from the side the reading starts at.
                        switch (AppTheme.readingKey(event.key)) {
                        case Qt.Key_Left: overlay.seekBackward(10); break
                        case Qt.Key_Right: overlay.seekForward(10); break
                        case Qt.Key_Up: backButton.forceActiveFocus(Qt.TabFocusReason); break
                        case Qt.Key_Down: playPause.forceActiveFocus(Qt.TabFocusReason); break
                        default: return
                        }
                        event.accepted = true
                    }
                }
            }

            Item {
                width: parent.width
                height: buttons.height
                Row {
                    id: buttons
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: root.compact ? 8 : 12 * root.tvScale
                    // With one episode button alone, an empty slot the size of that button on the
                    // other side keeps play/pause at the centre.
                    Item {
                        objectName: "previousEpisodeSlot"
                        visible: !previousEpisodeButton.present && nextEpisodeButton.present
                        width: nextEpisodeButton.width
                        height: 1
                    }
                    ControlButton {
                        id: previousEpisodeButton
                        objectName: "previousEpisodeButton"
                        controlName: "previous_episode"
                        present: root.hasPreviousEpisode
                        glyph: "\u23EE"
                        moveLeft: previousEpisodeButton
                        moveRight: root.isLiveContent ? playPause : rewind30
                        moveUp: root.isLiveContent ? backButton : seekBar
                        moveDown: playPause
                        tip: Localization.tr("player.previous_episode", Localization.language)
                        onActivated: root.previousEpisode()
                    }
                    ControlButton {
                        id: rewind30
                        objectName: "rewind30Button"
                        controlName: "rewind_30"
                        present: !root.isLiveContent
                        glyph: "-30"
                        shaded: true
                        glyphSize: 14 * root.tvScale
                        tip: "-30s"
                        moveLeft: previousEpisodeButton.present ? previousEpisodeButton : rewind30
                        moveRight: rewind10; moveUp: seekBar; moveDown: playPause
                        onActivated: overlay.seekBackward(30)
                    }
                    ControlButton {
                        id: rewind10
                        objectName: "rewind10Button"
                        controlName: "rewind_10"
                        present: !root.isLiveContent
                        glyph: "-10"
                        shaded: true
                        glyphSize: 14 * root.tvScale
                        tip: "-10s"
                        moveLeft: rewind30; moveRight: playPause; moveUp: seekBar; moveDown: playPause
                        onActivated: overlay.seekBackward(10)
                    }
                    AppButton {
                        id: playPause
                        objectName: "playPauseButton"
                        round: true
                        grows: true
                        implicitWidth: root.compact ? 56 : 34 * 2 * root.tvScale
                        implicitHeight: implicitWidth
                        focusPolicy: Qt.TabFocus
                        onActiveFocusChanged: if (activeFocus) overlay.onFocusChanged("play_pause")
                        onClicked: overlay.playPause()
                        contentItem: Item {
                            Text {
                                anchors.centerIn: parent
                                visible: !overlay.isPlaying
                                text: "\u25B6"
                                color: AppTheme.onVideo
                                font.pixelSize: 19 * root.tvScale
                            }
                            Row {
                                anchors.centerIn: parent
                                visible: overlay.isPlaying
                                spacing: 5
                                Repeater {
                                    model: 2
                                    Rectangle { width: 6; height: 19 * root.tvScale; color: AppTheme.onVideo }
                                }
                            }
                        }
                        keyFilter: (event) => {
                            const live = root.isLiveContent
                            // Live: the episode buttons are the neighbours, when there are any.
                            const left = live ? previousEpisodeButton : rewind10
                            const right = live ? nextEpisodeButton : forward10
                            const key = AppTheme.readingKey(event.key)
                            const keeps = (key !== Qt.Key_Left || root.present(left)) && (key !== Qt.Key_Right || root.present(right))
                            return root.controlKey(event, left, right, live ? backButton : seekBar, backButton, keeps)
                        }
                    }
                    ControlButton {
                        id: forward10
                        objectName: "forward10Button"
                        controlName: "forward_10"
                        present: !root.isLiveContent
                        glyph: "+10"
                        shaded: true
                        glyphSize: 14 * root.tvScale
                        tip: "+10s"
                        moveLeft: playPause; moveRight: forward30; moveUp: seekBar; moveDown: playPause
                        onActivated: overlay.seekForward(10)
                    }
                    ControlButton {
                        id: forward30
                        objectName: "forward30Button"
                        controlName: "forward_30"
                        present: !root.isLiveContent
                        glyph: "+30"
                        shaded: true
                        glyphSize: 14 * root.tvScale
                        tip: "+30s"
                        moveLeft: forward10
                        moveRight: nextEpisodeButton.present ? nextEpisodeButton : forward30
                        moveUp: seekBar; moveDown: playPause
                        onActivated: overlay.seekForward(30)
                    }
                    ControlButton {
                        id: nextEpisodeButton
                        objectName: "nextEpisodeButton"
                        controlName: "next_episode"
                        present: root.hasNextEpisode
                        glyph: "\u23ED"
                        moveLeft: root.isLiveContent ? playPause : forward30
                        moveRight: nextEpisodeButton
                        moveUp: root.isLiveContent ? backButton : seekBar
                        moveDown: playPause
                        tip: Localization.tr("player.next_episode_button", Localization.language)
                        onActivated: root.nextEpisode()
                    }
                    Item {
                        objectName: "nextEpisodeSlot"
                        visible: previousEpisodeButton.present && !nextEpisodeButton.present
                        width: previousEpisodeButton.width
                        height: 1
                    }
                }
                // The real volume from the start; never takes focus. It stands beside the
                // centred buttons where there is room for it; a phone-wide row has none (the
                // mute key and the drag along the left edge still reach the volume there).
                Slider {
                    objectName: "volumeSlider"
                    readonly property real room: (parent.width - buttons.width) / 2 - 8
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: Math.min(120, room)
                    visible: room >= 64
                    focusPolicy: Qt.NoFocus
                    from: 0; to: 100
                    value: overlay.volume * 100
                    onMoved: overlay.setVolume(value / 100)
                }
            }
        }
    }

    // Lock mode: only the unlock button. It holds the keys while locked: Return, Enter and
    // Select press it; every other key (Space, the arrows, back) does nothing.
    ControlButton {
        id: unlockButton
        objectName: "unlockButton"
        visible: overlay.isLocked
        navigable: false
        anchors { top: parent.top; right: parent.right; margins: 16 }
        glyph: "\uD83D\uDD13"
        shaded: true
        keyFilter: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)
                return false
            event.accepted = true
            return true
        }
        onActivated: overlay.toggleLock()
    }

    // Volume (left edge) and brightness (right edge) drags, clear of the bars.
    Repeater {
        model: overlay.isLocked ? [] : [true, false]
        MouseArea {
            required property bool modelData
            readonly property real windowWidth: root.Window.window ? root.Window.window.width : root.width
            readonly property real windowHeight: root.Window.window ? root.Window.window.height : root.height
            objectName: modelData ? "volumeZone" : "brightnessZone"
            width: windowWidth / 10
            x: modelData ? 0 : root.width - width
            y: windowHeight * 0.12
            height: Math.max(0, root.height - 2 * windowHeight * 0.12)
            preventStealing: true
            property real startX: 0
            property bool dragging: false
            onPressed: (mouse) => { startX = mouse.x; dragging = false }
            onPositionChanged: (mouse) => {
                const y = mapToGlobal(mouse.x, mouse.y).y
                if (!dragging) {
                    // Only vertical drags count.
                    if (Math.abs(mouse.x - startX) > 12) return
                    dragging = true
                    overlay.dragStart(y, modelData)
                }
                overlay.dragUpdate(y)
            }
            onReleased: { overlay.dragEnd(); dragging = false }
            onClicked: overlay.toggleControls()
        }
    }

    component LevelIndicator: Rectangle {
        property real level
        property string glyph
        property color fill
        width: 40; height: 160; radius: 20
        color: fill
        anchors.verticalCenter: parent.verticalCenter
        Text { textFormat: Text.PlainText; anchors { top: parent.top; topMargin: 8; horizontalCenter: parent.horizontalCenter } text: parent.glyph; font.pixelSize: 16 }
        Rectangle {
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 32 }
            width: 6; height: 96; radius: 3; color: AppTheme.videoOverlay
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; radius: 3; height: parent.height * parent.parent.level; color: AppTheme.onVideo }
        }
        Text {
            anchors { bottom: parent.bottom; bottomMargin: 8; horizontalCenter: parent.horizontalCenter }
            text: Math.round(parent.level * 100) + "%"
            textFormat: Text.PlainText
            color: AppTheme.onVideo
            font.pixelSize: 10
        }
    }
    LevelIndicator {
        objectName: "volumeIndicator"
        visible: overlay.showVolumeIndicator && !overlay.isLocked
        x: 30
        level: overlay.volume
        fill: AppTheme.primary
        glyph: ({ off: "\uD83D\uDD07", mute: "\uD83D\uDD08", down: "\uD83D\uDD09", up: "\uD83D\uDD0A" })[overlay.volumeIcon(overlay.volume)]
    }
    LevelIndicator {
        objectName: "brightnessIndicator"
        visible: overlay.showBrightnessIndicator && !overlay.isLocked
        x: root.width - width - 30
        level: overlay.brightness
        fill: "#FF9800"
        glyph: ({ low: "\uD83D\uDD05", medium: "\u2600", high: "\uD83D\uDD06" })[overlay.brightnessIcon(overlay.brightness)]
    }
}
