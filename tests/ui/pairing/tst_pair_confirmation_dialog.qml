import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Pairing
import Zuvelo.L10n
import Zuvelo.Testing.Pairing

// The dialog that hands this device's session to a TV: a code from a link is shown as the
// characters it is, markup included, and nothing it names is fetched; the keys start on "Cancel",
// so Return or Escape right after it opens never pairs; "Pair TV" reached on purpose does.
Item {
    id: root
    width: 900; height: 700

    Button { id: host; text: "page" }
    TVPairConfirmationDialog { id: dialog }
    Text { id: literal; textFormat: Text.PlainText }

    function codeLabel() { return dialog.contentItem ? findLabel(dialog.contentItem, "dialogCode") : null }
    function findLabel(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findLabel(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "TVPairConfirmationDialog"
        when: windowShown

        function init() {
            PairingTesting.reset()
            Localization.language = "en"
            host.forceActiveFocus()
        }
        function cleanup() {
            root.width = 900
            dialog.close()
            tryCompare(dialog, "visible", false)
        }
        function openWith(code) {
            dialog.show(code)
            tryCompare(dialog, "opened", true)
            tryVerify(() => findChild(dialog.footer, "cancelPairButton").activeFocus
                            || findChild(dialog.footer, "pairTvButton").activeFocus)
        }

        function test_aCodeWithMarkupShowsLiterallyAndFetchesNothing() {
            const code = "<b>x</b><img src=\"" + PairingTesting.imageUrl + "\">"
            openWith(code)
            const label = root.codeLabel()
            compare(label.text, code)
            literal.font = label.font
            literal.text = code
            compare(label.implicitWidth, literal.implicitWidth)
            wait(300)  // time enough for an image request to reach the server
            compare(PairingTesting.fetches, 0)
        }

        function test_returnOrEscapeOnTheFirstFocusDoNotPair_data() {
            return [{ tag: "return", key: Qt.Key_Return }, { tag: "escape", key: Qt.Key_Escape },
                    { tag: "enter", key: Qt.Key_Enter }]
        }
        function test_returnOrEscapeOnTheFirstFocusDoNotPair(data) {
            openWith("ABC123")
            verify(findChild(dialog.footer, "cancelPairButton").activeFocus)
            keyClick(data.key)
            tryCompare(dialog, "visible", false)
            wait(100)
            compare(PairingTesting.confirmed, [])
            verify(host.activeFocus)
        }

        // Whether the item lies wholly inside the other (both in the window's coordinates).
        function inside(item, outer) {
            const a = item.mapToItem(root, 0, 0)
            const b = outer.mapToItem(root, 0, 0)
            return a.x >= b.x - 0.5 && a.x + item.width <= b.x + outer.width + 0.5
                && a.y >= b.y - 0.5 && a.y + item.height <= b.y + outer.height + 0.5
        }

        // In a phone-wide window, in the languages with the longest labels, the question lies
        // inside the window and both buttons are whole (one under the other where they do not
        // fit side by side), the keys on "Cancel"; a click on it closes without pairing.
        function test_buttonsFitAPhoneWideWindow_data() {
            return [{ tag: "fr", language: "fr" }, { tag: "de", language: "de" }, { tag: "ru", language: "ru" },
                    { tag: "es", language: "es" }]
        }
        function test_buttonsFitAPhoneWideWindow(data) {
            Localization.language = data.language
            root.width = 360
            openWith("ABC123")
            waitForRendering(dialog.contentItem)
            const frame = dialog.background
            verify(inside(frame, root), "dialog " + dialog.width + " wide in a window " + root.width + " wide")
            const cancel = findChild(dialog.footer, "cancelPairButton")
            const pair = findChild(dialog.footer, "pairTvButton")
            for (const button of [cancel, pair]) {
                verify(inside(button, frame), button.objectName)
                verify(findChild(button, "buttonText").implicitWidth <= button.width + 0.5, button.objectName + " cut")
            }
            verify(cancel.activeFocus)
            verify(findChild(cancel, "focusRing").visible)
            verify(!findChild(pair, "focusRing").visible)
            mouseClick(cancel)
            tryCompare(dialog, "visible", false)
            compare(PairingTesting.confirmed, [])
            root.width = 900
        }

        // A link can carry a code of any length: the dialog stays inside the window, its note and
        // its buttons clear of the code, which keeps its first lines.
        function test_aVeryLongCodeKeepsTheDialogWhole() {
            openWith("A".repeat(1500))
            waitForRendering(dialog.contentItem)
            const frame = dialog.background
            verify(inside(frame, root), "dialog " + frame.height + " high in a window " + root.height + " high")
            const note = root.findLabel(dialog.contentItem, "dialogNote")
            verify(inside(note, frame), "the note inside the dialog")
            const noteBottom = note.mapToItem(root, 0, note.height).y
            for (const name of ["cancelPairButton", "pairTvButton"]) {
                const button = findChild(dialog.footer, name)
                verify(inside(button, frame), name)
                verify(button.mapToItem(root, 0, 0).y >= noteBottom, name + " below the note")
            }
            verify(root.codeLabel().text.startsWith("AAAA"))
        }

        // Signed out, "Pair TV" says why it cannot pair, in the language of the app; the dialog
        // stays, with "Pair TV" still holding the keys.
        function test_signedOutSaysSoInTheAppsLanguage_data() {
            return [{ tag: "en", language: "en", says: "You must be signed in to pair a TV" },
                    { tag: "ru", language: "ru", says: "Чтобы подключить телевизор, нужно войти в аккаунт" },
                    { tag: "fr", language: "fr", says: "Vous devez être connecté pour associer une TV" }]
        }
        function test_signedOutSaysSoInTheAppsLanguage(data) {
            Localization.language = data.language
            PairingTesting.signedIn = false
            openWith("ABC123")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            const error = root.findLabel(dialog.contentItem, "dialogError")
            tryVerify(() => error.text.indexOf(data.says) >= 0, 2000, error.text)
            verify(error.text.indexOf(Localization.tr("pairing.error_prefix", data.language)) >= 0)
            compare(PairingTesting.confirmed, [])
            verify(dialog.opened)
            tryVerify(() => findChild(dialog.footer, "pairTvButton").activeFocus)
            Localization.language = "en"
        }

        function test_pairTvChosenOnPurposePairs() {
            openWith("ABC123")
            dialog.focusButton(0)
            keyClick(Qt.Key_Right)
            verify(findChild(dialog.footer, "pairTvButton").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(PairingTesting, "confirmed", ["ABC123"])
            tryCompare(dialog, "visible", false)
        }
    }
}
