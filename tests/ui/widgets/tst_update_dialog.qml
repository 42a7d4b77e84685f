import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Widgets
import Zuvelo.L10n

Item {
    id: root
    width: 800; height: 600

    Rectangle { id: behind; objectName: "behind"; width: 10; height: 10; focus: true }
    UpdateRequiredDialog { id: dialog }

    TestCase {
        name: "UpdateRequiredDialog"
        when: windowShown

        function result(required) {
            return { "isRequired": required, "currentVersion": "1.0", "latestVersion": "2.0",
                     "updateMessage": "Please update", "downloadUrl": "" }
        }

        function test_requiredUpdateCannotBeDismissed() {
            dialog.show(result(true))
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            compare(dialog.visible, true, "Escape leaves a required update open")
            mouseClick(root, 5, 5)
            compare(dialog.visible, true, "a click outside leaves it open")
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_optionalUpdateClosesWithEscape() {
            dialog.show(result(false))
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
        }

        function cleanup() {
            Localization.language = "en"
        }

        // The report is in the chosen language.
        function test_noSafeAddressReportsInsteadOfOpening_data() {
            return [
                { tag: "en", language: "en", text: "Could not open update link: no safe address" },
                { tag: "de", language: "de", text: "Der Update-Link konnte nicht geöffnet werden: keine sichere Adresse" },
                { tag: "ja", language: "ja", text: "アップデートのリンクを開けませんでした: 安全なアドレスがありません" },
            ]
        }
        function test_noSafeAddressReportsInsteadOfOpening(data) {
            let reported = ""
            const report = function (message) { reported = message }
            dialog.openFailed.connect(report)
            Localization.language = data.language
            dialog.show(result(true))
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "updateNowButton"))
            dialog.openFailed.disconnect(report)
            compare(reported, data.text)
            compare(dialog.visible, true)
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        // The dialog takes focus on Update Now, the arrows reach Later, Return on Later closes it,
        // and focus goes back to the item that had it.
        function test_keysMoveBetweenButtonsAndFocusReturns() {
            behind.forceActiveFocus()
            dialog.show(result(false))
            tryCompare(dialog, "opened", true)
            const updateNow = findChild(dialog.footer, "updateNowButton")
            const later = findChild(dialog.footer, "laterButton")
            tryVerify(() => updateNow.activeFocus)
            // One ring, on the button the keys are on.
            verify(findChild(updateNow, "focusRing").visible)
            verify(!findChild(later, "focusRing").visible)
            keyClick(Qt.Key_Left)
            verify(later.activeFocus)
            verify(findChild(later, "focusRing").visible)
            verify(!findChild(updateNow, "focusRing").visible)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            tryVerify(() => behind.activeFocus)
        }

        // The page behind taking focus while the dialog is open (a page's first focus at the
        // end of its transition) does not take the keys from the dialog; on closing, focus goes
        // to the item the page chose.
        function test_focusStaysInTheDialogWhenThePageTakesIt() {
            root.forceActiveFocus()
            dialog.show(result(false))
            tryCompare(dialog, "opened", true)
            const updateNow = findChild(dialog.footer, "updateNowButton")
            const later = findChild(dialog.footer, "laterButton")
            tryVerify(() => updateNow.activeFocus)
            behind.forceActiveFocus()
            tryVerify(() => updateNow.activeFocus)
            verify(findChild(updateNow, "focusRing").visible)
            keyClick(Qt.Key_Left)
            verify(later.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            tryVerify(() => behind.activeFocus)
        }

        // Whether the item lies wholly inside the other (both in the window's coordinates).
        function inside(item, outer) {
            const a = item.mapToItem(root, 0, 0)
            const b = outer.mapToItem(root, 0, 0)
            return a.x >= b.x - 0.5 && a.x + item.width <= b.x + outer.width + 0.5
                && a.y >= b.y - 0.5 && a.y + item.height <= b.y + outer.height + 0.5
        }

        // In a phone-wide window, in the languages with the longest labels, both buttons lie
        // whole inside the dialog (one under the other where they do not fit side by side), the
        // keys start on Update Now, and Escape closes it.
        function test_buttonsFitAPhoneWideWindow_data() {
            return [
                { tag: "360 fr", width: 360, language: "fr" },
                { tag: "360 de", width: 360, language: "de" },
                { tag: "360 ru", width: 360, language: "ru" },
                { tag: "800 de", width: 800, language: "de" },
            ]
        }
        function test_buttonsFitAPhoneWideWindow(data) {
            Localization.language = data.language
            root.width = data.width
            behind.forceActiveFocus()
            dialog.show(result(false))
            tryCompare(dialog, "opened", true)
            waitForRendering(dialog.contentItem)
            const frame = dialog.background
            verify(inside(frame, root), "dialog " + dialog.width + " wide in a window " + root.width + " wide")
            const updateNow = findChild(dialog.footer, "updateNowButton")
            const later = findChild(dialog.footer, "laterButton")
            for (const button of [later, updateNow]) {
                verify(inside(button, frame), button.objectName)
                verify(findChild(button, "buttonText").implicitWidth <= button.width + 0.5, button.objectName + " cut")
            }
            if (data.width >= 800)
                compare(later.y, updateNow.y)
            tryVerify(() => updateNow.activeFocus)
            verify(findChild(updateNow, "focusRing").visible)
            verify(!findChild(later, "focusRing").visible)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            tryVerify(() => behind.activeFocus)
            root.width = 800
        }
    }
}
