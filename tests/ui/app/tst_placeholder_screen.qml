import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.L10n

// A page not built yet never shows its class name: a welcome page shows the product and the way
// to sign in, any other a readable title and a translated "Coming soon". On a welcome page the
// first focus is seen on its Sign In button.
Item {
    id: root
    width: 1280
    height: 720

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: placeholder; PlaceholderScreen {} }
    Component { id: placeholderComponent; PlaceholderScreen { anchors.fill: parent } }

    TestCase {
        name: "PlaceholderScreen"
        when: windowShown

        function cleanup() {
            Localization.language = "en"
        }

        function test_welcomeShowsItsFirstFocus() {
            const page = stack.push(placeholder, { screenName: "TVWelcomeScreen" }, StackView.Immediate)
            const signIn = findChild(page, "placeholderSignIn")
            tryVerify(() => signIn.activeFocus)
            verify(signIn.visualFocus)
            keyClick(Qt.Key_Right)
            verify(!signIn.activeFocus)
            keyClick(Qt.Key_Left)
            verify(signIn.activeFocus && signIn.visualFocus)
            stack.clear(StackView.Immediate)
        }

        function test_showsNoClassName_data() {
            return [
                { tag: "welcome", screen: "ImmersiveWelcomeScreen", title: "Zuvelo", note: "Live TV, movies and series in one place",
                  noteDe: "Live-TV, Filme und Serien an einem Ort", signIn: true },
                { tag: "tv welcome", screen: "TVWelcomeScreen", title: "Zuvelo", note: "Live TV, movies and series in one place",
                  noteDe: "Live-TV, Filme und Serien an einem Ort", signIn: true },
                { tag: "other", screen: "MovieDetailsScreen", title: "Movie Details", note: "Coming soon",
                  noteDe: "Demnächst verfügbar", signIn: false },
            ]
        }
        function test_showsNoClassName(data) {
            const page = createTemporaryObject(placeholderComponent, root, { screenName: data.screen })
            verify(page)
            const title = findChild(page, "placeholderTitle")
            const note = findChild(page, "placeholderNote")
            compare(title.text, data.title)
            compare(note.text, data.note)
            compare(findChild(page, "placeholderSignIn").visible, data.signIn)
            if (data.signIn)
                compare(findChild(page, "placeholderSignIn").text, "Sign In")
            Localization.language = "de"
            compare(note.text, data.noteDe)
            if (data.signIn)
                compare(findChild(page, "placeholderSignIn").text, "Anmelden")
        }
    }
}
