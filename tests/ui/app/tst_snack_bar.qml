import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.Theme

// A message about a dialog's action (the update link that would not open) shows over the
// dialog's veil, not dimmed beneath it.
Item {
    id: root
    width: 800
    height: 600

    AppDialog { id: dialog; anchors.centerIn: parent; title: "Question" }
    SnackBar { id: snackBar }

    TestCase {
        name: "SnackBar"
        when: windowShown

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
    }
}
