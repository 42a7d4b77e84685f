import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Player
import Zuvelo.Screens.Library

// The watch history by day, filtered by chips. Keys: Up/Down through the entries (headings are
// skipped), Left/Right through the chips and header buttons, Return plays, Delete asks to remove
// the entry (the mouse drags a row to the left), F5 refreshes, Escape leaves.
FocusScope {
    id: screen
    objectName: "watchHistoryScreen"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property var filters: ["all", "movies", "series", "live", "inProgress", "completed"]
    readonly property var filterKeys: ({ all: "library.filter_all", movies: "library.filter_movies",
        series: "library.filter_series", live: "library.filter_live",
        inProgress: "library.filter_in_progress", completed: "library.filter_completed" })
    readonly property alias controller: history
    readonly property alias snackBar: snack

    signal closed()
    function close() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
        else
            closed()
    }

    WatchHistoryController {
        id: history
        language: screen.lang
        onRemovalFailed: (name) => snack.show(screen.t("library.remove_failed").arg(name), "error")
        onCleared: snack.show(screen.t("library.cleared"), "info")
        onClearFailed: snack.show(screen.t("library.clear_failed"), "error")
        onPlayAnswered: (channelId, answer) => screen.answered(channelId, answer)
    }
    Connections {
        target: history
        // The focused entry went (removed, cleared, filtered away): the keys stay on the page.
        function onChanged() { Qt.callLater(screen.keepFocus) }
    }

    function firstEntry() {
        const rows = history.rows
        for (let i = 0; i < rows.length; ++i)
            if (!rows[i].header) return i
        return -1
    }
    function keepFocus() {
        if (history.isEmpty) {
            if (!header.backButton.activeFocus)
                screen.focusWayOut()
        } else if (list.activeFocus) {
            const row = history.rows[list.currentIndex]
            if (!row || row.header) {
                const first = firstEntry()
                if (first >= 0) list.currentIndex = first
                else chips.forceActiveFocus()
            }
        } else if (!Window.activeFocusItem || exploreButton.activeFocus || Window.activeFocusItem === screen) {
            focusStart()
        }
    }
    // The button rings only for a keyboard reason; here the keys are what put it there.
    function focusWayOut() { exploreButton.forceActiveFocus(Qt.TabFocusReason) }
    function focusStart() {
        if (history.isEmpty) {
            focusWayOut()
            return
        }
        const first = firstEntry()
        if (first >= 0) {
            list.currentIndex = first
            list.forceActiveFocus()
        } else {
            chips.forceActiveFocus()
        }
    }
    function play(channelId) { answered(channelId, history.play(channelId)) }
    // "loading" answers again through playAnswered.
    function answered(channelId, answer) {
        if (answer.action === "ask") {
            resumeDialog.entryId = channelId
            resumeDialog.show(answer.position, answer.title, answer.total)
        } else if (answer.action === "unavailable") {
            snack.show(t("library.unavailable"), "error")
        }
    }
    function askRemove(row) {
        removeDialog.entryId = row.channelId
        removeDialog.entryName = row.name
        removeDialog.open()
    }

    focus: true
    // The history is read again each time the page opens or comes back to the top: what was
    // watched meanwhile shows without a refresh. In a stack the activation does it, once.
    Component.onCompleted: {
        if (!StackView.view)
            history.refresh()
        Qt.callLater(focusStart)
    }
    StackView.onActivated: {
        console.info("📄 Screen ready:", objectName)
        history.refresh()
    }
    Component.onDestruction: history.commitRemoval()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            screen.close()
            event.accepted = true
        } else if (event.key === Qt.Key_F5) {
            history.refresh()
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: header
        title: screen.t("library.history_title")
        backTip: screen.t("common.go_back")
        onBack: screen.close()
        backButton.KeyNavigation.right: clearButton
        backButton.KeyNavigation.down: history.isEmpty ? exploreButton : chips
        AppButton {
            id: clearButton
            objectName: "clearAllButton"
            variant: "icon"
            // Nothing to clear in an empty history: the button goes, and with it the keys.
            visible: !history.isEmpty
            glyph: "\uD83D\uDDD1"
            tip: screen.t("library.clear_all_tooltip")
            KeyNavigation.left: header.backButton
            KeyNavigation.down: chips
            onClicked: clearDialog.open()
        }
    }

    // Empty: what to do next, and nothing else.
    Column {
        id: emptyView
        objectName: "emptyView"
        visible: history.isEmpty
        anchors.centerIn: parent
        spacing: 16
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120; height: 120; radius: 60
            color: AppTheme.cardColor
            Text { anchors.centerIn: parent; text: "\u23F2"; font.pixelSize: 56; color: "#6B7280" }
        }
        EmptyViewText {
            pageWidth: screen.width
            text: screen.t("library.no_history")
            color: "white"; font.pixelSize: 22; font.bold: true
        }
        EmptyViewText {
            pageWidth: screen.width
            text: screen.t("library.no_history_hint")
            color: AppTheme.secondaryText; font.pixelSize: 15
        }
        AppButton {
            id: exploreButton
            objectName: "exploreButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\uD83E\uDDED  " + screen.t("library.explore_content")
            activeFocusOnTab: true
            KeyNavigation.up: header.backButton
            onClicked: LibraryServices.goHome()
        }
    }

    ListView {
        id: chips
        objectName: "filterChips"
        visible: !history.isEmpty
        anchors.top: header.bottom
        anchors.topMargin: 12
        x: 16
        width: parent.width - 32
        height: 40
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        activeFocusOnTab: true
        model: screen.filters
        currentIndex: screen.filters.indexOf(history.filter)
        boundsBehavior: Flickable.StopAtBounds
        KeyNavigation.up: clearButton
        Keys.onPressed: (event) => {
            const key = AppTheme.readingKey(event.key)
            if (key === Qt.Key_Left)
                currentIndex = Math.max(0, currentIndex - 1)
            else if (key === Qt.Key_Right)
                currentIndex = Math.min(count - 1, currentIndex + 1)
            else
                return
            event.accepted = true
        }
        Keys.onReturnPressed: history.filter = screen.filters[currentIndex]
        Keys.onEnterPressed: history.filter = screen.filters[currentIndex]
        Keys.onSpacePressed: history.filter = screen.filters[currentIndex]
        Keys.onDownPressed: {
            const first = screen.firstEntry()
            if (first >= 0) {
                list.currentIndex = first
                list.forceActiveFocus()
            }
        }
        delegate: Rectangle {
            id: chip
            required property string modelData
            required property int index
            readonly property bool selected: history.filter === modelData
            objectName: "chip_" + modelData
            height: 36
            width: chipLabel.implicitWidth + 32
            radius: 18
            color: selected ? AppTheme.primary : "#252B35"
            FocusRing { radius: parent.radius; shown: chips.activeFocus && chip.ListView.isCurrentItem }
            Label {
                id: chipLabel
                anchors.centerIn: parent
                text: screen.t(screen.filterKeys[modelData])
                textFormat: Text.PlainText
                color: parent.selected ? "#0F1419" : "white"
                font.bold: parent.selected
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: { chips.currentIndex = index; history.filter = modelData }
            }
        }
    }

    Label {
        objectName: "noMatch"
        visible: !history.isEmpty && history.rows.length === 0
        anchors.centerIn: parent
        text: screen.t("library.no_match")
        color: AppTheme.secondaryText
        font.pixelSize: 16
    }

    ListView {
        id: list
        objectName: "historyList"
        visible: !history.isEmpty
        anchors.top: chips.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        x: 16
        width: parent.width - 32
        clip: true
        model: history.rows
        spacing: 8
        activeFocusOnTab: true
        keyNavigationEnabled: false
        highlightMoveDuration: 0
        boundsBehavior: Flickable.DragAndOvershootBounds
        // Pulled down past the top: the history is read again.
        onDragEnded: if (contentY < originY - 80) history.refresh()
        ScrollBar.vertical: ScrollBar { }

        function step(direction) {
            const rows = history.rows
            let i = currentIndex + direction
            while (i >= 0 && i < rows.length && rows[i].header)
                i += direction
            if (i < 0 || i >= rows.length)
                return false
            currentIndex = i
            return true
        }
        Keys.onUpPressed: if (!step(-1)) chips.forceActiveFocus()
        Keys.onDownPressed: step(1)
        Keys.onReturnPressed: if (history.rows[currentIndex]) screen.play(history.rows[currentIndex].channelId)
        Keys.onEnterPressed: if (history.rows[currentIndex]) screen.play(history.rows[currentIndex].channelId)
        Keys.onDeletePressed: if (history.rows[currentIndex]) screen.askRemove(history.rows[currentIndex])

        header: Item {
            width: list.width
            height: history.refreshing ? 40 : 0
            BusyIndicator { anchors.centerIn: parent; running: history.refreshing; visible: running; height: 32 }
        }
        delegate: Item {
            id: rowItem
            required property var modelData
            required property int index
            objectName: "historyEntry_" + index
            width: list.width
            height: modelData.header ? 32 : 104

            Label {
                visible: rowItem.modelData.header
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                objectName: "dayHeading"
                text: rowItem.modelData.dayKind === "today" ? screen.t("library.today")
                    : rowItem.modelData.dayKind === "yesterday" ? screen.t("library.yesterday")
                    : (rowItem.modelData.dayText || "")
                textFormat: Text.PlainText
                color: "#6B7280"
                font.pixelSize: 13
                font.bold: true
            }

            // Behind the row while it is dragged away, towards the start edge: the left, the right
            // in a right-to-left language. The icon stays at the end edge it uncovers.
            Rectangle {
                visible: !rowItem.modelData.header && card.x !== 0
                anchors.fill: parent
                radius: 12
                color: "#C62828"
                Text { anchors.right: parent.right; anchors.rightMargin: 24; anchors.verticalCenter: parent.verticalCenter
                       text: "\uD83D\uDDD1"; color: "white"; font.pixelSize: 24 }
            }
            Rectangle {
                id: card
                objectName: "historyRow_" + (rowItem.modelData.channelId || "")
                visible: !rowItem.modelData.header
                width: parent.width
                height: parent.height
                radius: 12
                color: "#252B35"
                FocusRing { radius: parent.radius; shown: list.activeFocus && rowItem.ListView.isCurrentItem }
                Behavior on x { enabled: !drag.drag.active; NumberAnimation { duration: 150 } }

                MouseArea {
                    id: drag
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    drag.target: card
                    drag.axis: Drag.XAxis
                    drag.minimumX: rowItem.LayoutMirroring.enabled ? 0 : -card.width
                    drag.maximumX: rowItem.LayoutMirroring.enabled ? card.width : 0
                    onClicked: { list.currentIndex = rowItem.index; screen.play(rowItem.modelData.channelId) }
                    onReleased: {
                        if (Math.abs(card.x) > card.width * 0.35)
                            screen.askRemove(rowItem.modelData)
                        card.x = 0
                    }
                }
                Rectangle {
                    id: thumb
                    objectName: "historyThumb"
                    // Anchored, so that it goes to the start edge either way round.
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 80; height: 80; radius: 8
                    color: "#1E252E"
                    clip: true
                    Image {
                        id: logo
                        anchors.fill: parent
                        source: rowItem.modelData.logo || ""
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Text {
                        objectName: "placeholderIcon"
                        visible: logo.status !== Image.Ready
                        anchors.centerIn: parent
                        text: rowItem.modelData.isLive ? "\uD83D\uDCFA" : "\uD83C\uDF9E"
                        textFormat: Text.PlainText
                        color: "#6B7280"
                        font.pixelSize: 32
                    }
                }
                Column {
                    anchors.left: thumb.right
                    anchors.leftMargin: 12
                    anchors.right: playButton.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    // Every line as wide as the column and set to the start edge, so that in
                    // Arabic they start beside the picture (a column places at its left).
                    Label {
                        objectName: "historyName"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: rowItem.modelData.name || ""
                        textFormat: Text.PlainText
                        color: "white"; font.pixelSize: 16; font.bold: true
                        maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight
                    }
                    Label {
                        objectName: "historyGroup"
                        visible: text !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        text: rowItem.modelData.group || ""
                        textFormat: Text.PlainText
                        color: AppTheme.secondaryText; font.pixelSize: 13
                    }
                    Row {
                        objectName: "progressRow"
                        visible: !rowItem.modelData.isLive
                        width: parent.width
                        spacing: 8
                        // Shorter in a narrow row, so the share stays clear of the play button.
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, Math.min(160, parent.width - percent.width - parent.spacing))
                            height: 4; radius: 2; color: AppTheme.progressTrack
                            Rectangle { width: parent.width * (rowItem.modelData.progress || 0); height: 4; radius: 2; color: AppTheme.primary }
                        }
                        Label { id: percent; textFormat: Text.PlainText; objectName: "percent"; text: (rowItem.modelData.percent || 0) + "%"; color: AppTheme.secondaryText; font.pixelSize: 12 }
                    }
                    Label {
                        objectName: "timeLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: rowItem.modelData.isLive ? "\uD83D\uDCFA " + screen.t("library.filter_live")
                                                       : "\u23F1 " + rowItem.modelData.watched + " / " + rowItem.modelData.total
                        textFormat: Text.PlainText
                        color: AppTheme.secondaryText; font.pixelSize: 12
                    }
                }
                AppButton {
                    id: playButton
                    objectName: "playButton"
                    variant: "filled"
                    round: true
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    activeFocusOnTab: false
                    glyph: rowItem.modelData.resume ? "\u23EF" : "\u25B6"
                    tip: rowItem.modelData.resume ? screen.t("library.resume") : screen.t("library.play")
                    onClicked: { list.currentIndex = rowItem.index; screen.play(rowItem.modelData.channelId) }
                }
            }
        }
    }

    ResumePlaybackDialog {
        id: resumeDialog
        property string entryId
        parent: Overlay.overlay
        // Here Escape/Back close the question without an answer: nothing plays, and the keys
        // go back to the entry (the detail pages play on from the saved place instead).
        escapeButton: null
        onAnswered: (resume) => history.playFrom(entryId, resume)
    }
    ConfirmDialog {
        id: removeDialog
        objectName: "removeDialog"
        property string entryId
        property string entryName
        parent: Overlay.overlay
        title: screen.t("library.remove_title")
        text: screen.t("library.remove_text").arg(entryName)
        cancelText: screen.t("common.cancel")
        confirmText: screen.t("library.remove")
        onAnswered: (confirmed) => {
            if (!confirmed)
                return
            // The earlier offer ends first (its removal goes ahead), then this one starts.
            snack.show(screen.t("library.removed").arg(entryName), "info", 0, screen.t("library.undo"))
            history.remove(entryId)
        }
    }
    ConfirmDialog {
        id: clearDialog
        objectName: "clearDialog"
        parent: Overlay.overlay
        title: "\u26A0 " + screen.t("library.clear_title")
        text: screen.t("library.clear_text")
        cancelText: screen.t("common.cancel")
        confirmText: screen.t("library.clear_confirm")
        onAnswered: (confirmed) => { if (confirmed) history.clearAll() }
    }
    AppSnackBar {
        id: snack
        onAction: history.undoRemoval()
        onEnded: history.commitRemoval()
    }
}
