import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Widgets
import Zuvelo.L10n
import Zuvelo.Testing.Info

// The side drawer: its entries in order (the home replaces the page stack, every other page goes
// on top), keys alone and clicks, and the sign-out: nothing happens without a yes; with one it
// always ends on the guest home, also when the server could not be told.
Item {
    id: root
    width: 1000; height: 800

    Button { id: host; objectName: "host"; text: "menu" }
    AppDrawer { id: drawer }

    TestCase {
        name: "AppDrawer"
        when: windowShown

        function init() {
            InfoTesting.reset()
            Localization.language = "en"
            host.forceActiveFocus()
            drawer.open()
            tryCompare(drawer, "opened", true)
        }
        function cleanup() {
            if (drawer.logoutDialog.visible)
                drawer.logoutDialog.close()
            drawer.close()
            tryCompare(drawer, "visible", false)
        }
        function entries() { return drawer.focusables() }
        function focused() { return entries().find(e => e.activeFocus) }

        function test_entriesInOrderWithTheirTexts() {
            const texts = entries().map(e => findChild(e, "entryLabel").text
                                        + (findChild(e, "entrySubtitle").visible ? " / " + findChild(e, "entrySubtitle").text : ""))
            compare(texts, ["Home", "Favorites", "Watch History / Continue where you left off", "My Account Settings",
                            "Pair TV Device / Scan QR code from TV", "Contact Us / Get help and support",
                            "Privacy Policy", "Terms of Service", "Logout"])
            compare(findChild(drawer.contentItem, "drawerSection_1").text, "SETTINGS")
            compare(findChild(drawer.contentItem, "drawerSection_2").text, "SUPPORT")
            // The build's version, from the one the project sets (the settings show it too).
            compare(findChild(drawer.contentItem, "drawerVersion").text, "v" + InfoTesting.projectVersion)
        }

        // A long subtitle wraps in its row instead of being cut short.
        function test_longSubtitlesWrap() {
            Localization.language = "de"
            const history = drawer.entry("history")
            const subtitle = findChild(history, "entrySubtitle")
            compare(subtitle.text, "Dort weitermachen, wo du aufgehört hast")
            verify(!subtitle.truncated)
            verify(subtitle.mapToItem(history, 0, subtitle.height).y <= history.height)
        }

        // A long title ("Политика конфиденциальности") takes a second line too, and its row
        // grows to hold it.
        function test_longTitlesWrap_data() {
            return [{ tag: "ru", language: "ru" }, { tag: "de", language: "de" }, { tag: "fr", language: "fr" },
                    { tag: "en", language: "en" }]
        }
        function test_longTitlesWrap(data) {
            Localization.language = data.language
            for (const entry of entries()) {
                const label = findChild(entry, "entryLabel")
                const subtitle = findChild(entry, "entrySubtitle")
                const last = subtitle.visible ? subtitle : label
                verify(!label.truncated, label.text)
                verify(label.contentWidth <= label.width, label.text)
                tryVerify(() => last.mapToItem(entry, 0, last.height).y <= entry.height, 1000, label.text)
            }
            if (data.language === "ru")
                verify(findChild(drawer.entry("privacy"), "entryLabel").lineCount === 2)
        }

        // Each entry reached with the arrows alone and opened with Return.
        function test_entriesOpenTheirPages_data() {
            return [
                { tag: "home", downs: 0, nav: "go /home" },
                { tag: "favorites", downs: 1, nav: "push /favorites" },
                { tag: "history", downs: 2, nav: "push /watch-history" },
                { tag: "settings", downs: 3, nav: "push /settings" },
                { tag: "pair", downs: 4, nav: "push /qr-scanner" },
                { tag: "contact", downs: 5, nav: "push /contact-us" },
                { tag: "privacy", downs: 6, nav: "push /privacy-policy" },
                { tag: "terms", downs: 7, nav: "push /terms-of-service" },
            ]
        }
        function test_entriesOpenTheirPages(data) {
            compare(focused(), entries()[0], "the first entry has the keys when the drawer opens")
            for (let i = 0; i < data.downs; ++i)
                keyClick(Qt.Key_Down)
            compare(focused().objectName, entries()[data.downs].objectName)
            keyClick(Qt.Key_Return)
            compare(InfoTesting.navigations, [data.nav])
            tryCompare(drawer, "visible", false)
        }

        function test_arrowsStopAtTheEndsAndAClickOpens() {
            keyClick(Qt.Key_Up)
            compare(focused(), entries()[0])
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Down)
            compare(focused().objectName, "drawerEntry_logout")
            mouseClick(drawer.entry("favorites"))
            compare(InfoTesting.navigations, ["push /favorites"])
        }

        function test_escapeClosesTheDrawer() {
            keyClick(Qt.Key_Escape)
            tryCompare(drawer, "visible", false)
            compare(InfoTesting.navigations, [])
        }

        // "Cancel", Escape: signed in as before, nothing cleared, the drawer still open.
        function test_logoutNeedsAYes_data() {
            return [ { tag: "cancel", key: Qt.Key_Return }, { tag: "escape", key: Qt.Key_Escape } ]
        }
        function test_logoutNeedsAYes(data) {
            drawer.entry("logout").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(drawer.logoutDialog, "opened", true)
            verify(findChild(drawer.logoutDialog.footer, "drawerLogoutCancel").activeFocus, "Cancel has the keys first")
            keyClick(data.key)
            tryCompare(drawer.logoutDialog, "visible", false)
            compare(InfoTesting.steps, [])
            compare(InfoTesting.navigations, [])
            verify(drawer.opened)
            verify(drawer.entry("logout").activeFocus, "the keys come back to Logout")
        }

        // Offline or not, the sign-out completes here and ends on the guest home; the message
        // says whether the server heard of it.
        function test_logoutEndsOnTheGuestHome_data() {
            return [ { tag: "online", told: true, key: "drawer.logout_success", success: true },
                     { tag: "offline", told: false, key: "signout.server_unreachable", success: false } ]
        }
        function test_logoutEndsOnTheGuestHome(data) {
            const messages = []
            const record = (key, success, duration) => messages.push([key, success, duration])
            AppDrawerController.message.connect(record)
            drawer.entry("logout").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(drawer.logoutDialog, "opened", true)
            keyClick(Qt.Key_Right)  // "Logout", drawn right of "Cancel"
            verify(findChild(drawer.logoutDialog.footer, "drawerLogoutConfirm").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(AppDrawerController, "signingOut", true)
            compare(InfoTesting.steps, ["clear", "signOut"])
            const progress = findChild(drawer, "drawerLogoutProgress")
            tryCompare(progress, "visible", true)
            keyClick(Qt.Key_Escape)
            verify(progress.visible, "the spinner cannot be dismissed")
            verify(drawer.visible, "the drawer stays beneath it")
            AppDrawerController.logout()  // a second request while one runs
            InfoTesting.finishSignOut(data.told)
            tryCompare(AppDrawerController, "signingOut", false)
            AppDrawerController.message.disconnect(record)
            compare(InfoTesting.steps, ["clear", "signOut"], "one sign-out only")
            compare(InfoTesting.navigations, ["go /guest"])
            compare(messages, [[data.key, data.success, data.success ? 2000 : 4000]])
            tryCompare(drawer, "visible", false)
            tryCompare(progress, "visible", false)
        }

        // In Arabic the section titles start at the right with the entries, and the chevrons
        // point to the left, where the entries lead.
        function test_arabicReadsFromTheRight() {
            drawer.close()
            tryCompare(drawer, "visible", false)
            Localization.language = "ar"
            // From the window's content down, as the application window mirrors: popups too.
            const top = root.Window.contentItem
            top.LayoutMirroring.childrenInherit = true
            top.LayoutMirroring.enabled = true
            drawer.open()
            tryCompare(drawer, "opened", true)
            const section = findChild(drawer.contentItem, "drawerSection_1")
            const row = drawer.entry("settings")
            const rowRight = row.mapToItem(root, row.width, 0).x
            const textEnd = section.mapToItem(root, section.width - section.rightPadding, 0).x
            verify(section.effectiveHorizontalAlignment === Text.AlignRight, "right-aligned")
            verify(Math.abs(rowRight - textEnd) <= 24, "ends at " + textEnd + ", the row at " + rowRight)
            compare(findChild(row, "entryChevron").text, "\uF141")
            top.LayoutMirroring.enabled = false
            Localization.language = "en"
        }

        function test_textsFollowTheLanguage() {
            Localization.language = "fr"
            compare(findChild(drawer.entry("logout"), "entryLabel").text, "Déconnexion")
            compare(findChild(drawer.contentItem, "drawerSection_2").text, "ASSISTANCE")
            Localization.language = "en"
        }
    }
}
