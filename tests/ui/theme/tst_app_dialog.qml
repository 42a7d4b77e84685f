import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Theme

// Two dialogs at once, as when a pairing link arrives while the sign-out question is open: the
// one on top keeps the keys, the one beneath waits, and each gives focus back as it closes.
Item {
    id: root
    width: 800; height: 600

    Button { id: host; text: "page" }

    AppDialog {
        id: below
        anchors.centerIn: parent
        title: "Sign Out"
        buttons: [belowOk, belowCancel]
        defaultButton: 1
        escapeButton: belowCancel
        footer: DialogButtons {
            AppButton { id: belowOk; variant: "dialog"; text: "Sign Out"; onClicked: below.close() }
            AppButton { id: belowCancel; variant: "dialog"; text: "Cancel"; onClicked: below.close() }
        }
    }
    AppDialog {
        id: above
        anchors.centerIn: parent
        title: "Pair Your TV"
        buttons: [aboveCancel, abovePair]
        escapeButton: aboveCancel
        footer: DialogButtons {
            AppButton { id: aboveCancel; variant: "dialog"; text: "Cancel"; onClicked: above.close() }
            AppButton { id: abovePair; variant: "dialog"; text: "Pair TV"; onClicked: above.close() }
        }
    }

    TestCase {
        name: "AppDialogOverAnother"
        when: windowShown

        function cleanup() {
            above.close()
            below.close()
            tryCompare(above, "visible", false)
            tryCompare(below, "visible", false)
        }

        // The focus item, sampled over a few turns of the event loop: a dialog that takes the
        // focus back from the other would show in one of them.
        function focusHeldBy(item) {
            for (let i = 0; i < 10; ++i) {
                wait(20)
                if (!item.activeFocus)
                    return false
            }
            return true
        }

        function test_theDialogOnTopKeepsTheKeys() {
            host.forceActiveFocus()
            below.open()
            tryCompare(below, "opened", true)
            tryVerify(() => belowCancel.activeFocus)
            above.open()
            tryCompare(above, "opened", true)
            verify(focusHeldBy(aboveCancel), "the dialog on top holds its first button")
            keyClick(Qt.Key_Right)
            verify(focusHeldBy(abovePair), "the arrows move between its own buttons")
            keyClick(Qt.Key_Escape)
            tryCompare(above, "visible", false)
            verify(below.opened, "Escape closes only the dialog on top")
            verify(focusHeldBy(belowCancel), "the dialog beneath has its button back")
            keyClick(Qt.Key_Escape)
            tryCompare(below, "visible", false)
            tryVerify(() => host.activeFocus)
        }
    }
}
