import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.Screens.Settings
import Zuvelo.Screens.Settings.Testing
import Zuvelo.L10n
import Zuvelo.Theme

// The settings tab of the TV shell, driven by key events only.
Item {
    id: root
    width: 1280
    height: 800

    FakeTVCatalogue { id: catalogue }
    Component { id: settingsRowComponent; SettingsRow { width: 400; title: "Language"; icon: "language" } }
    Component { id: shellComponent; ModernTVNavigationScreen { anchors.fill: parent } }
    // A window mirrored in Arabic as the app's is, its dialogs included.
    Component {
        id: mirroredWindowComponent
        Window {
            width: 1280; height: 800
            visible: true
            LayoutMirroring.enabled: AppTheme.mirrored
            LayoutMirroring.childrenInherit: true
            property alias shell: windowShell
            ModernTVNavigationScreen { id: windowShell; anchors.fill: parent; initialTabIndex: 5 }
        }
    }
    SignalSpy { id: pages; target: SettingsController; signalName: "pageRequested" }
    // The page "/settings" of the touch layout, in the window's page stack.
    Component {
        id: pageStackComponent
        StackView { anchors.fill: parent; focus: true; initialItem: Item { } }
    }
    Component { id: settingsPageComponent; SettingsScreen { } }
    Component { id: pageAboveComponent; Item { } }
    // A narrow window, as on half of a small screen.
    Item { id: narrow; width: 440; height: 800 }
    // A phone-wide window.
    Item { id: phone; width: 360; height: 740 }

    UiTestCase {
        name: "SettingsScreen"
        when: windowShown

        function init() {
            // The keys come back to the tests' own window after a test whose window took them.
            if (!root.Window.window.active) {
                root.Window.window.requestActivate()
                tryVerify(() => root.Window.window.active)
            }
            catalogue.reset()
            catalogue.generate(3, [])
            TVServices.source = catalogue
            FakeSettings.reset()
            FakeSettings.account = {
                id: "u-1", email: "ann@example.com", name: "Ann", status: "active",
                phone: "", created_at: new Date(Date.now() - 45 * 86400000).toISOString()
            }
            FakeSettings.counts = { has_content: true, live_channels: 120, vod_content: 950, series_content: 600 }
            pages.clear()
        }
        function cleanup() {
            Localization.language = "en"
            root.height = 800
        }

        // Settings chosen in the sidebar with the keys: focus lands in the list after a frame.
        function enterSettings() {
            const shell = createTemporaryObject(shellComponent, root, { initialTabIndex: 5 })
            tryVerify(() => shell.entry(5).activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => find("accountRow_name", shell).activeFocus)
            return shell
        }

        // Opened as a page, the keys start on its back button while the account is read, then go
        // to the first row, and stay on their row after a page above it closes.
        // A settings row shows the theme's one ring while it has the keys, no second ring.
        function test_aFocusedRowWearsTheThemesRing() {
            const row = createTemporaryObject(settingsRowComponent, root)
            compare(framesShown(row).length, 0)
            row.forceActiveFocus()
            const frames = framesShown(row)
            compare(frames.length, 1)
            compare(frames[0].objectName, "focusRing")
            compare(frames[0].border.width, AppTheme.focusRingWidth)
            verify(Qt.colorEqual(frames[0].border.color, AppTheme.focusRing), frames[0].border.color)
        }

        function test_asAPageTheKeysStartOnBackThenTheFirstRow() {
            FakeSettings.holdAccount = true
            const stack = createTemporaryObject(pageStackComponent, root)
            stack.push(settingsPageComponent, {}, StackView.Immediate)
            const page = stack.currentItem
            tryVerify(() => find("settingsBackButton", page).activeFocus)
            FakeSettings.releaseAccount()
            tryVerify(() => find("accountRow_name", page).activeFocus)
            keyClick(Qt.Key_Down)
            const row = focused()
            verify(row !== find("accountRow_name", page))
            stack.push(pageAboveComponent, {}, StackView.Immediate)
            stack.pop(StackView.Immediate)
            tryVerify(() => focused() === row)
            stack.pop(StackView.Immediate)
        }

        function test_upAndDownWalkTheListAndLeftGoesBackToTheSidebar() {
            const shell = enterSettings()
            const order = ["accountRow_name", "accountRow_email", "accountRow_edit", "accountRow_status",
                           "accountRow_member_since", "telegramLinkButton", "myDevicesRow", "pairTvRow", "autoplaySwitch",
                           "healthButton", "languageRow", "feedbackRow", "contactUsRow", "versionRow",
                           "privacyPolicyRow", "termsOfServiceRow", "signOutRow"]
            for (let i = 1; i < order.length; ++i) {
                keyClick(Qt.Key_Down)
                compare(focused().objectName, order[i])
            }
            keyClick(Qt.Key_Down)  // the list stops at its end
            compare(focused().objectName, "signOutRow")
            keyClick(Qt.Key_Up); keyClick(Qt.Key_Up); keyClick(Qt.Key_Up)
            compare(focused().objectName, "versionRow")
            keyClick(Qt.Key_Return)  // information only
            compare(pages.count, 0)
            keyClick(Qt.Key_Left)
            tryVerify(() => shell.entry(5).activeFocus)
            verify(shell.sidebarFocused)
            // Entering again puts focus back where it was.
            keyClick(Qt.Key_Right)
            tryVerify(() => focused() && focused().objectName === "versionRow")
        }

        // Back leaves the settings for the sidebar as Left does, from any row, and the row is kept
        // for the way in again.
        function test_backKeysReturnToTheSidebar_data() {
            return [
                { tag: "left", key: Qt.Key_Left, row: "autoplaySwitch" },
                { tag: "escape", key: Qt.Key_Escape, row: "autoplaySwitch" },
                { tag: "back", key: Qt.Key_Back, row: "languageRow" },
            ]
        }
        function test_backKeysReturnToTheSidebar(data) {
            const shell = enterSettings()
            while (focused().objectName !== data.row)
                keyClick(Qt.Key_Down)
            keyClick(data.key)
            verify(shell.sidebarFocused)
            tryVerify(() => shell.entry(5).activeFocus)
            compare(shell.selectedId, "settings")
            keyClick(Qt.Key_Right)
            tryVerify(() => focused() && focused().objectName === data.row)
        }

        // In the smallest desktop window the list scrolls; back up at a card's first row, the
        // card's title shows whole above it.
        function test_upToACardsFirstRowShowsItsTitle() {
            Localization.language = "de"
            root.height = 600
            const shell = enterSettings()
            for (let i = 0; i < 8; ++i)
                keyClick(Qt.Key_Down)
            compare(focused().objectName, "autoplaySwitch")
            for (let i = 0; i < 8; ++i)
                keyClick(Qt.Key_Up)
            compare(focused().objectName, "accountRow_name")
            let view = focused().parent
            while (view.contentY === undefined)
                view = view.parent
            const title = find("sectionTitle", find("accountSection", shell))
            tryVerify(() => title.mapToItem(view, 0, 0).y >= 0, 1000, "the card's title under the edge")
        }

        // The window made smaller keeps the row that has the keys in view.
        function test_focusedRowStaysInViewWhenTheWindowShrinks() {
            const shell = enterSettings()
            while (focused().objectName !== "languageRow")
                keyClick(Qt.Key_Down)
            const row = focused()
            let view = row.parent
            while (view.contentY === undefined)
                view = view.parent
            const shown = () => {
                const top = row.mapToItem(view, 0, 0).y
                return top >= 0 && top + row.height <= view.height
            }
            verify(shown())
            root.height = 600
            tryVerify(shown, 1000, "the focused row below the edge")
        }

        function test_rowsOpenTheirPages() {
            enterSettings()
            while (focused().objectName !== "myDevicesRow")
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(pages.count, 1)
            compare(pages.signalArguments[0][0], "/my-devices")
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "pairTvRow")
            keyClick(Qt.Key_Return)
            compare(pages.signalArguments[1][0], "/qr-scanner")
            keyClick(Qt.Key_Down); keyClick(Qt.Key_Down); keyClick(Qt.Key_Down); keyClick(Qt.Key_Down)
            compare(focused().objectName, "feedbackRow")
            keyClick(Qt.Key_Return)
            compare(pages.signalArguments[2][0], "/feedback")
            // The information pages, open to anyone, from their rows.
            for (const [row, page] of [["contactUsRow", "/contact-us"], ["privacyPolicyRow", "/privacy-policy"],
                                       ["termsOfServiceRow", "/terms-of-service"]]) {
                while (focused().objectName !== row)
                    keyClick(Qt.Key_Down)
                keyClick(Qt.Key_Return)
                compare(pages.signalArguments[pages.count - 1][0], page)
            }
            compare(pages.count, 6)
        }

        function test_autoplaySwitchSavesAndTellsForOneSecond() {
            const shell = enterSettings()
            while (focused().objectName !== "autoplaySwitch")
                keyClick(Qt.Key_Down)
            verify(focused().checked)  // nothing stored: on
            keyClick(Qt.Key_Return)
            compare(FakeSettings.storedAutoplay, false)
            verify(!focused().checked)
            const screen = find("settingsScreen", shell)
            verify(screen.snackBar.visible)
            compare(screen.snackBar.text, "Autoplay disabled")
            tryVerify(() => !screen.snackBar.visible, 1500)
            wait(0)
            verify(!screen.snackBar.visible)
        }

        function test_healthCardShowsStatusAndColumns_data() {
            return [
                { tag: "incomplete", counts: { has_content: true, live_channels: 120, vod_content: 950, series_content: 600 },
                  status: "Incomplete", percents: ["100%", "95%", "100%"] },
                { tag: "no content", counts: { has_content: false, live_channels: 60, vod_content: 400, series_content: 0 },
                  status: "No Content", percents: ["60%", "40%", "0%"] },
                { tag: "check failed", fail: true, status: "Could not check", percents: [] },
            ]
        }
        function test_healthCardShowsStatusAndColumns(data) {
            if (data.counts)
                FakeSettings.counts = data.counts
            if (data.fail)
                FakeSettings.failing = ["checkContent"]
            const shell = enterSettings()
            const status = find("healthStatus", shell)
            compare(status.text, data.status)
            const keys = ["stat_channels", "stat_movies", "stat_series"]
            for (let i = 0; i < data.percents.length; ++i)
                compare(find(keys[i], shell).children[2].text, data.percents[i])
            verify(find("stat_channels", shell).parent.visible === data.percents.length > 0)
        }

        function test_editProfileTakesFocusKeepsLeftAndIsReadAgain() {
            const shell = enterSettings()
            keyClick(Qt.Key_Down); keyClick(Qt.Key_Down)
            compare(focused().objectName, "accountRow_edit")
            keyClick(Qt.Key_Return)
            const dialog = find("settingsScreen", shell).editDialog
            tryVerify(() => dialog.opened)
            compare(focused().objectName, "editName")
            compare(focused().text, "Ann")
            keyClick(Qt.Key_Left)  // the field uses it: the dialog stays, the sidebar does not get focus
            verify(dialog.visible)
            verify(!shell.sidebarFocused)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_L); keyClick(Qt.Key_E); keyClick(Qt.Key_E)
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "editPhone")
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            compare(FakeSettings.account.name, "Ann lee")
            compare(FakeSettings.account.phone, "5")
            tryCompare(find("accountRow_name", shell), "subtitle", "Ann lee")
            verify(find("accountRow_phone", shell))
            tryVerify(() => focused() && focused().objectName === "accountRow_edit")
        }

        // "Refresh status" reads the account again and keeps the keys: the card stays linked
        // while the read runs, and the button with it.
        function test_telegramRefreshKeepsTheKeys() {
            FakeSettings.account = Object.assign({}, FakeSettings.account, { telegram_chat_id: "42", telegram_handle: "ann" })
            const shell = enterSettings()
            while (focused().objectName !== "telegramRefresh")
                keyClick(Qt.Key_Down)
            FakeSettings.holdAccount = true
            keyClick(Qt.Key_Return)
            // While the read runs (the account rows are hidden) and after it.
            wait(50)
            compare(focused() && focused().objectName, "telegramRefresh")
            verify(focused().visible)
            FakeSettings.releaseAccount()
            tryVerify(() => find("accountSection", shell).visible)
            compare(focused() && focused().objectName, "telegramRefresh")
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "myDevicesRow")
        }

        // Where a label's text ends on the right, in the window's coordinates.
        function textRight(label) {
            const align = label.effectiveHorizontalAlignment
            const start = align === Text.AlignRight ? label.width - label.contentWidth
                        : align === Text.AlignHCenter ? (label.width - label.contentWidth) / 2 : 0
            return rectIn(label, null).x + start + label.contentWidth
        }

        // In Arabic the dialog reads from the right: its title and the fields' labels end at the
        // right edge of the fields.
        // The settings tab in Arabic, in a mirrored window of its own that has the keys.
        function enterMirroredSettings() {
            Localization.language = "ar"
            const window = createTemporaryObject(mirroredWindowComponent, root)
            window.requestActivate()
            tryVerify(() => window.active)
            tryVerify(() => window.shell.entry(5).activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => find("accountRow_name", window.shell).activeFocus)
            return window
        }

        function test_editDialogReadsFromTheRightInArabic() {
            const window = enterMirroredSettings()
            const shell = window.shell
            keyClick(Qt.Key_Down); keyClick(Qt.Key_Down)
            compare(window.activeFocusItem.objectName, "accountRow_edit")
            keyClick(Qt.Key_Return)
            const dialog = find("settingsScreen", shell).editDialog
            tryVerify(() => dialog.opened)
            verify(dialog.mirrored)
            const field = find("editName", dialog.contentItem)
            const edge = rectIn(field, null).x + field.width
            for (const name of ["editTitle", "editNameLabel", "editPhoneLabel", "editCountryLabel"]) {
                const label = find(name, dialog.contentItem)
                verify(label.text.length > 0, name)
                fuzzyCompare(textRight(label), edge, 1, name)
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
        }

        // In Arabic the health card's status starts at its right: the icon against the card's
        // edge, the caption and the status beside it.
        function test_healthStatusReadsFromTheRightInArabic() {
            const window = enterMirroredSettings()
            const card = find("healthCard", window.shell)
            tryVerify(() => card.visible)
            const row = find("healthStatusRow", card)
            fuzzyCompare(rectIn(row, null).x + row.width, rectIn(card, null).x + card.width - 14, 1, "healthStatusRow")
            const iconLeft = rectIn(find("healthStatusIcon", card), null).x
            for (const name of ["healthStatusCaption", "healthStatus"])
                fuzzyCompare(textRight(find(name, card)), iconLeft - 10, 1, name)
        }

        function test_editProfileRefusesAnEmptyNameAndKeepsWhatWasTyped() {
            const shell = enterSettings()
            keyClick(Qt.Key_Down); keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            const screen = find("settingsScreen", shell)
            tryVerify(() => screen.editDialog.opened)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Return)
            verify(screen.editDialog.visible)
            compare(screen.snackBar.text, "Please enter your name")
            compare(FakeSettings.calls.indexOf("updateProfile"), -1)
            FakeSettings.failing = ["updateProfile"]
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            verify(screen.editDialog.visible)
            compare(screen.snackBar.text, "Failed to update profile: Exception: network down")
            compare(focused().text, "b")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !screen.editDialog.visible)
            tryVerify(() => focused() && focused().objectName === "accountRow_edit")
        }

        function test_signOutAsksFirst() {
            const shell = enterSettings()
            while (focused().objectName !== "signOutRow")
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            const dialog = find("settingsScreen", shell).signOutDialog
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(FakeSettings.calls.indexOf("signOut"), -1)
            tryVerify(() => focused() && focused().objectName === "signOutRow")
            keyClick(Qt.Key_Return)
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryVerify(() => FakeSettings.calls.indexOf("signOut") >= 0)
            tryCompare(pages, "count", 1)
            compare(pages.signalArguments[0][0], "/login")
        }

        function test_languageSheetSwitchesTheScreen() {
            const shell = enterSettings()
            while (focused().objectName !== "languageRow")
                keyClick(Qt.Key_Down)
            compare(focused().subtitle, "🇬🇧  English")
            keyClick(Qt.Key_Return)
            const sheet = find("settingsScreen", shell).languageSheet
            tryVerify(() => sheet.opened)
            compare(focused().objectName, "language_en")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.visible)
            compare(Localization.language, "fr")
            compare(find("settingsTitle", shell).text, "Paramètres")
            compare(find("languageRow", shell).subtitle, "🇫🇷  Français")
        }

        // The sheet has no Cancel: a click beside it closes it with the language unchanged and
        // the keys back on the language row, as Escape does.
        function test_languageSheetClosesOnAClickBesideIt_data() {
            return [{ tag: "click", click: true }, { tag: "escape", click: false }]
        }
        function test_languageSheetClosesOnAClickBesideIt(data) {
            const shell = enterSettings()
            while (focused().objectName !== "languageRow")
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            const sheet = find("settingsScreen", shell).languageSheet
            tryVerify(() => sheet.opened)
            if (data.click)
                mouseClick(root, root.width - 20, root.height / 2)
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            compare(Localization.language, "en")
            tryVerify(() => focused() && focused().objectName === "languageRow")
        }

        // In the smallest desktop window the twelve rows are taller than the window: the sheet
        // stays inside it and the current language, the last row, shows with its ring.
        function test_languageSheetFitsAShortWindow() {
            Localization.language = "ru"
            root.height = 600
            const shell = enterSettings()
            while (focused().objectName !== "languageRow")
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            const sheet = find("settingsScreen", shell).languageSheet
            tryVerify(() => sheet.opened)
            compare(focused().objectName, "language_ru")
            const inside = (item) => {
                const at = item.mapToItem(root, 0, 0)
                return at.y >= 0 && at.y + item.height <= root.height
            }
            // A row shows whole inside the sheet's padding, not cut at its edge.
            const shown = (item) => {
                const at = item.mapToItem(sheet.contentItem, 0, 0)
                return inside(item) && at.y >= 0 && at.y + item.height <= sheet.contentItem.height
            }
            verify(inside(sheet.background), "the sheet runs out of the window")
            tryVerify(() => shown(focused()), 1000, "the current language below the edge")
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "language_ko")
            verify(shown(focused()))
        }

        // In a narrow window a long title ("Политика конфиденциальности") takes a second line
        // instead of an ellipsis, and its row holds both lines.
        function test_longTitlesWrapInANarrowWindow() {
            Localization.language = "ru"
            const shell = createTemporaryObject(shellComponent, narrow, { initialTabIndex: 5 })
            tryVerify(() => shell.entry(5).activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => find("accountRow_name", shell).activeFocus)
            while (focused().objectName !== "signOutRow")
                keyClick(Qt.Key_Down)
            const row = find("privacyPolicyRow", shell)
            const title = findChild(row, "rowTitle")
            compare(title.text, "Политика конфиденциальности")
            tryVerify(() => !title.truncated, 2000, title.text)
            compare(title.lineCount, 2)
            tryVerify(() => title.mapToItem(row, 0, title.height).y <= row.height)
        }

        // In a phone-wide window the Telegram card's title ("Telegram-Konto verknüpfen") stays
        // inside its card.
        function test_telegramTitleStaysInsideItsCardInAPhoneWideWindow_data() {
            return [{ tag: "de", language: "de" }, { tag: "ru", language: "ru" }]
        }
        function test_telegramTitleStaysInsideItsCardInAPhoneWideWindow(data) {
            Localization.language = data.language
            const shell = createTemporaryObject(shellComponent, phone, { initialTabIndex: 5 })
            tryVerify(() => shell.entry(5).activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => find("accountRow_name", shell).activeFocus)
            const card = find("telegramCard", shell)
            const title = find("telegramTitle", shell)
            // Read once the card's layout has settled: the title wraps as the card takes its width.
            const overrun = () => title.mapToItem(card, 0, 0).x + title.contentWidth - (card.width - 16)
            tryVerify(() => overrun() <= 0.5, 3000, title.text + " runs " + overrun() + " px past its card")
        }

        // Whether the item lies wholly inside the other (both in the window's coordinates).
        function inside(item, outer) {
            const a = item.mapToItem(root, 0, 0)
            const b = outer.mapToItem(root, 0, 0)
            return a.x >= b.x - 0.5 && a.x + item.width <= b.x + outer.width + 0.5
                && a.y >= b.y - 0.5 && a.y + item.height <= b.y + outer.height + 0.5
        }

        // In a phone-wide window, in the languages with the longest labels, the sign-out question
        // and the profile form lie inside the window with their buttons whole (one under the other
        // where they do not fit side by side); the keys start where they did, Escape closes.
        function test_dialogsFitAPhoneWideWindow_data() {
            const rows = []
            for (const language of ["fr", "de", "ru", "es", "pt"]) {
                rows.push({ tag: "sign-out " + language, language: language, row: "signOutRow", dialog: "signOutDialog",
                            buttons: ["settingsSignOutConfirm", "settingsSignOutCancel"], focus: "settingsSignOutCancel" })
                rows.push({ tag: "edit " + language, language: language, row: "accountRow_edit", dialog: "editDialog",
                            buttons: ["editCancel", "editSave"], focus: "editName" })
            }
            return rows
        }
        function test_dialogsFitAPhoneWideWindow(data) {
            Localization.language = data.language
            const shell = createTemporaryObject(shellComponent, phone, { initialTabIndex: 5 })
            tryVerify(() => shell.entry(5).activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => find("accountRow_name", shell).activeFocus)
            while (focused().objectName !== data.row)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            const dialog = find("settingsScreen", shell)[data.dialog]
            tryVerify(() => dialog.opened)
            // The dialog takes its height from its stacked buttons as it opens: once that settles.
            tryVerify(() => inside(dialog.background, phone), 1000,
                      "dialog " + dialog.width + " wide in a window " + phone.width + " wide")
            for (const name of data.buttons) {
                const button = find(name, dialog.contentItem.parent)
                tryVerify(() => inside(button, dialog.background), 1000, name)
                verify(findChild(button, "buttonText").implicitWidth <= button.width + 0.5, name + " cut")
            }
            compare(focused().objectName, data.focus)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            tryVerify(() => focused() && focused().objectName === data.row)
        }

        function test_signedOutListHasNoAccountOrHealthSection() {
            FakeSettings.account = {}
            const shell = createTemporaryObject(shellComponent, root, { initialTabIndex: 5 })
            tryVerify(() => shell.entry(5).activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "telegramLinkButton")
            verify(!find("accountSection", shell).visible)
            verify(!find("healthSection", shell).visible)
            keyClick(Qt.Key_Return)
            compare(find("settingsScreen", shell).snackBar.text, "Failed to open Telegram: Not logged in")
        }
    }
}
