import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Info
import Zuvelo.L10n
import Zuvelo.Theme
import Zuvelo.Testing.Info
import Zuvelo.Testing

// The contact, privacy and terms pages: their sections, the keys (one ring, arrows, Return,
// Escape), the contact links (app first, web second, a red message when neither opens) and the
// twelve languages.
Item {
    id: root
    width: 1100; height: 760
    // Mirrored in Arabic, as the app's window is.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    Component { id: contactPage; ContactUsScreen { anchors.fill: parent } }
    Component { id: privacyPage; PrivacyPolicyScreen { anchors.fill: parent } }
    Component { id: termsPage; TermsOfServiceScreen { anchors.fill: parent } }

    UiTestCase {
        name: "InfoScreens"
        when: windowShown

        function init() {
            InfoTesting.reset()
            Localization.language = "en"
        }
        function cleanup() { Localization.language = "en" }
        function page(component) {
            const p = createTemporaryObject(component, root)
            waitForRendering(p)
            return p
        }
        function ringed(p) {
            const item = p.Window.activeFocusItem
            return item ? item.objectName : ""
        }

        function test_sectionsInOrder_data() {
            return [
                { tag: "privacy", component: privacyPage, prefix: "privacySection_",
                  titles: ["Introduction", "1. Information We Collect", "2. How We Use Your Information",
                           "3. Data Storage and Security", "4. Third-Party Services", "5. Your Rights (GDPR)",
                           "6. Data Retention", "7. Children's Privacy", "8. International Data Transfers",
                           "9. Changes to This Policy", "10. Contact Us"] },
                { tag: "terms", component: termsPage, prefix: "termsSection_",
                  titles: ["Agreement to Terms", "1. Use License", "2. User Accounts",
                           "3. Content and Intellectual Property", "4. User Conduct", "5. Service Availability",
                           "6. Termination", "7. Disclaimer", "8. Limitation of Liability", "9. Changes to Terms",
                           "10. Governing Law", "11. Contact Information"] },
            ]
        }
        function test_sectionsInOrder(data) {
            const p = page(data.component)
            const column = findChild(p, "infoFlickable").contentItem.children[0]
            const cards = []
            for (let i = 0; i < column.children.length; ++i) {
                const c = column.children[i]
                if (c.objectName.startsWith(data.prefix))
                    cards.push(c)
            }
            compare(cards.map(c => c.title), data.titles)
            const last = cards[cards.length - 1].body
            verify(last.includes("@zuvelo_app"), last)
            verify(last.endsWith("Last Updated: December 2024"), last)
        }

        // What the app really does: no hashed credentials, no help centre that is not there.
        function test_privacyTextSaysWhatTheAppDoes() {
            const p = page(privacyPage)
            const body = findChild(p, "privacySection_security").body
            verify(body.includes("encrypted"), body)
            verify(!/hash/i.test(body), body)
            for (const lang of Localization.supportedLanguages) {
                Localization.language = lang
                for (const key of ["security", "retention", "rights"])
                    verify(!/help cent/i.test(Localization.tr("privacy." + key + ".body", lang)), lang + " " + key)
            }
        }

        // Text pages: the text has the ring and the arrows scroll it; Tab reaches the back button.
        function test_textPageScrollsWithTheKeys() {
            const p = page(privacyPage)
            const flick = findChild(p, "infoFlickable")
            verify(flick.activeFocus)
            verify(findChild(p, "textFocusRing").visible)
            verify(flick.contentHeight > flick.height)
            keyClick(Qt.Key_Down)
            verify(flick.contentY > 0)
            keyClick(Qt.Key_End)
            fuzzyCompare(flick.contentY, flick.contentHeight - flick.height, 1)
            keyClick(Qt.Key_Home)
            compare(flick.contentY, 0)
            keyClick(Qt.Key_Tab)
            compare(ringed(p), "backButton")
            verify(!findChild(p, "textFocusRing").visible, "one ring")
        }

        function test_escapeAndBackButtonLeave_data() {
            return [ { tag: "privacy", component: privacyPage, how: "escape" },
                     { tag: "terms", component: termsPage, how: "click" },
                     { tag: "contact", component: contactPage, how: "escape" } ]
        }
        function test_escapeAndBackButtonLeave(data) {
            const p = page(data.component)
            let closed = 0
            p.closed.connect(() => closed++)
            if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(p.backButton)
            compare(closed, 1)
        }

        // What holds the keys as a page opens wears the theme's ring, and no frame once they left.
        function test_focusedPartWearsTheThemesRing_data() {
            return [ { tag: "contact card", component: contactPage, frame: "telegramContactCard", away: Qt.Key_Up },
                     { tag: "policy text", component: privacyPage, frame: "textFocusRing", away: Qt.Key_Tab } ]
        }
        function test_focusedPartWearsTheThemesRing(data) {
            const p = page(data.component)
            const frame = findChild(p, data.frame)
            verifyThemesRing(frame, AppTheme, data.tag)
            keyClick(data.away)
            compare(ringed(p), "backButton")
            compare(framesShown(frame).length, 0, data.tag + ": a frame without the keys")
        }

        function test_contactCardsWithTheKeys() {
            const p = page(contactPage)
            compare(ringed(p), "telegramContactCard")
            compare(findChild(findChild(p, "telegramContactCard"), "cardHandle").text, "@zuvelo_app")
            compare(findChild(findChild(p, "xContactCard"), "cardTitle").text, "X (formerly Twitter)")
            keyClick(Qt.Key_Down)
            compare(ringed(p), "xContactCard")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(ringed(p), "backButton")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(InfoTesting.opened, ["https://t.me/zuvelo_app"])
        }

        // App link when an app handles it, else the web page; a red message when nothing opens.
        function test_contactLinks_data() {
            return [
                { tag: "telegram app", card: "telegramContactCard", app: true, opens: true, failure: "",
                  opened: ["tg://resolve?domain=zuvelo_app"], message: "" },
                { tag: "x web", card: "xContactCard", app: false, opens: true, failure: "",
                  opened: ["https://x.com/zuvelo_app"], message: "" },
                { tag: "telegram nothing opens", card: "telegramContactCard", app: true, opens: false, failure: "",
                  opened: ["tg://resolve?domain=zuvelo_app", "https://t.me/zuvelo_app"], message: "Could not open Telegram" },
                { tag: "x nothing opens", card: "xContactCard", app: false, opens: false, failure: "",
                  opened: ["https://x.com/zuvelo_app"], message: "Could not open X" },
                { tag: "x error", card: "xContactCard", app: false, opens: true, failure: "no handler list",
                  opened: [], message: "Error opening X: no handler list" },
            ]
        }
        function test_contactLinks(data) {
            const p = page(contactPage)
            InfoTesting.appInstalled = data.app
            InfoTesting.opens = data.opens
            InfoTesting.failure = data.failure
            mouseClick(findChild(p, data.card))
            tryCompare(InfoTesting, "opened", data.opened)
            const snack = findChild(p, "contactSnackBar")
            if (data.message === "") {
                wait(50)
                verify(!snack.visible)
            } else {
                tryCompare(snack, "visible", true)
                compare(findChild(snack, "snackBarText").text, data.message)
                tryCompare(snack, "visible", false, 4000)
            }
        }

        // Every page's texts exist in each language, and only English shows the English ones.
        // In Arabic the support hours read from the card's right: the title starts where the
        // rows' labels start.
        function test_supportHoursReadFromTheRightInArabic() {
            Localization.language = "ar"
            const p = page(contactPage)
            const card = findChild(p, "supportHoursCard")
            const title = findChild(card, "supportHoursTitle")
            const at = title.mapToItem(card, 0, 0).x
            fuzzyCompare(at + title.width, card.width - 18, 1)
        }

        function test_twelveLanguages() {
            const english = {}
            const keys = ["info.contact", "info.privacy", "info.terms", "contact.intro", "privacy.collect.body",
                          "terms.conduct.body", "drawer.logout_question", "connectivity.offline_banner"]
            for (const key of keys)
                english[key] = Localization.tr(key, "en")
            for (const lang of Localization.supportedLanguages) {
                for (const key of keys) {
                    const text = Localization.tr(key, lang)
                    verify(text !== key, lang + " lacks " + key)
                    if (lang !== "en")
                        verify(text !== english[key], lang + " repeats the English of " + key)
                }
            }
            const p = page(termsPage)
            Localization.language = "ja"
            compare(findChild(p, "pageTitle").text, "利用規約")
        }
    }
}
