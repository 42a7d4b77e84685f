import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n
import Zuvelo.Theme

// The sidebar shell: entries, wrap-around, entering and leaving tabs, sign-out and the
// quick-access keys.
Item {
    id: root
    width: 1280
    height: 720
    // Mirrored in Arabic, as the application window is.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    FakeTVCatalogue { id: catalogue }
    Component { id: shellComponent; ModernTVNavigationScreen { anchors.fill: parent } }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }
    SignalSpy { id: saved; target: TVServices; signalName: "navigationStateSaved" }
    SignalSpy { id: quickAccess; target: TVServices; signalName: "quickAccessRequested" }

    TestCase {
        name: "TVShell"
        when: windowShown

        function init() {
            catalogue.reset()
            catalogue.generate(3, [])
            TVServices.source = catalogue
            navigation.clear()
            saved.clear()
            quickAccess.clear()
        }

        function cleanup() {
            Localization.language = "en"
        }

        function createShell(properties) {
            const shell = createTemporaryObject(shellComponent, root, properties || {})
            verify(shell)
            tryVerify(() => shell.entry(shell.selectedIndex).activeFocus)
            return shell
        }

        function test_initialTab_data() {
            return [
                { tag: "absent", props: {}, index: 0 },
                { tag: "too large", props: { initialTabIndex: 9 }, index: 6 },
                { tag: "negative", props: { initialTabIndex: -1 }, index: 0 },
                { tag: "live", props: { initialTabIndex: 2 }, index: 2 },
            ]
        }
        function test_initialTab(data) {
            const shell = createShell(data.props)
            compare(shell.selectedIndex, data.index)
            verify(shell.sidebarFocused)
        }

        function test_sidebarWrapsAndContentFollowsFocus() {
            const shell = createShell()
            keyClick(Qt.Key_Up)
            verify(shell.entry(6).activeFocus)
            compare(shell.selectedId, "logout")
            keyClick(Qt.Key_Down)
            verify(shell.entry(0).activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(shell.selectedId, "live_tv")
            compare(shell.currentTab.objectName, "liveTVTab")
            compare(saved.count, 0)  // following focus saves nothing
            // The focused entry wears the theme's ring, and it alone.
            const ring = findChild(shell.entry(2), "focusRing")
            verify(ring !== null && ring.visible, "no ring on the focused entry")
            compare(ring.border.color, AppTheme.focusRing)
            verify(!findChild(shell.entry(0), "focusRing").visible)
        }

        // A click on an entry shows its tab; the keys go with it when the sidebar has them, and
        // stay in the tab when it has them.
        function test_clickOnAnEntry() {
            const shell = createShell()
            mouseClick(shell.entry(5))
            compare(shell.selectedId, "settings")
            verify(shell.entry(5).activeFocus)
            compare(saved.count, 1)
            keyClick(Qt.Key_Right)
            verify(!shell.sidebarFocused)
            compare(shell.selectedId, "settings")
            mouseClick(shell.entry(3))
            compare(shell.selectedId, "movies")
            verify(!shell.sidebarFocused)
            tryVerify(() => findChild(shell.currentTab, "moviesStatus").activeFocus)
        }

        // The name under a resting pointer is a tooltip: it goes once the keys move on from a
        // clicked entry (into its tab, or along the sidebar) and comes back when the pointer
        // enters the entry again.
        function test_hoverNameGoesWithTheKeys() {
            const shell = createShell()
            const movies = shell.entry(3)
            const label = findChild(movies, "menuLabel")
            mouseMove(movies)
            mouseClick(movies)
            verify(movies.activeFocus)
            verify(label.visible)
            keyClick(Qt.Key_Right)
            verify(!shell.sidebarFocused)
            tryCompare(findChild(shell, "tvSidebar"), "width", 70)
            verify(!label.visible, "drawn over the tab with the keys in it")
            // The pointer rests on the closed sidebar's entry again: its name shows.
            mouseMove(shell, shell.width / 2, shell.height / 2)
            mouseMove(movies)
            tryVerify(() => label.visible)
            // Back in the sidebar, one name only: the focused entry's.
            keyClick(Qt.Key_Left)
            tryVerify(() => movies.activeFocus)
            keyClick(Qt.Key_Down)
            verify(shell.entry(4).activeFocus)
            verify(findChild(shell.entry(4), "menuLabel").visible)
            verify(!label.visible, "the name under the pointer beside the focused one")
        }

        function test_tabTakesFocusAndLeadsBack_data() {
            return [{ tag: "left", key: Qt.Key_Left }, { tag: "back", key: Qt.Key_Escape }]
        }
        // The movies tab of an empty catalogue: its empty view takes the keys.
        function test_tabTakesFocusAndLeadsBack(data) {
            const shell = createShell({ initialTabIndex: 3 })
            keyClick(Qt.Key_Return)
            verify(!shell.sidebarFocused)
            compare(saved.count, 1)
            compare(saved.signalArguments[0][0], "/home/movies")
            compare(saved.signalArguments[0][1], 3)
            const body = findChild(shell.currentTab, "moviesStatus")
            tryVerify(() => body.activeFocus)
            keyClick(data.key)
            verify(shell.sidebarFocused)
            tryVerify(() => shell.entry(3).activeFocus)
        }

        function test_quickAccessFromSidebarAndTab() {
            const shell = createShell({ initialTabIndex: 1 })
            keyClick(Qt.Key_F1)
            keyClick(Qt.Key_Right)
            tryVerify(() => findChild(shell.currentTab, "searchBody").activeFocus)
            keyClick(Qt.Key_Menu)
            compare(quickAccess.count, 2)
        }

        function test_autoLoadOnlyWhenEmptyAndIdle_data() {
            return [
                { tag: "empty", count: 0, loading: false, loads: 1 },
                { tag: "loading", count: 0, loading: true, loads: 0 },
                { tag: "loaded", count: 5, loading: false, loads: 0 },
            ]
        }
        function test_autoLoadOnlyWhenEmptyAndIdle(data) {
            catalogue.reset()
            catalogue.generate(data.count, [])
            catalogue.loading = data.loading
            createShell()
            wait(0)
            compare(catalogue.loadRequests, data.loads)
        }

        // The sign-out question is answered with the keys alone: it takes focus from the sidebar,
        // which stays still beneath it, and Escape gives focus back to the logout entry.
        function test_logoutAsksFirst() {
            const shell = createShell({ initialTabIndex: 6 })
            const dialog = shell.signOutDialog
            const cancel = findChild(dialog.footer, "signOutCancel")
            const confirm = findChild(dialog.footer, "signOutConfirm")
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "opened", true)
            tryVerify(() => cancel.activeFocus)
            verify(cancel.visualFocus)
            verify(cancel.mapToItem(null, 0, 0).x < confirm.mapToItem(null, 0, 0).x, "Cancel is drawn first")
            // The veil darkens the dark page behind rather than washing it grey.
            tryVerify(() => {
                const behind = grabImage(root).pixel(1200, 20)
                return behind.r + behind.g + behind.b < 0.12
            })
            // One ring, on the button the keys are on.
            verify(findChild(cancel, "focusRing").visible)
            verify(!findChild(confirm, "focusRing").visible)
            keyClick(Qt.Key_Down)
            verify(confirm.activeFocus)
            verify(findChild(confirm, "focusRing").visible)
            verify(!findChild(cancel, "focusRing").visible)
            compare(shell.selectedIndex, 6)  // the sidebar beneath did not move
            keyClick(Qt.Key_Tab)
            verify(cancel.activeFocus)
            keyClick(Qt.Key_Left)
            verify(confirm.activeFocus)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(navigation.count, 0)
            compare(catalogue.clearRequests, 0)
            verify(shell.sidebarFocused)
            tryVerify(() => shell.entry(6).activeFocus)

            keyClick(Qt.Key_Return)
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Return)  // Cancel, where focus starts
            tryVerify(() => !dialog.visible)
            tryVerify(() => shell.entry(6).activeFocus)
            compare(navigation.count, 0)

            keyClick(Qt.Key_Return)
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(navigation, "count", 1)
            compare(navigation.signalArguments[0][0], "/login")
            compare(navigation.signalArguments[0][2], true)
            compare(catalogue.clearRequests, 1)
        }
    
        // The open screen follows a language switch at once: sidebar names, the home's buttons and
        // row titles.
        function test_languageSwitchRetranslatesTheOpenScreen_data() {
            return [
                { tag: "de", language: "de", play: "Abspielen", row: "Beliebte Sender", entry: "Abmelden" },
                { tag: "ru", language: "ru", play: "Смотреть", row: "Популярные каналы", entry: "Выйти" },
                { tag: "ja", language: "ja", play: "再生", row: "人気のチャンネル", entry: "ログアウト" },
                { tag: "ar", language: "ar", play: "تشغيل", row: "قنوات شائعة", entry: "تسجيل الخروج" },
            ]
        }
        function test_languageSwitchRetranslatesTheOpenScreen(data) {
            const shell = createShell()
            const home = shell.currentTab
            tryVerify(() => home.showsContent && home.row(0) !== null)
            const play = home.hero.playButton
            const row = home.row(0)
            compare(play.text, "Play")
            compare(row.title, "Popular Channels")
            Localization.language = data.language
            compare(play.text, data.play)
            compare(row.title, data.row)
            compare(shell.entry(6).label, data.entry)
            Localization.language = "en"
            compare(play.text, "Play")
        }
    
        function rectIn(item, target) {
            const at = item.parent.mapToItem(target, item.x, item.y)
            return Qt.rect(at.x, at.y, item.width, item.height)
        }
        function overlaps(a, b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
        }

        // While the sidebar has the keys, the focused entry's name sits beside it inside the
        // sidebar and covers nothing of the live TV tab, in every language; in the tab the
        // sidebar gives the room back.
        function test_sidebarLabelCoversNoContent_data() {
            return [{ tag: "en", language: "en" }, { tag: "de", language: "de" },
                    { tag: "ar", language: "ar" }, { tag: "ru", language: "ru" }]
        }
        function test_sidebarLabelCoversNoContent(data) {
            catalogue.reset()
            catalogue.generate(30, ["KE", "US", "NG"])
            Localization.language = data.language
            const shell = createShell({ initialTabIndex: 2 })
            const tab = shell.currentTab
            tryVerify(() => tab.browsing, 2000)
            const sidebar = findChild(shell, "tvSidebar")
            const content = findChild(shell, "tvContent")
            const live = findChild(shell.entry(2), "menuLabel")
            tryVerify(() => live.visible)
            verify(!overlaps(rectIn(live, shell), rectIn(tab.categoryList, shell)), "over the category list")
            verify(!overlaps(rectIn(live, shell), rectIn(tab.grid, shell)), "over the channel grid")
            // Every entry's name, focused in turn, stays inside the sidebar.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            for (let i = 0; i < 7; ++i) {
                const label = findChild(shell.entry(i), "menuLabel")
                verify(label.visible, "label of entry " + i)
                verify(!overlaps(rectIn(label, shell), rectIn(content, shell)), "label of entry " + i + " over the tab")
                keyClick(Qt.Key_Down)
            }
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(shell.currentTab.objectName, "liveTVTab")
            const again = shell.currentTab
            keyClick(AppTheme.readingKey(Qt.Key_Right))  // towards the tab, Left in Arabic
            tryVerify(() => again.categoryList.activeFocus, 2000)
            tryCompare(sidebar, "width", 70)
            compare(content.width, shell.width - 70)
        }

        // A language switch re-translates the sign-out question, closed or open, without a
        // binding loop in its layout.
        // Opened from the sidebar, the question answers the keys at once, while it is still
        // opening: Right reaches "Sign Out", Escape closes it and gives the keys back to Logout.
        function test_signOutQuestionAnswersTheKeysAtOnce() {
            const shell = createShell({ initialTabIndex: 6 })
            const dialog = shell.signOutDialog
            const confirm = findChild(dialog.footer, "signOutConfirm")
            tryVerify(() => shell.entry(6).activeFocus)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Right)
            verify(confirm.activeFocus)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            tryVerify(() => shell.entry(6).activeFocus)
            compare(navigation.count, 0)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(navigation, "count", 1)
            compare(navigation.signalArguments[0][0], "/login")
        }

        function test_languageSwitchWithTheSignOutDialog_data() {
            return [{ tag: "closed", open: false }, { tag: "open", open: true }]
        }
        function test_languageSwitchWithTheSignOutDialog(data) {
            failOnWarning(/Binding loop/)
            const shell = createShell({ initialTabIndex: 6 })
            const dialog = shell.signOutDialog
            if (data.open) {
                keyClick(Qt.Key_Return)
                tryCompare(dialog, "opened", true)
            }
            for (const language of ["de", "ar", "ja", "en"])
                Localization.language = language
            Localization.language = "ru"
            compare(findChild(dialog.footer, "signOutConfirm").text, "Выйти")
            if (data.open) {
                keyClick(Qt.Key_Escape)
                tryVerify(() => !dialog.visible)
            }
        }

        // The question reads from the dialog's starting side: the right in Arabic.
        function test_signOutQuestionStartsAtTheStartingSide_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_signOutQuestionStartsAtTheStartingSide(data) {
            Localization.language = data.language
            const shell = createShell({ initialTabIndex: 6 })
            const dialog = shell.signOutDialog
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "opened", true)
            const question = findChild(dialog.contentItem, "signOutQuestion")
            const box = dialog.contentItem.mapToItem(root, 0, 0, dialog.contentItem.width, 1)
            // Where the drawn text begins and ends across the window.
            const right = question.effectiveHorizontalAlignment === Text.AlignRight
            const start = question.mapToItem(root, right ? question.width - question.contentWidth : 0, 0).x
            const end = start + question.contentWidth
            if (data.language === "ar")
                fuzzyCompare(end, box.x + box.width, 1)
            else
                fuzzyCompare(start, box.x, 1)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
        }

        // Icons from the icon font, outlined and filled for the selected entry; the focused
        // entry's name beside it, level with it and not over its neighbours.
        function test_iconsAndTheLabelBesideTheEntry() {
            const shell = createShell({ initialTabIndex: 2 })
            for (let i = 0; i < 7; ++i) {
                const icon = findChild(shell.entry(i), "menuIcon")
                compare(icon.font.family, "Material Design Icons")
                compare(icon.style, i === 2 ? Text.Normal : Text.Outline)
            }
            const label = findChild(shell.entry(2), "menuLabel")
            tryVerify(() => label.visible)
            compare(label.text, "Live")
            const entry = shell.entry(2)
            const at = entry.mapToItem(shell, label.x, label.y)
            const top = entry.mapToItem(shell, 0, 0)
            verify(at.x >= top.x + entry.width, "right of the entry")
            verify(at.y >= top.y - 4 && at.y + label.height <= top.y + entry.height + 4, "level with the entry")
            keyClick(Qt.Key_Down)
            tryVerify(() => !label.visible)
            compare(findChild(shell.entry(3), "menuIcon").style, Text.Normal)
            Localization.language = "pt"
            compare(findChild(shell.entry(3), "menuLabel").text, "Filmes")
        }
    }
}
