import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Library

// A full-screen feed, one item per page. Only the page on screen plays; it and its neighbours
// hold players, no other page does. Keys: Up/Down (or the wheel, or a drag) change the page,
// Left/Right/Tab move between Watch Now, the heart, share and close, Return acts, Escape leaves.
// After five minutes on one page a notice shows and the feed moves on by itself.
FocusScope {
    id: screen
    objectName: "exploreScreen"

    property var channels
    property int initialIndex: 0
    // Shortened by tests.
    property int noticeAfterMs: 5 * 60 * 1000
    property int advanceAfterMs: 3000
    // What plays on a page; given `url` and `active`.
    property Component playerComponent: Component { ExplorePage { } }
    property int playerCount: 0
    property bool showTimeNotice: false
    // 0 Watch Now, 1 favourite, 2 share, 3 close: where the keys are.
    property int control: 0
    readonly property var controlNames: ["watchButton", "favoriteButton", "shareButton", "closeButton"]
    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property alias feed: feed
    readonly property alias pager: pager

    signal closed()
    function close() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
        else
            closed()
    }
    function act(index) {
        if (control === 0) feed.watch(index)
        else if (control === 1) feed.toggleFavorite(index)
        else if (control === 2) { feed.share(index); snack.show(t("library.share_copied"), "success") }
        else close()
    }
    function moveTo(index) {
        if (index >= 0 && index < pager.count)
            pager.currentIndex = index
    }

    ExploreFeed {
        id: feed
        channels: screen.channels
        currentIndex: pager.currentIndex
    }

    focus: true
    Component.onCompleted: {
        forceActiveFocus()
        pager.positionViewAtIndex(initialIndex, ListView.Beginning)
        pager.currentIndex = initialIndex
        Qt.callLater(feed.start)
    }
    StackView.onDeactivating: feed.pauseAll()
    StackView.onRemoved: feed.pauseAll()

    Keys.onPressed: (event) => {
        switch (AppTheme.readingKey(event.key)) {
        case Qt.Key_Escape:
        case Qt.Key_Back:
            screen.close(); break
        case Qt.Key_Down:
        case Qt.Key_PageDown:
            moveTo(pager.currentIndex + 1); break
        case Qt.Key_Up:
        case Qt.Key_PageUp:
            moveTo(pager.currentIndex - 1); break
        case Qt.Key_Left:
        case Qt.Key_Backtab:
            control = (control + 3) % 4; break
        case Qt.Key_Right:
        case Qt.Key_Tab:
            control = (control + 1) % 4; break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            act(pager.currentIndex); break
        default:
            return
        }
        event.accepted = true
    }

    Rectangle { anchors.fill: parent; color: "black" }

    ListView {
        id: pager
        objectName: "pager"
        anchors.fill: parent
        model: feed.items
        orientation: ListView.Vertical
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: height
        highlightMoveDuration: 300
        // Only the pages in view are built.
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        onCurrentIndexChanged: {
            screen.showTimeNotice = false
            noticeTimer.restart()
        }

        delegate: Item {
            id: page
            required property var model
            required property int index
            readonly property bool current: { feed.currentIndex; return feed.isActive(index) }
            width: pager.width
            height: pager.height
            objectName: "page_" + index

            Loader {
                objectName: "playerLoader"
                anchors.fill: parent
                active: feed.currentIndex >= 0 && feed.mayHoldPlayer(page.index)
                sourceComponent: screen.playerComponent
                onLoaded: {
                    item.url = Qt.binding(() => page.model.url)
                    item.active = Qt.binding(() => page.current)
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: feed.watch(page.index)
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: info.height + 120
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
                }
            }
            Column {
                id: info
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 24
                spacing: 10
                // The badge, the name and the kind start at the leading edge: the right in Arabic.
                Rectangle {
                    objectName: "groupBadge"
                    anchors.left: parent.left
                    visible: (page.model.group || "") !== ""
                    width: badge.implicitWidth + 20; height: 26; radius: 13
                    color: "#FB8C00"
                    Label { textFormat: Text.PlainText; id: badge; anchors.centerIn: parent; text: page.model.group || ""; color: "white"; font.bold: true }
                }
                Label {
                    objectName: "pageTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: page.model.name
                    textFormat: Text.PlainText
                    color: "white"; font.pixelSize: 30; font.bold: true
                    wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight
                }
                // What the item is: a live channel (an item without a kind plays as one), a film
                // or a series.
                Row {
                    objectName: "kindBadge"
                    anchors.left: parent.left
                    readonly property string kind: page.model.contentType || ""
                    spacing: 8
                    Rectangle {
                        visible: parent.kind !== "vod" && parent.kind !== "series"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10; height: 10; radius: 5; color: "#E53935"
                    }
                    Label {
                        objectName: "kindText"
                        text: parent.kind === "vod" ? "🎬  " + screen.t("details.movie.badge")
                            : parent.kind === "series" ? "📺  " + screen.t("details.series.badge")
                            : screen.t("library.live_now")
                        color: "white"; font.bold: true
                    }
                }
                Row {
                    width: parent.width
                    spacing: 12
                    // The screen keeps the keys and says which of its buttons has them.
                    AppButton {
                        objectName: "watchButton"
                        width: parent.width - 2 * (52 + 12)
                        height: 52
                        focusPolicy: Qt.NoFocus
                        showsFocus: screen.activeFocus && page.current && screen.control === 0
                        text: "\u25B6  " + screen.t("library.watch_now")
                        font.pixelSize: 17
                        onClicked: feed.watch(page.index)
                    }
                    AppButton {
                        objectName: "favoriteButton"
                        readonly property bool favorite: { feed.items; LibraryServices.favoriteCount; return feed.isFavorite(page.index) }
                        variant: "glass"
                        round: true
                        width: 52; height: 52
                        focusPolicy: Qt.NoFocus
                        showsFocus: screen.activeFocus && page.current && screen.control === 1
                        glyph: favorite ? "\u2665" : "\u2661"
                        glyphSize: 24
                        contentColor: favorite ? "#E53935" : "white"
                        onClicked: feed.toggleFavorite(page.index)
                    }
                    AppButton {
                        objectName: "shareButton"
                        variant: "glass"
                        round: true
                        width: 52; height: 52
                        focusPolicy: Qt.NoFocus
                        showsFocus: screen.activeFocus && page.current && screen.control === 2
                        glyph: "\u2934"
                        glyphSize: 22
                        onClicked: { feed.share(page.index); snack.show(screen.t("library.share_copied"), "success") }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "timeNotice"
        visible: screen.showTimeNotice
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.7)
        Column {
            anchors.centerIn: parent
            spacing: 12
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\u23F0"; font.pixelSize: 64; color: "white" }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: screen.t("library.five_minutes"); color: "white"; font.pixelSize: 26; font.bold: true }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: screen.t("library.swipe_next"); color: "white"; font.pixelSize: 16 }
        }
    }
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 120
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    AppButton {
        id: closeButton
        objectName: "closeButton"
        variant: "icon"
        // At the leading corner, the right in Arabic.
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 16
        focusPolicy: Qt.NoFocus
        activeFocusOnTab: false
        glyph: "\u2715"
        tip: screen.t("library.close")
        // The feed keeps the keys and says which of its controls has them.
        showsFocus: screen.activeFocus && screen.control === 3
        onClicked: screen.close()
    }
    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 26
        text: screen.t("library.explore_title")
        color: "white"; font.pixelSize: 22; font.bold: true
    }
    Column {
        objectName: "pageIndicator"
        visible: pager.count > 1
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: feed.indicator
            Item {
                required property int modelData
                objectName: "bar_" + modelData
                width: 4
                height: (modelData === feed.currentIndex ? 24 : 8) + 8
                Rectangle {
                    visible: parent.modelData >= 0
                    y: 4
                    width: 4
                    height: parent.height - 8
                    radius: 2
                    color: parent.modelData === feed.currentIndex ? "#00829B" : Qt.rgba(1, 1, 1, 0.3)
                }
            }
        }
    }

    Timer {
        id: noticeTimer
        interval: screen.noticeAfterMs
        running: true
        onTriggered: {
            screen.showTimeNotice = true
            advanceTimer.restart()
        }
    }
    Timer {
        id: advanceTimer
        interval: screen.advanceAfterMs
        // Reads the page shown when it fires, not when it was started.
        onTriggered: if (pager.currentIndex < pager.count - 1) pager.currentIndex += 1
    }
    AppSnackBar { id: snack }
}
