import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Widgets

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

        function test_noSafeAddressReportsInsteadOfOpening() {
            let reported = ""
            dialog.openFailed.connect(function (message) { reported = message })
            dialog.show(result(true))
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "updateNowButton"))
            verify(reported.startsWith("Could not open update link: "))
            compare(dialog.visible, true)
            dialog.close()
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
            keyClick(Qt.Key_Left)
            verify(later.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            tryVerify(() => behind.activeFocus)
        }
    }
}
