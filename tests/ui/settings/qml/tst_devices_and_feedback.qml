import QtQuick
import QtQuick.Window
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Settings
import Zuvelo.Screens.Settings.Testing
import Zuvelo.L10n
import Zuvelo.Theme

// The device list and the feedback form, driven by key events only.
Item {
    id: root
    width: 1280
    height: 800
    // Mirrored in Arabic, as the app's window is.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    Component { id: devicesComponent; MyDevicesScreen { anchors.fill: parent } }
    Component { id: feedbackComponent; FeedbackScreen { anchors.fill: parent } }
    // A window like the app's, whose snack bar outlives the pages in it.
    Component {
        id: windowComponent
        Window {
            width: 800; height: 600
            visible: true
            property var snacks: []
            property alias feedback: page
            function showSnack(message, success, durationMs) {
                snacks = snacks.concat([{ message: message, success: success, duration: durationMs }])
            }
            FeedbackScreen { id: page; anchors.fill: parent }
        }
    }

    UiTestCase {
        name: "DevicesAndFeedback"
        when: windowShown

        function init() {
            // The keys come back to the tests' own window after a test whose window took them.
            if (!root.Window.window.active) {
                root.Window.window.requestActivate()
                tryVerify(() => root.Window.window.active)
            }
            root.width = 1280
            root.height = 800
            Localization.language = "en"
            FakeSettings.reset()
            FakeSettings.account = { id: "u-1", email: "ann@example.com", name: "Ann", status: "active",
                                     created_at: "2024-01-01T00:00:00Z" }
        }

        // Where a label's text ends on the right, in the root's coordinates.
        function textRight(label) {
            const align = label.effectiveHorizontalAlignment
            const start = align === Text.AlignRight ? label.width - label.contentWidth
                        : align === Text.AlignHCenter ? (label.width - label.contentWidth) / 2 : 0
            return rectIn(label, null).x + start + label.contentWidth
        }

        function test_failedListOffersRetryAndMarksThisDevice() {
            FakeSettings.failing = ["activeDevices"]
            FakeSettings.thisDevice = "s-2"
            FakeSettings.devices = [
                { id: "s-1", device_type: "Android TV", manufacturer: "Acme", model: "Box" },
                { id: "s-2", device_name: "Laptop", device_type: "linux" }
            ]
            const screen = createTemporaryObject(devicesComponent, root)
            tryVerify(() => focused() && focused().objectName === "retryButton")
            verify(find("devicesError", screen).visible)
            verify(!find("devicesEmpty", screen).visible)
            FakeSettings.failing = []
            keyClick(Qt.Key_Return)
            tryVerify(() => find("device_1", screen).visible)
            verify(!find("thisDeviceBadge", find("device_0", screen)).visible)
            verify(find("thisDeviceBadge", find("device_1", screen)).visible)
            compare(find("deviceName", find("device_0", screen)).text.replace(/[\u2068\u2069]/g, ""), "Acme Box")
            tryVerify(() => focused() && focused().objectName === "deviceMenuButton")
        }

        function test_removingADeviceAsksFirstWithTheKeys() {
            FakeSettings.devices = [
                { id: "s-1", device_name: "Phone", device_type: "ios" },
                { id: "s-2", device_name: "Laptop", device_type: "linux" }
            ]
            const screen = createTemporaryObject(devicesComponent, root)
            tryVerify(() => focused() && focused().objectName === "deviceMenuButton")
            // Up reaches the header's buttons, Down comes back.
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "refreshButton")
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "deviceMenuButton")
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "removeDeviceItem")
            keyClick(Qt.Key_Return)
            tryVerify(() => screen.removeDialog.opened)
            compare(screen.removeDialog.title.replace(/[\u2068\u2069]/g, ""), "Remove Phone?")
            keyClick(Qt.Key_Return)  // Cancel has the focus first
            tryVerify(() => !screen.removeDialog.visible)
            compare(FakeSettings.calls.indexOf("removeDevice"), -1)

            tryVerify(() => focused() && focused().objectName === "deviceMenuButton")
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "removeDeviceItem")
            keyClick(Qt.Key_Return)
            tryVerify(() => screen.removeDialog.opened)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(screen.snackBar, "text", "Phone has been removed")
            compare(FakeSettings.devices.length, 1)
            compare(FakeSettings.devices[0].id, "s-2")
            tryVerify(() => focused() && focused().objectName === "deviceMenuButton")
        }

        // In the smallest desktop window a long list scrolls, only when the menu the keys reach
        // would leave the view: it does not jump on every key press, either way.
        function test_keysScrollALongListOnlyWhenTheyLeaveTheView() {
            root.width = 960
            root.height = 600
            const count = 8
            let devices = []
            for (let i = 0; i < count; ++i)
                devices.push({ id: "s-" + i, device_name: "Device " + i, device_type: "linux" })
            FakeSettings.devices = devices
            const screen = createTemporaryObject(devicesComponent, root)
            const menu = (i) => find("deviceMenuButton", find("device_" + i, screen))
            tryVerify(() => focused() === menu(0))
            let view = menu(0).parent
            while (view.contentY === undefined)
                view = view.parent
            // Whole inside the view, with room for the focus ring.
            const shown = (item) => {
                const top = item.mapToItem(view, 0, 0).y
                return top >= 16 && top + item.height + 16 <= view.height
            }
            const step = (key, next) => {
                const stays = shown(menu(next))
                const before = view.contentY
                keyClick(key)
                compare(focused(), menu(next))
                verify(shown(menu(next)), "device " + next + " out of view")
                if (stays)
                    compare(view.contentY, before, "the list jumped for device " + next)
            }
            for (let i = 1; i < count; ++i)
                step(Qt.Key_Down, i)
            verify(view.contentY > 0)
            for (let i = count - 2; i >= 0; --i)
                step(Qt.Key_Up, i)
            verify(find("device_0", screen).mapToItem(view, 0, 0).y >= 0, "the first card cut at the top")
        }

        // In Arabic a device's icon stands on the right and its texts read from it: name, type,
        // system and last activity all end beside the icon, not at the card's far side.
        function test_deviceCardReadsFromTheRightInArabic() {
            Localization.language = "ar"
            FakeSettings.devices = [{ id: "s-1", device_name: "Laptop", device_type: "linux", os: "Debian" }]
            const screen = createTemporaryObject(devicesComponent, root)
            const card = find("device_0", screen)
            tryVerify(() => card.visible)
            const icon = find("deviceIcon", card)
            const iconLeft = rectIn(icon, null).x
            verify(iconLeft > rectIn(card, null).x + card.width / 2, "the icon on the card's right")
            const row = find("deviceNameRow", card)
            fuzzyCompare(rectIn(row, null).x + row.width, iconLeft - 18, 1, "deviceNameRow")
            for (const name of ["deviceType", "deviceOs", "deviceLastActive"]) {
                const label = find(name, card)
                verify(label.visible && label.text.length > 0, name)
                fuzzyCompare(textRight(label), iconLeft - 18, 1, name)
            }
        }

        function test_feedbackChecksTheFormAndClosesOneSecondAfterSending() {
            const window = createTemporaryObject(windowComponent, root)
            // The keys go to the active window, this one.
            window.requestActivate()
            tryVerify(() => window.active)
            const screen = window.feedback
            const closed = createTemporaryObject(spyComponent, root, { target: screen, signalName: "closed" })
            tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "chip_other")
            tryVerify(() => find("accountPanel", screen).visible)
            keyClick(Qt.Key_Left)
            compare(window.activeFocusItem.objectName, "chip_improvement")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)  // the row stops at its end
            compare(window.activeFocusItem.objectName, "chip_other")
            keyClick(Qt.Key_Down)
            compare(window.activeFocusItem.objectName, "subjectField")
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Down)
            compare(window.activeFocusItem.objectName, "messageField")
            for (const key of [Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6, Qt.Key_7, Qt.Key_8, Qt.Key_9])
                keyClick(key)
            keyClick(Qt.Key_Tab)
            compare(window.activeFocusItem.objectName, "submitButton")
            keyClick(Qt.Key_Return)
            compare(find("subjectError", screen).text, "Please enter a subject")
            compare(find("messageError", screen).text, "Please provide more details (at least 10 characters)")
            compare(window.activeFocusItem.objectName, "subjectField")
            compare(FakeSettings.feedback.length, 0)
            // The field in error that has the keys shows a focus ring beside its red border.
            keyClick(Qt.Key_Down)
            compare(window.activeFocusItem.objectName, "messageField")
            verify(find("errorFocusRing", screen.messageField.background).visible)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(window.activeFocusItem.objectName, "subjectField")
            verify(find("errorFocusRing", screen.subjectField).visible)
            verify(!find("errorFocusRing", screen.messageField.background).visible)

            keyClick(Qt.Key_H); keyClick(Qt.Key_I)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_0)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare(FakeSettings.feedback.length, 1)
            compare(FakeSettings.feedback[0].type, "other")
            compare(FakeSettings.feedback[0].subject, "hi")
            compare(FakeSettings.feedback[0].message, "1234567890")
            compare(FakeSettings.feedback[0].name, "Ann")
            // The thanks go to the window, for 3 s: the page closes after one.
            compare(window.snacks.length, 1)
            compare(window.snacks[0].message, "Thank you! Your feedback has been submitted successfully.")
            verify(window.snacks[0].success)
            compare(window.snacks[0].duration, 3000)
            compare(screen.subjectField.text, "")
            verify(screen.closeTimer.running)
            compare(screen.closeTimer.interval, 1000)
            compare(closed.count, 0)
            tryCompare(closed, "count", 1, 1500)
        }

        function test_failedFeedbackKeepsTheForm() {
            FakeSettings.failing = ["submitFeedback"]
            const screen = createTemporaryObject(feedbackComponent, root)
            tryVerify(() => focused() && focused().objectName === "chip_other")
            keyClick(Qt.Key_Left); keyClick(Qt.Key_Left); keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)  // the bug chip
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Down)
            for (let i = 0; i < 10; ++i)
                keyClick(Qt.Key_Z)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare(screen.snackBar.text, "Failed to submit feedback. Please try again.")
            compare(screen.subjectField.text, "x")
            verify(!screen.closeTimer.running)
            compare(screen.feedbackType, "bug")
        }

        // In Arabic the form reads from the right: its labels and error lines end at the right
        // edge of the fields below them, not at the far side of the form.
        function test_feedbackLabelsReadFromTheRightInArabic() {
            Localization.language = "ar"
            verify(root.LayoutMirroring.enabled)
            const screen = createTemporaryObject(feedbackComponent, root)
            tryVerify(() => focused() && focused().objectName === "chip_other")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "submitButton")
            keyClick(Qt.Key_Return)
            const field = screen.subjectField
            const edge = rectIn(field, null).x + field.width
            for (const name of ["typeLabel", "subjectLabel", "subjectError", "messageLabel", "messageError"]) {
                const label = find(name, screen)
                verify(label.visible && label.text.length > 0, name)
                fuzzyCompare(textRight(label), edge, 1, name)
            }
        }

        // In a phone-wide window the lines at the top of the form wrap inside their panel.
        function test_introFitsANarrowWindow_data() {
            return [
                { tag: "420 fr", language: "fr" },
                { tag: "360 de", language: "de", width: 360 },
                { tag: "360 ru", language: "ru", width: 360 },
            ]
        }
        function test_introFitsANarrowWindow(data) {
            Localization.language = data.language
            root.width = data.width || 420
            const screen = createTemporaryObject(feedbackComponent, root)
            const panel = find("introPanel", screen)
            waitForRendering(panel)
            for (const name of ["introTitle", "introHint"]) {
                const label = find(name, screen)
                const x = label.mapToItem(panel, 0, 0).x
                verify(x >= 0 && x + label.width <= panel.width, name + " at " + x + ", " + label.width + " wide")
                verify(label.contentWidth <= label.width + 0.5, name + " cut")
                verify(label.mapToItem(panel, 0, label.height).y <= panel.height)
            }
        }

        // In the smallest desktop window the form runs below the edge: the control the keys
        // reach scrolls into view, and back up again.
        function test_keysScrollTheFormInAShortWindow() {
            Localization.language = "ru"
            root.width = 1024
            root.height = 600
            const screen = createTemporaryObject(feedbackComponent, root)
            tryVerify(() => focused() && focused().objectName === "chip_other")
            // Inside the scrolling form's visible part, which the page header does not cover.
            const shown = (item) => {
                let view = item.parent
                while (view && view.contentY === undefined)
                    view = view.parent
                const top = item.mapToItem(view, 0, 0).y
                return top >= 0 && top + item.height <= view.height
            }
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focused(), screen.messageField)
            keyClick(Qt.Key_Tab)
            const send = focused()
            compare(send.objectName, "submitButton")
            tryVerify(() => shown(send), 1000, "the send button below the edge")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "chip_other")
            tryVerify(() => shown(focused()), 1000, "the chips above the edge")
        }

        // A message longer than its box scrolls inside it: back from the send button, the whole box
        // comes into view, its last lines (where the cursor is) included, not the text's top.
        function test_aLongMessageKeepsItsBoxInView() {
            root.width = 960
            root.height = 600
            const screen = createTemporaryObject(feedbackComponent, root)
            tryVerify(() => focused() && focused().objectName === "chip_other")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focused(), screen.messageField)
            for (let i = 0; i < 40; ++i) {
                keyClick(Qt.Key_A)
                keyClick(Qt.Key_Return)
            }
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "submitButton")
            keyClick(Qt.Key_Up)
            compare(focused(), screen.messageField)
            const box = find("messageBox", screen)
            let view = box.parent
            while (view.contentY === undefined)
                view = view.parent
            const top = box.mapToItem(view, 0, 0).y
            verify(top >= 0 && top + box.height <= view.height,
                   "the message box at " + top + ".." + (top + box.height) + " of " + view.height)
        }

        // In the message, Up and Down walk its lines; from its first line Up goes back to the
        // subject, from its last Down goes on to the send button.
        function test_upAndDownLeaveTheMessageFromItsEndLines() {
            const screen = createTemporaryObject(feedbackComponent, root)
            tryVerify(() => focused() && focused().objectName === "chip_other")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focused(), screen.messageField)
            for (const key of [Qt.Key_A, Qt.Key_Return, Qt.Key_B, Qt.Key_Return, Qt.Key_C])
                keyClick(key)
            compare(screen.messageField.text, "a\nb\nc")
            const line = () => screen.messageField.text.slice(0, screen.messageField.cursorPosition).split("\n").length
            keyClick(Qt.Key_Up)
            compare(focused(), screen.messageField)
            compare(line(), 2)
            keyClick(Qt.Key_Up)
            compare(focused(), screen.messageField)
            compare(line(), 1)
            keyClick(Qt.Key_Up)
            compare(focused(), screen.subjectField)

            keyClick(Qt.Key_Down)
            compare(focused(), screen.messageField)
            compare(line(), 1)
            keyClick(Qt.Key_Down)
            compare(line(), 2)
            keyClick(Qt.Key_Down)
            compare(focused(), screen.messageField)
            compare(line(), 3)
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "submitButton")
            compare(screen.messageField.text, "a\nb\nc")
        }
    }

    Component { id: spyComponent; SignalSpy { } }
}
