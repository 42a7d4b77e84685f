import QtQuick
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
            for (const b of [filled, outline, iconButton]) { b.presses = 0; b.busy = false }
        }
        function ringShown(button) { return findChild(button, "focusRing").visible }

        function test_oneRingWhereTheKeysAre() {
            for (const button of [filled, outline, iconButton]) {
                button.forceActiveFocus(Qt.TabFocusReason)
                for (const other of [filled, outline, iconButton])
                    compare(ringShown(other), other === button, other.text || other.tip)
            }
            // The same height on every variant that carries a label.
            compare(filled.height, outline.height)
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
