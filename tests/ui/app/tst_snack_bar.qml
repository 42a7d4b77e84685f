import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.Theme

Item {
    id: root
    width: 800
    height: 600

    AppDialog { id: dialog; anchors.centerIn: parent; title: "Question" }
    AppSnackBar { id: snackBar }
    // The window's bar, as the application window keeps it.
    AppSnackBar { id: windowBar; showsItself: true }

    // A page with its own bar, as a screen has, which the test removes as the router would.
    Component {
        id: pageWithBar
        Item {
            property alias bar: pageBar
            AppSnackBar { id: pageBar }
        }
    }
    Loader { id: pageLoader }

    TestCase {
        name: "SnackBar"
        when: windowShown

        function cleanup() {
            SnackHost.bar = null
            windowBar.hide()
            pageLoader.sourceComponent = undefined
        }

        // A message about a dialog's action (the update link that would not open) shows over the
        // dialog's veil, not dimmed beneath it.
        function test_showsAboveAnOpenDialog() {
            dialog.open()
            tryCompare(dialog, "opened", true)
            snackBar.show("Could not open update link", false)
            const centre = snackBar.mapToItem(root, 8, snackBar.height / 2)
            tryVerify(() => {
                const pixel = grabImage(root).pixel(centre.x, centre.y)
                return Math.abs(pixel.r - AppTheme.error.r) < 0.05 && Math.abs(pixel.g - AppTheme.error.g) < 0.05
            })
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        // A confirmation raised by a page that closes at once stays for its whole time.
        function test_aMessageOutlivesThePageThatRaisedIt() {
            SnackHost.bar = windowBar
            pageLoader.sourceComponent = pageWithBar
            pageLoader.item.bar.show("Saved", true, 3000)
            pageLoader.sourceComponent = undefined
            wait(50)
            verify(windowBar.visible)
            compare(findChild(windowBar, "snackBarText").text, "Saved")
            verify(windowBar.success)
        }

        // An offer (Undo) belongs to its page: it stays on the page's bar, and a plain message
        // after it ends the offer before it shows.
        function test_anOfferStaysOnItsPage() {
            SnackHost.bar = windowBar
            pageLoader.sourceComponent = pageWithBar
            const bar = pageLoader.item.bar
            const ended = signalSpy.createObject(root, { target: bar, signalName: "ended" })
            bar.show("Removed", "info", 0, "Undo")
            verify(bar.visible)
            verify(!windowBar.visible)
            bar.show("Could not remove", "error")
            compare(ended.count, 1)
            verify(!bar.visible)
            compare(findChild(windowBar, "snackBarText").text, "Could not remove")
        }
    }
    Component { id: signalSpy; SignalSpy { } }
}
