import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Notifications
import Zuvelo.Testing.Notifications
import Zuvelo.L10n

// The notification centre driven by keys: the empty states, the badge, the dialogs' Cancel and
// Clear, and "Mark all read".
Item {
    id: root
    width: 900; height: 640

    Component { id: screen; NotificationCenterScreen { anchors.fill: parent } }

    TestCase {
        name: "NotificationCenter"
        when: windowShown
        property var page

        function init() { page = createTemporaryObject(screen, root); tryVerify(() => find("tabBar").activeFocus) }
        function cleanup() { Localization.language = "en" }
        function find(name) { return findChild(page, name) }
        function snackText() { const bar = find("snackBar"); return bar.visible ? findChild(bar, "snackBarText").text : "" }

        // Runs first (the tests run by name): nothing has arrived yet.
        function test_1_emptyStates() {
            verify(find("activeEmpty").visible)
            verify(!find("unreadBadge").visible)
            verify(!find("markAllReadButton").visible)
            keyClick(Qt.Key_Right)
            tryCompare(find("tabViews"), "currentIndex", 1)
            verify(find("historyEmpty").visible)
        }

        function openMenuEntry(entry) {
            keyClick(Qt.Key_Up)
            verify(find("menuButton").activeFocus)
            keyClick(Qt.Key_Return)
            const menu = find("overflowMenu")
            tryCompare(menu, "opened", true)
            for (let i = 0; i < entry; ++i)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
        }

        // The menu is as wide as its longest entry: German's are not cut short.
        function test_2_menuEntriesAreWhole() {
            Localization.language = "de"
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            const menu = find("overflowMenu")
            tryCompare(menu, "opened", true)
            const entry = findChild(menu.contentItem, "clearAllItem")
            verify(entry.text.indexOf("Alle Benachrichtigungen löschen") >= 0)
            verify(entry.contentItem.implicitWidth <= entry.availableWidth, "the entry fits")
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
        }

        function test_2_clearOnEmptyStillReports_data() {
            return [
                { tag: "clear all", entry: 0, dialog: "clearAllDialog", done: "All notifications cleared" },
                { tag: "clear history", entry: 1, dialog: "clearHistoryDialog", done: "Notification history cleared" },
            ]
        }
        function test_2_clearOnEmptyStillReports(data) {
            const before = NotificationFeed.changes
            openMenuEntry(data.entry)
            const dialog = find(data.dialog)
            tryCompare(dialog, "opened", true)
            // Cancel first: nothing changes, no message.
            keyClick(Qt.Key_Return)  // the dialog opens on Cancel
            tryCompare(dialog, "visible", false)
            compare(snackText(), "")
            openMenuEntry(data.entry)
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            compare(snackText(), data.done)
            compare(NotificationFeed.changes, before)  // an empty list notifies nobody
        }

        function test_3_badge_data() {
            return [{ tag: "99", count: 99, badge: "99" }, { tag: "100", count: 100, badge: "99+" }]
        }
        function test_3_badge(data) {
            NotificationFeed.addActive(data.count, false)
            compare(find("badgeText").text, data.badge)
            compare(findChild(page, "activeList").count, data.count)
            // Mark all read from the keys: the badge and the button go.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Left)
            verify(find("markAllReadButton").activeFocus)
            keyClick(Qt.Key_Return)
            verify(!find("unreadBadge").visible)
            verify(!find("markAllReadButton").visible)
            compare(snackText(), "All notifications marked as read")
            // Marking again notifies nobody.
            const before = NotificationFeed.changes
            NotificationCenter.markAllAsRead()
            compare(NotificationFeed.changes, before)
            NotificationCenter.clearAll()
        }

        // In a phone-wide window with unread notifications, the header's actions stay inside
        // the window and clear of the back arrow, and the title keeps some room.
        function test_3_headerFitsANarrowWindow_data() {
            return [{ tag: "de 360", language: "de", width: 360 }, { tag: "ru 360", language: "ru", width: 360 },
                    { tag: "en 900", language: "en", width: 900, worded: true }]
        }
        function test_3_headerFitsANarrowWindow(data) {
            Localization.language = data.language
            root.width = data.width
            NotificationFeed.addActive(1, false)
            const mark = find("markAllReadButton")
            const menuButton = find("menuButton")
            const back = find("backButton")
            const title = find("pageTitle")
            verify(mark.visible)
            waitForRendering(page)
            const left = (item) => item.mapToItem(page, 0, 0).x
            verify(left(mark) >= left(back) + back.width, "Mark all read clear of the back arrow")
            verify(left(menuButton) + menuButton.width <= page.width, "the menu inside the window")
            verify(title.width > 0, "room for the title")
            compare(mark.text !== "", !!data.worded)
            NotificationCenter.clearAll()
            root.width = 900
        }

        // The tabs run from edge to edge of a phone-wide window: the focused tab's ring, and
        // only that one, keeps clear of the window's edges, on either tab.
        function test_3_tabRingClearOfTheEdges_data() {
            return [{ tag: "de 360", language: "de" }, { tag: "ru 360", language: "ru" }]
        }
        function test_3_tabRingClearOfTheEdges(data) {
            Localization.language = data.language
            root.width = 360
            NotificationFeed.addActive(2, false)
            const rings = () => [find("activeTab"), find("historyTab")]
                .map((tab) => findChild(tab, "tabFocusRing")).filter((ring) => ring.visible)
            waitForRendering(page)
            for (const [key, index] of [[Qt.Key_Left, 0], [Qt.Key_Right, 1], [Qt.Key_Left, 0]]) {
                keyClick(key)
                tryCompare(find("tabViews"), "currentIndex", index)
                compare(rings().length, 1, "one ring")
                const ring = rings()[0]
                const x = ring.mapToItem(page, 0, 0).x
                verify(x >= 2 && x + ring.width <= page.width - 2, "ring clear of the window's edges at tab " + index)
            }
            NotificationCenter.clearAll()
            root.width = 900
        }

        function test_4_historyByDay() {
            const today = new Date()
            const yesterday = new Date(today.getTime() - 24 * 3600 * 1000)
            NotificationFeed.addHistory("a", today)
            NotificationFeed.addHistory("b", yesterday)
            NotificationFeed.addHistory("c", today)
            const groups = NotificationCenter.historyGroups
            compare(groups.length, 2)
            compare(groups[0].notifications.map(n => n.title), ["a", "c"])
            compare(groups[1].notifications.map(n => n.title), ["b"])
            keyClick(Qt.Key_Right)
            tryVerify(() => findChild(page, "historyList").visible)
        }
    }
}
