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

    // Slow to open, so that keys certainly land while it is still opening.
    AppDialog {
        id: slow
        anchors.centerIn: parent
        title: "Remove Laptop?"
        buttons: [slowCancel, slowRemove]
        escapeButton: slowCancel
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 4000 } }
        Label { text: "This device will be logged out." }
        footer: DialogButtons {
            AppButton { id: slowCancel; variant: "dialog"; text: "Cancel"; onClicked: slow.reject() }
            AppButton { id: slowRemove; variant: "dialog"; text: "Remove"; onClicked: slow.accept() }
        }
    }
    SignalSpy { id: slowAccepted; target: slow; signalName: "accepted" }

    TestCase {
        name: "AppDialogOverAnother"
        when: windowShown

        function cleanup() {
            above.close()
            below.close()
            slow.close()
            tryCompare(above, "visible", false)
            tryCompare(below, "visible", false)
            tryCompare(slow, "visible", false)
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

        // The keys work from the moment the dialog shows, through the item that has them, not
        // once its opening animation is over: arrows, Escape, and Return on the button reached.
        function test_theKeysWorkWhileTheDialogOpens() {
            host.forceActiveFocus()
            slow.open()
            tryVerify(() => slowCancel.activeFocus, 1000, "the first button takes the keys at once")
            keyClick(Qt.Key_Right)
            verify(slowRemove.activeFocus)
            keyClick(Qt.Key_Left)
            verify(slowCancel.activeFocus)
            verify(!slow.opened, "still opening")
            keyClick(Qt.Key_Escape)
            tryCompare(slow, "visible", false)
            tryVerify(() => host.activeFocus)

            slowAccepted.clear()
            slow.open()
            tryVerify(() => slowCancel.activeFocus, 1000)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(slowAccepted.count, 1)
            tryCompare(slow, "visible", false)
        }

        // The title sits on the dialog's one surface: no band of another shade above the body.
        function test_theTitleHasNoBandOfItsOwn() {
            below.open()
            tryCompare(below, "opened", true)
            const header = below.header
            const image = grabImage(root)
            const inTitle = header.mapToItem(root, 6, 6)
            const inBody = below.contentItem.mapToItem(root, below.contentItem.width - 4, 2)
            compare(String(image.pixel(inTitle.x, inTitle.y)), String(image.pixel(inBody.x, inBody.y)))
            compare(String(image.pixel(inTitle.x, inTitle.y)), String(AppTheme.surface))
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
