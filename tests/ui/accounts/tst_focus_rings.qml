import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Auth
import Zuvelo.Theme

// The profile pages' controls wear the theme's one ring while they hold the keys, and no frame
// once the keys have left (a chosen icon or colour is marked otherwise). The code boxes, a text
// field, show the theme's field look instead.
Item {
    id: root
    width: 1000; height: 700

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: selection; ProfileSelectionScreen {} }
    Component { id: creation; ProfileCreateScreen {} }
    Component { id: codeEntry; OTPVerificationScreen { email: "viewer@example.com" } }

    UiTestCase {
        name: "FocusRings"
        when: windowShown

        function init() { stack.clear() }
        function open(component) {
            const page = stack.push(component)
            tryCompare(stack, "busy", false)
            return page
        }

        // `start` holds the keys first; `downs` presses of Down reach `control`, whose frames
        // are counted on `frame`.
        function test_focusedControlWearsTheThemesRing_data() {
            return [
                { tag: "profile tile", page: selection, start: "profileGrid", downs: 0, control: "profileGrid", frame: "profileGrid" },
                { tag: "icon", page: creation, start: "profileNameField", downs: 1, control: "iconStrip", frame: "iconStrip" },
                { tag: "colour", page: creation, start: "profileNameField", downs: 2, control: "colorStrip", frame: "colorStrip" },
                { tag: "kids switch", page: creation, start: "profileNameField", downs: 3, control: "kidsSwitch", frame: "kidsChoice" },
            ]
        }
        function test_focusedControlWearsTheThemesRing(data) {
            const page = open(data.page)
            tryVerify(() => find(data.start, page).activeFocus)
            for (let i = 0; i < data.downs; ++i)
                keyClick(Qt.Key_Down)
            const control = find(data.control, page)
            verify(control.activeFocus)
            const frame = find(data.frame, page)
            // A strip's ring moves to its place in the next frames.
            waitForRendering(frame)
            verifyThemesRing(frame, AppTheme, data.tag)
            keyClick(data.downs > 0 ? Qt.Key_Up : Qt.Key_Down)
            verify(!control.activeFocus)
            compare(framesShown(frame).length, 0, data.tag + ": a frame without the keys")
        }

        // The box that takes the next digit has the field's focused border, and no ring.
        function test_codeBoxesShowTheFieldLook() {
            const page = open(codeEntry)
            tryVerify(() => find("codeInput", page).activeFocus)
            keyClick(Qt.Key_4)
            for (let i = 0; i < 6; ++i) {
                const box = find("codeBox_" + i, page)
                const next = i === 1
                compare(box.border.width, next ? AppTheme.focusedBorderWidth : i === 0 ? 1 : 0, "box " + i)
                verify(Qt.colorEqual(box.border.color, AppTheme.primary), "box " + i)
                compare(findChild(box, "focusRing"), null)
            }
        }
    }
}
