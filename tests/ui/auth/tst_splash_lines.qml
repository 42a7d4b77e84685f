import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.L10n
import Zuvelo.Widgets
import Zuvelo.Testing

// The splash's line under the logo is in the chosen language, in each of the twelve, and follows
// a change of language made while it shows (its own language selector makes one).
Item {
    id: root
    width: 1280; height: 720

    StackView { id: stack; anchors.fill: parent }
    Connections {
        target: AppRouter
        function onPageReady(screen, properties, mode) {
            if (screen === "SplashScreen")
                stack.replace(null, "qrc:/qt/qml/Zuvelo/Screens/Splash/SplashScreen.qml", properties)
        }
    }

    UiTestCase {
        name: "SplashLines"
        when: windowShown

        function cleanup() { Localization.language = "en" }

        function test_theLineIsInEachLanguage() {
            Localization.language = "en"
            AppRouter.go("/")
            const line = find("loadingText", stack)
            tryCompare(stack, "busy", false)
            const english = line.text
            verify(english.endsWith("..."), english)
            for (const language of LanguageTable.languages) {
                Localization.language = language.code
                verify(line.text !== "" && !line.text.startsWith("splash."), language.code + ": " + line.text)
                if (language.code !== "en")
                    verify(line.text !== english, language.code + " shows the English line")
            }
        }
    }
}
