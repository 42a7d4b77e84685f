import QtQuick
import QtTest
import Zuvelo.Screens.Welcome
import Zuvelo.Testing.Welcome
import Zuvelo.L10n
import Zuvelo.Theme

// The questionnaire by keys alone: the pages that block, the order of the choices, the exact
// text stored, "Skip", and a failed write that stays with a red message.
Item {
    id: root
    width: 1280; height: 800
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    Component { id: screen; OnboardingScreen { anchors.fill: parent } }

    TestCase {
        name: "Onboarding"
        when: windowShown
        property var page
        function find(name) { return findChild(page, name) }
        function init() { WelcomeHooks.reset(); page = createTemporaryObject(screen, root) }
        function cleanup() { Localization.language = "en"; root.height = 800 }
        function focusOn(name) { find(name).forceActiveFocus(Qt.TabFocusReason) }
        function choose(name) { focusOn(name); keyClick(Qt.Key_Return) }
        function next() { focusOn("continueButton"); keyClick(Qt.Key_Return) }

        function test_answersInSelectionOrder() {
            tryVerify(() => find("continueButton").activeFocus)
            compare(find("pageLabel").text, "1/5")
            keyClick(Qt.Key_Return)
            tryCompare(find("pageLabel"), "text", "2/5")
            tryVerify(() => find("language_English").activeFocus)   // the first choice takes focus
            verify(!find("continueButton").enabled)
            keyClick(Qt.Key_Right); keyClick(Qt.Key_Right)
            verify(find("language_French").activeFocus)
            keyClick(Qt.Key_Return)
            verify(find("continueButton").enabled)
            choose("language_English")
            choose("language_French")
            verify(find("continueButton").enabled)
            choose("language_French")
            next()
            tryCompare(find("pageLabel"), "text", "3/5")
            verify(!find("continueButton").enabled)
            choose("type_Sports")
            choose("type_Live TV")
            next()
            tryCompare(find("pageLabel"), "text", "4/5")
            keyClick(Qt.Key_Escape)                    // back keeps the answers
            tryCompare(find("pageLabel"), "text", "3/5")
            verify(find("continueButton").enabled)
            next()
            choose("genre_Drama")
            next()
            tryCompare(find("pageLabel"), "text", "5/5")
            choose("region_Europe")
            choose("region_Asia")
            focusOn("hdOnlySwitch")
            keyClick(Qt.Key_Space)
            next()
            compare(WelcomeHooks.storedPreferences,
                    '{"languages":["English","French"],"contentTypes":["Sports","Live TV"],"favoriteGenres":["Drama"],'
                    + '"region":"Asia","country":null,"hdOnly":true,"onboardingCompleted":true}')
            compare(WelcomeHooks.lastMode, "go")
            compare(WelcomeHooks.lastLocation, "/home")
        }

        // At 1280 x 720 the welcome page stands in the middle of the window, its three rows'
        // texts in one line.
        function test_welcomePageCentred() {
            root.height = 720
            tryVerify(() => find("continueButton").activeFocus)
            const title = find("welcomeTitle")
            const feature = find("welcomeFeature_0")
            for (const item of [title, feature]) {
                const centre = item.mapToItem(page, item.width / 2, 0).x
                verify(Math.abs(centre - page.width / 2) <= 2, item.objectName + " centred at " + centre)
            }
            const textsX = [0, 1, 2].map(i => findChild(find("welcomeFeature_" + i), "welcomeFeatureTexts").mapToItem(page, 0, 0).x)
            compare(textsX[1], textsX[0])
            compare(textsX[2], textsX[0])
        }

        // At 1280 x 720, in either reading direction: the HD-only switch sits at the trailing
        // edge of its row, the texts take the rest.
        function test_hdSwitchAtTheRowsEnd_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_hdSwitchAtTheRowsEnd(data) {
            Localization.language = data.language
            root.height = 720
            for (const name of ["", "language_English", "type_Movies", "genre_Drama"]) {
                if (name !== "")
                    choose(name)
                next()
            }
            tryCompare(find("pageLabel"), "text", "5/5")
            const hd = find("hdOnlySwitch")
            const row = hd.parent.parent
            const area = hd.mapToItem(row, 0, 0, hd.width, hd.height)
            if (data.language === "ar")
                verify(area.x <= 24, "the switch starts at " + area.x)
            else
                verify(area.x + area.width >= row.width - 24, "the switch ends at " + (area.x + area.width) + " of " + row.width)
        }

        // The page shown has the keys as soon as it shows, before the event loop turns again: a
        // key already on its way reaches the new page's first choice, not "Continue" again.
        function test_theNewPageHasTheKeysAtOnce() {
            tryVerify(() => find("continueButton").activeFocus)
            find("continueButton").clicked()
            verify(find("language_English").activeFocus)
            compare(find("pageLabel").text, "2/5")
        }

        function test_skipStoresTheDefaults() {
            tryVerify(() => find("continueButton").activeFocus)
            keyClick(Qt.Key_Left)
            verify(find("skipButton").activeFocus)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.storedPreferences,
                    '{"languages":[],"contentTypes":["Live TV","Movies","Series"],"favoriteGenres":[],'
                    + '"region":null,"country":null,"hdOnly":false,"onboardingCompleted":true}')
            compare(WelcomeHooks.lastLocation, "/home")
        }

        function test_failedWriteStaysWithARedMessage() {
            WelcomeHooks.failWrites = true
            tryVerify(() => find("continueButton").activeFocus)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.calls, 0)
            compare(find("pageLabel").text, "1/5")
            const snack = find("snackBar")
            verify(snack.visible)
            compare(String(snack.color), "#ff5252")
        }
    }
}
