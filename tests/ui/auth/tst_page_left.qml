import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.Testing
import Zuvelo.Testing.Auth

// A page's call that ends after the page was left changes nothing: the sign-in page left with
// Escape while its sign-in call runs, and the splash left for another page while it waits out
// its minimum display time. The pages stand in a stack fed by the router, as in the window.
Item {
    id: root
    width: 1280; height: 720

    StackView { id: stack; anchors.fill: parent; focus: true }
    // Pages other than the two under test are plain stand-ins named after their screen.
    Component { id: standIn; Page { } }
    property var shown: []
    Connections {
        target: AppRouter
        function onPageReady(screen, properties, mode) {
            root.shown = root.shown.concat([screen])
            const url = screen === "LoginScreen" ? "qrc:/qt/qml/Zuvelo/Screens/Auth/LoginScreen.qml"
                      : screen === "SplashScreen" ? "qrc:/qt/qml/Zuvelo/Screens/Splash/SplashScreen.qml" : ""
            const page = url !== "" ? url : standIn
            const props = url !== "" ? properties : { objectName: screen }
            if (mode === AppRouter.ReplaceStack)
                stack.replace(null, page, props)
            else
                stack.push(page, props)
        }
    }
    // Escape is "back", as in the window.
    Shortcut { sequence: "Esc"; enabled: stack.depth > 1; onActivated: stack.pop() }

    UiTestCase {
        name: "PageLeft"
        when: windowShown

        function init() {
            root.shown = []
            AppRouter.go("/contact-us")
            tryCompare(stack, "busy", false)
            root.shown = []
        }
        function cleanup() {
            if (AuthTesting.pending > 0)
                AuthTesting.release()
        }

        function signInAndHold() {
            AppRouter.push("/login")
            const page = find("loginScreen", stack)
            tryCompare(stack, "busy", false)
            find("emailField", page).text = "a@b.c"
            find("passwordField", page).text = "secret-1"
            mouseClick(find("signInButton", page))
            tryCompare(AuthTesting, "pending", 1)
            verify(LoginController.loading)
        }

        function test_signInAnsweredOnThePageGoesHome() {
            signInAndHold()
            root.shown = []
            AuthTesting.release()
            tryVerify(() => root.shown.indexOf("AdaptiveNavigationScreen") >= 0, 3000)
        }

        function test_signInAnsweredAfterEscapeGoesNowhere() {
            signInAndHold()
            root.shown = []
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
            tryVerify(() => !LoginController.loading)  // the page went, and said so
            AuthTesting.release()
            tryCompare(AuthTesting, "pending", 0)
            wait(300)
            compare(root.shown, [])
            compare(stack.currentItem.objectName, "ContactUsScreen")
        }

        function test_splashLeftDuringItsWaitGoesNowhere() {
            AppRouter.go("/")
            find("splashScreen", stack)
            wait(600)  // the decision runs and waits out the minimum display time
            AppRouter.go("/privacy-policy")
            tryCompare(stack, "busy", false)
            wait(1500)  // past the splash's minimum display time
            compare(root.shown, ["SplashScreen", "PrivacyPolicyScreen"])
            compare(stack.currentItem.objectName, "PrivacyPolicyScreen")
        }

        function test_splashStayedGoesToItsDestination() {
            AppRouter.go("/")
            find("splashScreen", stack)
            tryVerify(() => root.shown.indexOf("WelcomingGuestScreen") >= 0, 4000)
        }
    }
}
