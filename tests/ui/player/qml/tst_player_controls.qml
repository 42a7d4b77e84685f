import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Testing.Player

// The controls over a film, an episode and a live channel, worked with the keys as a remote does,
// over an engine the tests drive; mirrored as the window mirrors them in Arabic.
Item {
    id: root
    width: 1280
    height: 720
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    Component { id: engineComponent; TestEngine { } }
    Component { id: boxComponent; Item { } }
    Component {
        id: overlayComponent
        PlayerControlsOverlay {
            anchors.fill: parent
            title: "Show S01E02"
            property var fallbackKeys: []
            fallbackKey: (key) => { fallbackKeys.push(key); return true }
        }
    }
    // The controls as the player screen wires them: the keys they leave go to the engine view's
    // own handling (M mutes, Down lowers the volume).
    Component {
        id: wiredOverlayComponent
        PlayerControlsOverlay {
            id: wired
            anchors.fill: parent
            title: "Film"
            DesktopVideoPlayerState { id: engineKeys; engine: wired.controller }
            fallbackKey: (key) => engineKeys.handleKey(key, false)
        }
    }
    SignalSpy { id: previousSpy; signalName: "previousEpisode" }
    SignalSpy { id: nextSpy; signalName: "nextEpisode" }
    SignalSpy { id: replaySpy; signalName: "replay" }

    UiTestCase {
        name: "PlayerControlsOverlay"
        when: windowShown

        function cleanup() { Localization.language = "en" }

        function open(properties) {
            const engine = createTemporaryObject(engineComponent, root)
            engine.report(75, 3725)
            const props = Object.assign({ controller: engine }, properties || {})
            const overlay = createTemporaryObject(overlayComponent, root, props)
            for (const spy of [previousSpy, nextSpy, replaySpy]) {
                spy.target = overlay
                spy.clear()
            }
            tryVerify(() => find("playPauseButton", overlay).activeFocus)
            return { overlay: overlay, engine: engine, state: overlay.overlayState }
        }
        function focusedName() { return focused() ? focused().objectName : "" }

        function test_hiddenControlsWakeOnTheirKeysAndNothingElse() {
            const p = open()
            compare(p.state.isPlaying, true)
            for (const key of [Qt.Key_Return, Qt.Key_Up, Qt.Key_Enter, Qt.Key_Left, Qt.Key_Right, Qt.Key_Down]) {
                p.state.toggleControls()
                compare(p.state.showControls, false, "hidden before " + key)
                keyClick(key)
                compare(p.state.showControls, true, "shown by " + key)
                compare(p.engine.pauseToggles, 0, "paused by " + key)
                compare(focusedName(), "playPauseButton", "focus moved by " + key)
            }
            // Space still goes to the engine.
            p.state.toggleControls()
            keyClick(Qt.Key_Space)
            compare(p.overlay.fallbackKeys, [Qt.Key_Space])
            compare(p.state.showControls, false)
            // Shown again (the keys back on play/pause), Return pauses.
            p.state.toggleControls()
            compare(focusedName(), "playPauseButton")
            keyClick(Qt.Key_Return)
            compare(p.engine.pauseToggles, 1)
        }

        // Every bottom control by the arrows, in the order they are drawn; in Arabic the row runs
        // from the right, and the arrows follow what is seen.
        function test_episodesAreReachedByTheArrows_data() {
            return [
                { tag: "film", language: "en", live: false,
                  leftward: ["rewind10Button", "rewind30Button", "previousEpisodeButton", "previousEpisodeButton"],
                  rightward: ["forward10Button", "forward30Button", "nextEpisodeButton", "nextEpisodeButton"] },
                { tag: "live", language: "en", live: true,
                  leftward: ["previousEpisodeButton", "previousEpisodeButton"],
                  rightward: ["nextEpisodeButton", "nextEpisodeButton"] },
                { tag: "arabic", language: "ar", live: false,
                  leftward: ["forward10Button", "forward30Button", "nextEpisodeButton", "nextEpisodeButton"],
                  rightward: ["rewind10Button", "rewind30Button", "previousEpisodeButton", "previousEpisodeButton"] },
            ]
        }
        function test_episodesAreReachedByTheArrows(data) {
            Localization.language = data.language
            const p = open({ isLiveContent: data.live, hasPreviousEpisode: true, hasNextEpisode: true })
            const walk = (key, names) => {
                find("playPauseButton", p.overlay).forceActiveFocus()
                for (const name of names) {
                    keyClick(key)
                    compare(focusedName(), name)
                }
                const sceneX = (item) => item.mapToItem(root, 0, 0).x
                const here = sceneX(focused())
                const playPause = sceneX(find("playPauseButton", p.overlay))
                verify(key === Qt.Key_Left ? here < playPause : here > playPause, "drawn on the side of the key")
                keyClick(Qt.Key_Return)
            }
            walk(Qt.Key_Left, data.leftward)
            walk(Qt.Key_Right, data.rightward)
            compare(previousSpy.count, 1)
            compare(nextSpy.count, 1)
            // Up from an episode button leads on, as from the skips beside it.
            keyClick(Qt.Key_Up)
            compare(focusedName(), data.live ? "backButton" : "seekBar")
        }

        // Up climbs from the buttons over the bar to the top row, Down comes back.
        function test_upReachesTheTopRow() {
            const p = open()
            keyClick(Qt.Key_Up)
            compare(focusedName(), "seekBar")
            // The bar wears the theme's ring alone, and it leaves the times above it readable.
            const frame = find("seekBarFocusFrame", p.overlay)
            const position = find("positionLabel", p.overlay)
            verifyThemesRing(find("seekBar", p.overlay), AppTheme, "seek bar")
            verify(frame.mapToItem(p.overlay, 0, 0).y >= position.mapToItem(p.overlay, 0, 0).y + position.height,
                   "the focus frame runs over the position")
            keyClick(Qt.Key_Up)
            compare(focusedName(), "backButton")
            keyClick(Qt.Key_Right)
            compare(focusedName(), "settingsButton")
            keyClick(Qt.Key_Down)
            compare(focusedName(), "playPauseButton")
        }

        // Focus goes back to play/pause five seconds after the last key, not five seconds after
        // it came to the control: a run of seek keys on the bar stays on the bar.
        function test_keysKeepTheFocusWhereItIs() {
            const p = open()
            keyClick(Qt.Key_Up)
            compare(focusedName(), "seekBar")
            for (let i = 0; i < 7; ++i) {
                wait(1000)
                keyClick(Qt.Key_Right)
                compare(focusedName(), "seekBar", "after " + (i + 1) + " s")
            }
            tryVerify(() => focusedName() === "playPauseButton", 7000, "back on play/pause after the keys")
        }

        // The volume slider shows the level the keys set, as the mouse's drags do.
        function test_theVolumeSliderFollowsTheKeys() {
            const engine = createTemporaryObject(engineComponent, root)
            engine.report(75, 3725)
            const overlay = createTemporaryObject(wiredOverlayComponent, root, { controller: engine })
            tryVerify(() => find("playPauseButton", overlay).activeFocus)
            const slider = find("volumeSlider", overlay)
            compare(slider.value, 100)
            keyClick(Qt.Key_M)
            compare(engine.level, 0)
            compare(slider.value, 0)
            keyClick(Qt.Key_M)
            compare(engine.level, 100)
            compare(slider.value, 100)
            // The mouse on the slider sets it, and the keys again after.
            mouseClick(slider, slider.width * 0.2, slider.height / 2)
            verify(slider.value < 50)
            verify(Math.abs(engine.level - slider.value) <= 1)
            keyClick(Qt.Key_M)
            compare(slider.value, 0)
        }

        function test_theEndShowsTheControlsWithPlay() {
            const p = open()
            p.state.toggleControls()
            p.engine.finish()
            compare(p.state.showControls, true)
            compare(p.state.isPlaying, false)
            tryVerify(() => focusedName() === "playPauseButton")
            keyClick(Qt.Key_Return)
            compare(replaySpy.count, 1)
            compare(p.engine.pauseToggles, 0)
        }

        // The small player above the panels in a phone-wide window (a 360 px wide video box):
        // every control lies inside the box, clear of every other, the title keeps some room,
        // and the focused seek bar's frame stays inside. The volume slider stands beside the
        // buttons only where it fits (a live row has room); the full-screen layout keeps the
        // TV's size.
        function test_controlsFitTheSmallVideoBox_data() {
            return [
                { tag: "episode ru 360", language: "ru", width: 360, live: false, episodes: true, volume: false },
                { tag: "film de 360", language: "de", width: 360, live: false, episodes: false, volume: false },
                { tag: "live fr 360", language: "fr", width: 360, live: true, episodes: true, volume: true },
                { tag: "episode ar 360", language: "ar", width: 360, live: false, episodes: true, volume: false },
                { tag: "full screen en 1280", language: "en", width: 1280, height: 720, live: false, episodes: true,
                  volume: true, full: true },
            ]
        }
        function test_controlsFitTheSmallVideoBox(data) {
            Localization.language = data.language
            const box = createTemporaryObject(boxComponent, root,
                                              { width: data.width, height: data.height || data.width * 0.5625 })
            const engine = createTemporaryObject(engineComponent, root)
            engine.report(75, 3725)
            const overlay = createTemporaryObject(overlayComponent, box, {
                controller: engine, isLiveContent: data.live, hasPreviousEpisode: data.episodes,
                hasNextEpisode: data.episodes, title: "Очень длинное название эпизода сериала S01E02" })
            tryVerify(() => find("playPauseButton", overlay).activeFocus)
            waitForRendering(overlay)  // the rows place their buttons before a frame
            const names = ["backButton", "overlayTitle", "settingsButton", "fullscreenButton", "castButton",
                           "lockButton", "liveMarker", "positionLabel", "remainingLabel", "seekBar",
                           "previousEpisodeButton", "rewind30Button", "rewind10Button", "playPauseButton",
                           "forward10Button", "forward30Button", "nextEpisodeButton", "volumeSlider"]
            const shown = names.map((name) => find(name, overlay)).filter((item) => item.visible)
            verify(shown.length >= (data.live ? 9 : 13), "the controls are shown")
            for (const item of shown)
                verify(inside(item, box), item.objectName + " inside the video box")
            for (let i = 0; i < shown.length; ++i)
                for (let j = i + 1; j < shown.length; ++j)
                    verify(!overlaps(shown[i], shown[j]), shown[i].objectName + " clear of " + shown[j].objectName)
            verify(find("overlayTitle", overlay).width >= 80, "room for the title")
            compare(find("volumeSlider", overlay).visible, data.volume)
            compare(find("playPauseButton", overlay).width, data.full ? 102 : 56)
            if (!data.live) {
                keyClick(Qt.Key_Up)
                compare(focused().objectName, "seekBar")
                verify(inside(find("seekBarFocusFrame", overlay), box), "the seek bar's frame inside the box")
            }
        }

        // In Arabic the position stands at the right, what remains at the left, and the bar fills
        // from the right; the handle near its start leaves the times readable, and the title
        // stands beside the back button.
        function test_arabicTimesAndBar_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_arabicTimesAndBar(data) {
            Localization.language = data.language
            const p = open()
            const position = find("positionLabel", p.overlay)
            const remaining = find("remainingLabel", p.overlay)
            const bar = find("progressBar", p.overlay)
            compare(position.text, "01:15")
            compare(remaining.text, "-1:00:50")
            const rtl = data.language === "ar"
            const sceneX = (item) => item.mapToItem(bar, 0, 0).x
            if (rtl) {
                verify(sceneX(remaining) + remaining.width < sceneX(position))
                fuzzyCompare(sceneX(position) + position.width, bar.width, 1)
            } else {
                verify(sceneX(position) + position.width < sceneX(remaining))
                compare(sceneX(position), 0)
            }
            const fill = find("seekBarFill", p.overlay)
            verify(fill.width > 0)
            const track = fill.parent
            if (rtl)
                fuzzyCompare(fill.x + fill.width, track.width, 1)
            else
                compare(fill.x, 0)
            const handle = find("seekBar", p.overlay).handle
            verify(handle.mapToItem(bar, 0, 0).y >= position.y + position.height - 1, "the handle covers the position")
            const title = find("overlayTitle", p.overlay)
            compare(title.effectiveHorizontalAlignment, rtl ? Text.AlignRight : Text.AlignLeft)
        }

        // One episode button alone (the first episode has no previous one): play/pause still sits
        // at the centre, either way round.
        function test_playPauseCentredBesideOneEpisodeButton_data() {
            return [
                { tag: "next only", language: "en", previous: false, next: true },
                { tag: "previous only", language: "en", previous: true, next: false },
                { tag: "next only, arabic", language: "ar", previous: false, next: true },
                { tag: "live, next only", language: "en", previous: false, next: true, live: true },
            ]
        }
        function test_playPauseCentredBesideOneEpisodeButton(data) {
            Localization.language = data.language
            const p = open({ isLiveContent: !!data.live, hasPreviousEpisode: data.previous, hasNextEpisode: data.next })
            const playPause = find("playPauseButton", p.overlay)
            const centre = () => playPause.mapToItem(p.overlay, playPause.width / 2, 0).x
            // The row lays its buttons out on the next frame.
            tryVerify(() => Math.abs(centre() - p.overlay.width / 2) <= 1, 1000, "play/pause centred at " + centre())
        }

        // Texts over the picture stand on the overlay's dark backing: the skip labels on their
        // discs, the live marker on its pill, which starts where reading starts.
        function test_textsOverTheVideoHaveABacking_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_textsOverTheVideoHaveABacking(data) {
            Localization.language = data.language
            const film = open()
            for (const name of ["rewind30Button", "rewind10Button", "forward10Button", "forward30Button"])
                verify(Qt.colorEqual(findChild(find(name, film.overlay), "buttonFace").color, AppTheme.videoScrim), name)
            const live = open({ isLiveContent: true })
            const marker = find("liveMarker", live.overlay)
            verify(marker.visible)
            verify(Qt.colorEqual(marker.color, AppTheme.videoOverlay))
            const area = marker.mapToItem(live.overlay, 0, 0, marker.width, marker.height)
            if (data.language === "ar")
                verify(area.x + area.width > live.overlay.width - 40, "the marker sits at " + area.x)
            else
                verify(area.x < 40, "the marker sits at " + area.x)
        }
    }
}
