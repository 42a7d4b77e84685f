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
    }
}
