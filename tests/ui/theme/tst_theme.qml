import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Theme

Item {
    width: 400; height: 300

    AppTextField { id: first; y: 0; width: 300 }
    AppTextField { id: second; y: 80; width: 300 }

    Row {
        y: 160
        spacing: 8
        AppButton { id: filled; text: "Play"; property int presses: 0; onClicked: presses++ }
        AppButton { id: outline; variant: "outline"; text: "Save"; property int presses: 0; onClicked: presses++ }
        AppButton { id: iconButton; variant: "icon"; glyph: "+"; tip: "Add"; property int presses: 0; onClicked: presses++ }
        AppButton { id: dialogButton; variant: "dialog"; text: "Remove"; destructive: true; property int presses: 0; onClicked: presses++ }
        // A banner's white "Play".
        AppButton { id: whiteFace; accent: "white"; contentColor: "black"; text: "Play"; property int presses: 0 }
        // Like the player's controls: the first key only wakes them.
        AppButton {
            id: sleepy
            variant: "video"
            glyph: "\u25B6"
            property bool asleep: true
            property int presses: 0
            onClicked: presses++
            keyFilter: (event) => {
                if (!asleep)
                    return false
                asleep = false
                event.accepted = true
                return true
            }
        }
    }

    TestCase {
        name: "AppTextField"
        when: windowShown

        function borderOf(field) {
            return findChild(field, "fieldBackground").border
        }

        function test_borderFollowsFocusAndError() {
            second.forceActiveFocus()
            compare(borderOf(first).width, 0, "idle: no border")
            compare(borderOf(second).width, 2, "focused: 2-wide primary border")
            compare(borderOf(second).color, AppTheme.primary)
            first.hasError = true
            compare(borderOf(first).width, 1, "error: 1-wide error border")
            compare(borderOf(first).color, AppTheme.error)
            first.hasError = false
        }
    }

    TestCase {
        name: "AppButton"
        when: windowShown

        function init() {
            for (const b of [filled, outline, iconButton, dialogButton, sleepy]) { b.presses = 0; b.busy = false }
            iconButton.tip = "Add"
        }
        function ringShown(button) { return findChild(button, "focusRing").visible }

        function test_oneRingWhereTheKeysAre() {
            const all = [filled, outline, iconButton, dialogButton, sleepy]
            for (const button of all) {
                button.forceActiveFocus(Qt.TabFocusReason)
                for (const other of all)
                    compare(ringShown(other), other === button, other.text || other.tip || other.glyph)
            }
            // The same height on every variant that carries a label: a dialog's row lines up.
            compare(filled.height, outline.height)
            compare(dialogButton.height, filled.height)
            compare(findChild(dialogButton, "buttonText").color, AppTheme.error)
        }

        // One ring for every control: the theme's colour and width on every face, a white one too.
        function test_everyFaceWearsTheThemesRing() {
            for (const button of [filled, outline, iconButton, dialogButton, sleepy, whiteFace]) {
                button.forceActiveFocus(Qt.TabFocusReason)
                const ring = findChild(button, "focusRing")
                const what = button.text || button.tip || button.glyph
                verify(ring.visible, what)
                compare(ring.border.width, AppTheme.focusRingWidth, what)
                verify(Qt.colorEqual(ring.border.color, AppTheme.focusRing), what + ": " + ring.border.color)
            }
        }

        // A screen's filter sees the key first: a key it keeps presses nothing.
        function test_keyFilterSeesKeysFirst() {
            sleepy.asleep = true
            sleepy.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(sleepy.presses, 0)
            verify(!sleepy.asleep)
            keyClick(Qt.Key_Return)
            compare(sleepy.presses, 1)
        }

        // A tip that changes as it comes up (the full-screen button pressed as it takes the
        // keys) shows what the button is now, as it does once up.
        function test_tipShowsWhatTheButtonIsNow() {
            const tip = iconButton.ToolTip.toolTip
            iconButton.forceActiveFocus(Qt.TabFocusReason)
            iconButton.tip = "Remove"
            tryVerify(() => tip.visible && tip.parent === iconButton)
            compare(tip.text, "Remove")
            iconButton.tip = "Add"
            compare(tip.text, "Add")
            filled.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => !tip.visible)
        }

        function test_keysPressOnce_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter },
                    { tag: "Space", key: Qt.Key_Space }]
        }
        function test_keysPressOnce(data) {
            outline.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            compare(outline.presses, 1)
        }

        // A running request: no press by keys or pointer, and the keys stay on the button.
        function test_busyRefusesPressesAndKeepsFocus() {
            filled.forceActiveFocus(Qt.TabFocusReason)
            filled.busy = true
            keyClick(Qt.Key_Return)
            mouseClick(filled)
            compare(filled.presses, 0)
            verify(filled.activeFocus)
            filled.busy = false
            mouseClick(filled)
            compare(filled.presses, 1)
        }
    }

    TestCase {
        name: "AppTheme"
        // Every case waits for the window: one that ran before it would end the run first.
        when: windowShown
        function test_palette() {
            compare(AppTheme.primary, "#00829b")
            compare(AppTheme.pageBackground, "#0f1419")
            compare(AppTheme.bodySmall.pixelSize, 12)
            compare(AppTheme.labelLarge.weight, Font.DemiBold)
        }
    }
}
