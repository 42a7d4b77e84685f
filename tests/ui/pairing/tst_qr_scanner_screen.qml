import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Pairing
import Zuvelo.L10n
import Zuvelo.Testing.Pairing

// The scanner's picture: the file dialog opens by keys and by mouse, again after it was closed, a
// picture chosen in it from a folder whose name its URL percent-encodes is read from its own path,
// and a typed path shows its picture whatever its name holds.
Item {
    id: root
    width: 1280; height: 720

    QRScannerScreen { id: screen; anchors.fill: parent }

    TestCase {
        name: "QRScannerScreen"
        when: windowShown

        // The dialog's parts lie in the window's overlay, as visual children only.
        function findItem(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findItem(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function dialog() { return findChild(screen, "pictureDialog") }
        function chooseButton() { return findChild(screen, "choosePictureButton") }
        function openByClick() {
            mouseClick(chooseButton())
            tryCompare(dialog(), "visible", true)
        }

        function init() { Localization.language = "en" }
        function cleanup() {
            dialog().close()
            tryCompare(dialog(), "visible", false)
        }

        function test_theDialogOpensByKeysAndByMouseAgainAndAgain() {
            // By keys: Return on the button; Escape closes it.
            chooseButton().forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(dialog(), "visible", true)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog(), "visible", false)
            // A second time, by the mouse (a second opening once brought the app down).
            openByClick()
            keyClick(Qt.Key_Escape)
            tryCompare(dialog(), "visible", false)
        }

        // A path typed in the field is read, and the picture shows behind the scan window, whatever
        // its name holds that a URL would take apart.
        function test_aTypedPathShowsItsPicture_data() {
            return [ { tag: "hash", name: "TV #2.png" }, { tag: "question mark", name: "what?.png" },
                     { tag: "percent and accents", name: "été 100%.png" } ]
        }
        function test_aTypedPathShowsItsPicture(data) {
            const field = findChild(screen, "picturePathField")
            field.text = PairingTesting.plainPicturePath(data.name)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(findChild(screen, "scannerHint"), "text", Localization.tr("scanner.no_code", "en"))
            const picture = findChild(screen, "scannedPicture")
            verify(decodeURIComponent(picture.source.toString()).endsWith("/" + data.name), picture.source)
            tryCompare(picture, "status", Image.Ready)
        }

        function test_aChosenPictureIsReadFromItsOwnPath() {
            openByClick()
            // The one picture in its folder, opened with a double click as a user would.
            dialog().currentFolder = PairingTesting.plainPictureUrl.toString().replace(/\/[^\/]*$/, "")
            // The list shows the folder it had until the new one is read: wait for the picture's
            // own row, not any first row.
            const row = () => {
                const found = findItem(screen.Overlay.overlay, "fileDialogDelegate0")
                return found && found.file.toString() === PairingTesting.plainPictureUrl.toString() ? found : null
            }
            tryVerify(row)
            waitForRendering(row())
            mouseDoubleClickSequence(row())
            tryCompare(dialog(), "visible", false)
            const field = findChild(screen, "picturePathField")
            verify(field.text.indexOf("My Pictures été/blank 100%.png") > 0, field.text)
            // The picture was read and holds no code (not "could not be read").
            tryCompare(findChild(screen, "scannerHint"), "text", Localization.tr("scanner.no_code", "en"))
        }
    }
}
