import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.L10n
import Zuvelo.Screens.Notifications

// The notification centre: active notifications and the history in two tabs, with "Mark all
// read" and an overflow menu that clears either list after asking. Keys: the tabs take the
// arrows, Up reaches the bar's buttons, Escape leaves.
Page {
    id: page
    objectName: "notificationCenterScreen"
    function t(key) { return Localization.tr(key, Localization.language) }

    background: Rectangle { color: AppTheme.pageBackground }
    StackView.onActivated: {
        tabs.forceActiveFocus(Qt.TabFocusReason)
        console.info("📄 Screen ready:", objectName)
    }
    Component.onCompleted: if (!StackView.view) tabs.forceActiveFocus(Qt.TabFocusReason)

    header: AppPageHeader {
        id: bar
        title: page.t("notifications.title")
        backTip: page.t("common.go_back")
        onBack: page.StackView.view && page.StackView.view.depth > 1 ? page.StackView.view.pop() : AppRouter.go("/home")
        backButton.KeyNavigation.right: markAllRead.visible ? markAllRead : menuButton
        backButton.KeyNavigation.down: tabs
        AppButton {
            id: markAllRead
            objectName: "markAllReadButton"
            variant: "text"
            contentColor: AppTheme.secondary
            visible: NotificationCenter.hasUnread
            // A phone-wide window has no room for the words beside the title (German's and
            // Russian's pushed the button over the back arrow): the marks alone, named by a tip.
            readonly property bool compact: page.width < 600
            glyph: compact ? "✓✓" : ""
            text: compact ? "" : "✓✓ " + page.t("notifications.mark_all_read")
            tip: page.t("notifications.mark_all_read")
            KeyNavigation.left: bar.backButton
            KeyNavigation.right: menuButton
            KeyNavigation.down: tabs
            onClicked: {
                NotificationCenter.markAllAsRead()
                snack.show(page.t("notifications.marked_read"), true)
            }
        }
        AppButton {
            id: menuButton
            objectName: "menuButton"
            variant: "icon"
            glyph: "⋮"
            tip: page.t("notifications.more")
            KeyNavigation.left: markAllRead.visible ? markAllRead : bar.backButton
            KeyNavigation.down: tabs
            onClicked: menu.open()
            Menu {
                id: menu
                objectName: "overflowMenu"
                y: menuButton.height
                // As wide as its longest entry (German's are long), never cut short.
                width: {
                    let widest = 0
                    for (let i = 0; i < count; ++i)
                        widest = Math.max(widest, itemAt(i).implicitWidth)
                    return Math.max(200, widest + leftPadding + rightPadding)
                }
                onOpened: currentIndex = 0
                onClosed: if (!clearAllDialog.visible && !clearHistoryDialog.visible) menuButton.forceActiveFocus()
                MenuItem {
                    objectName: "clearAllItem"
                    text: "🧹  " + page.t("notifications.clear_all")
                    onTriggered: clearAllDialog.open()
                }
                MenuItem {
                    objectName: "clearHistoryItem"
                    text: "🕘  " + page.t("notifications.clear_history")
                    onTriggered: clearHistoryDialog.open()
                }
            }
        }
    }

    // The focused tab's ring, drawn a little inside the tab: the tabs run from edge to edge of
    // the window, and a ring on the tab's own edge touched the window's.
    component TabRing: Item {
        property bool shown
        FocusRing {
            objectName: "tabFocusRing"
            anchors.margins: 4
            radius: 6
            shown: parent.shown
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TabBar {
            id: tabs
            objectName: "tabBar"
            Layout.fillWidth: true
            currentIndex: views.currentIndex
            KeyNavigation.up: menuButton
            background: Rectangle { color: AppTheme.pageBackground }
            TabButton {
                id: activeTab
                objectName: "activeTab"
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Label { text: page.t("notifications.active"); color: tabs.currentIndex === 0 ? "white" : AppTheme.secondaryText; font.bold: true }
                    Rectangle {
                        objectName: "unreadBadge"
                        visible: NotificationCenter.badgeText !== ""
                        radius: height / 2
                        color: AppTheme.error
                        implicitHeight: 20
                        implicitWidth: Math.max(20, badge.implicitWidth + 10)
                        Label { textFormat: Text.PlainText; id: badge; objectName: "badgeText"; anchors.centerIn: parent; text: NotificationCenter.badgeText; color: "white"; font.bold: true; font.pixelSize: 12 }
                    }
                    Item { Layout.fillWidth: true }
                }
                background: TabRing { shown: tabs.activeFocus && tabs.currentIndex === 0 }
            }
            TabButton {
                objectName: "historyTab"
                contentItem: Label { text: page.t("notifications.history"); horizontalAlignment: Text.AlignHCenter; color: tabs.currentIndex === 1 ? "white" : AppTheme.secondaryText; font.bold: true }
                background: TabRing { shown: tabs.activeFocus && tabs.currentIndex === 1 }
            }
            Keys.onPressed: (event) => {
                const key = AppTheme.readingKey(event.key)
                if (key === Qt.Key_Left)
                    views.currentIndex = 0
                else if (key === Qt.Key_Right)
                    views.currentIndex = 1
                else
                    return
                event.accepted = true
            }
        }
        Rectangle { Layout.fillWidth: true; height: 2; color: AppTheme.primary; opacity: 0.6 }

        SwipeView {
            id: views
            objectName: "tabViews"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: tabs.currentIndex

            // Active notifications
            Item {
                ListView {
                    objectName: "activeList"
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    visible: count > 0
                    model: NotificationCenter.active
                    delegate: NotificationTile {}
                }
                ColumnLayout {
                    objectName: "activeEmpty"
                    anchors.centerIn: parent
                    visible: NotificationCenter.active.length === 0
                    spacing: 8
                    Label { Layout.alignment: Qt.AlignHCenter; text: "🔕"; font.pixelSize: 64; opacity: 0.5 }
                    Label { Layout.alignment: Qt.AlignHCenter; text: page.t("notifications.none"); color: "white"; font.pixelSize: 20 }
                    Label { Layout.alignment: Qt.AlignHCenter; text: page.t("notifications.caught_up"); color: AppTheme.secondaryText }
                }
            }
            // History, by day
            Item {
                ListView {
                    objectName: "historyList"
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    visible: count > 0
                    model: NotificationCenter.historyGroups
                    delegate: ColumnLayout {
                        required property var modelData
                        width: ListView.view.width
                        spacing: 8
                        Label { textFormat: Text.PlainText; text: modelData.date; color: AppTheme.secondaryText; font.weight: Font.DemiBold }
                        Repeater { model: modelData.notifications; delegate: NotificationTile { Layout.fillWidth: true } }
                    }
                }
                ColumnLayout {
                    objectName: "historyEmpty"
                    anchors.centerIn: parent
                    visible: NotificationCenter.historyGroups.length === 0
                    spacing: 8
                    Label { Layout.alignment: Qt.AlignHCenter; text: "🕘"; font.pixelSize: 64; opacity: 0.5 }
                    Label { Layout.alignment: Qt.AlignHCenter; text: page.t("notifications.no_history"); color: "white"; font.pixelSize: 20 }
                }
            }
        }
    }

    component NotificationTile: Rectangle {
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: tileText.implicitHeight + 24
        radius: 10
        color: modelData.isRead ? AppTheme.surface : AppTheme.inputFill
        ColumnLayout {
            id: tileText
            anchors.fill: parent
            anchors.margins: 12
            spacing: 4
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.title; color: "white"; font.bold: !modelData.isRead; elide: Text.ElideRight }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.body; color: AppTheme.secondaryText; wrapMode: Text.Wrap; visible: text !== "" }
            Label { textFormat: Text.PlainText; text: modelData.time; color: AppTheme.hintText; font.pixelSize: 12 }
        }
    }

    ClearDialog {
        id: clearAllDialog
        objectName: "clearAllDialog"
        title: page.t("notifications.clear_all_title")
        question: page.t("notifications.clear_all_question")
        doneText: page.t("notifications.cleared_all")
        onConfirmed: NotificationCenter.clearAll()
        onDone: (message) => snack.show(message, true)
        onClosed: menuButton.forceActiveFocus()
    }
    ClearDialog {
        id: clearHistoryDialog
        objectName: "clearHistoryDialog"
        title: page.t("notifications.clear_history_title")
        question: page.t("notifications.clear_history_question")
        doneText: page.t("notifications.cleared_history")
        onConfirmed: NotificationCenter.clearHistory()
        onDone: (message) => snack.show(message, true)
        onClosed: menuButton.forceActiveFocus()
    }

    AppSnackBar { id: snack; duration: 2000 }
}
