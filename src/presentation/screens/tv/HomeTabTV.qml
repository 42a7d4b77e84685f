import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n
import "detail_pages.js" as DetailPages

// The home tab of the TV shell: a rotating hero banner above rows of the catalogue's items. The
// focus is in one of two zones, the hero or a row; each row remembers its column while the tab
// lives.
FocusScope {
    id: tab
    objectName: "homeTabTV"

    property bool shouldHaveFocus: false
    signal returnToSidebar()

    property string zone: "hero"
    property int currentRow: 0
    property var rememberedColumns: []
    // Shortened by tests.
    property int rotationInterval: 17000

    readonly property alias controller: ctl
    readonly property alias page: page
    readonly property alias hero: heroSection
    readonly property alias statusView: statusView
    readonly property bool showsContent: ctl.heroItems.length > 0
    readonly property bool showsEmpty: !showsContent && ctl.catalogueCount === 0 && !ctl.catalogueLoading

    HomeTabTVController {
        id: ctl
        // The banner's items stay as they are while it holds the keys.
        heroHeld: tab.shouldHaveFocus && tab.zone === "hero"
    }
    Connections {
        target: ctl
        function onDetailsRequested(page, properties) { DetailPages.open(tab, page, properties) }
    }

    function row(index) { return rows.itemAt(index) }

    function exitToSidebar() {
        console.debug("🏠 HomeTabTV: Exiting to sidebar")
        returnToSidebar()
    }

    function focusContentRow(index, column) {
        const target = row(index)
        if (!target)
            return
        target.focusItem(Math.max(0, Math.min(column, target.count - 1)))
    }

    // The row the page is scrolled to; -1 for the top, the banner in view.
    property int scrolledRow: -1
    // The page's height when it last came to its row.
    property real placedHeight: 0

    // Where the page rests for scrolledRow in its present size: down by the row's place, and at
    // least far enough that the whole row, its focused card's scale included, is in view (the
    // banner takes most of a short window); never past the page's end.
    function scrollTarget() {
        const extent = Math.max(0, page.contentHeight - page.height)
        if (scrolledRow < 0)
            return 0
        const target = row(scrolledRow)
        const bottom = target ? target.y + target.height + 24 - page.height : 0
        return Math.max(0, Math.min(Math.max(40 + scrolledRow * 260, bottom), extent))
    }

    function scrollToRow(index) {
        scrolledRow = index
        scroll.stop()
        scroll.to = scrollTarget()
        scroll.start()
    }

    function scrollToTop() { scrollToRow(-1) }

    // The page was resized, or rows came or grew: a scroll on its way, aimed for the old size,
    // would end past the page's end or short of its row; a page at rest after a resize would
    // leave its row part out of view. Either goes to the row's place in the new size.
    function keepScrolledRow() {
        const resized = page.height !== placedHeight
        placedHeight = page.height
        const y = scrollTarget()
        if (scroll.running && Math.abs(scroll.to - y) >= 0.5) {
            scroll.stop()
            scroll.to = y
            scroll.start()
        } else if (!scroll.running && resized) {
            page.contentY = y
        }
    }

    function onHeroNavigate(direction) {
        console.debug("🏠 HomeTabTV: Hero navigate " + direction)
        if (direction === TVFocus.Left) {
            exitToSidebar()
        } else if ((direction === TVFocus.Down || direction === TVFocus.Right) && ctl.rows.count > 0) {
            zone = "content"
            currentRow = 0
            focusContentRow(0, rememberedColumns[0] || 0)
            scrollToRow(0)
        }
    }

    function onRowNavigate(index, direction) {
        console.debug("🏠 HomeTabTV: Row " + index + " navigate " + direction)
        const column = rememberedColumns[index] || 0
        if (direction === TVFocus.Up) {
            if (index > 0) {
                currentRow = index - 1
                focusContentRow(index - 1, column)
                scrollToRow(index - 1)
            } else {
                zone = "hero"
                heroSection.focusPlayButton()
                scrollToTop()
            }
        } else if (direction === TVFocus.Down) {
            if (index < ctl.rows.count - 1) {
                currentRow = index + 1
                focusContentRow(index + 1, column)
                scrollToRow(index + 1)
            }
        } else if (direction === TVFocus.Left) {
            if (ctl.heroItems.length > 0) {
                // The banner is above the page's top edge from a lower row: it comes into view.
                zone = "hero"
                heroSection.focusPlayButton()
                scrollToTop()
            } else {
                exitToSidebar()
            }
        }
    }

    function setupFocus() {
        if (!shouldHaveFocus || !visible)
            return
        console.debug("🏠 HomeTabTV: Setting up focus, zone=_HomeZone." + zone + ", heroItems=" + ctl.heroItems.length)
        Qt.callLater(() => {
            if (!tab.shouldHaveFocus || !tab.visible)
                return
            if (!tab.showsContent) {
                // The loading and empty views keep Left and Back to the sidebar.
                statusView.forceActiveFocus()
            } else if (tab.zone === "hero") {
                heroSection.focusPlayButton()
                // The page may have been left scrolled down to a row: Play comes into view.
                tab.scrollToTop()
                console.debug("🏠 HomeTabTV: Focused hero play button")
            } else if (ctl.rows.count > 0) {
                tab.currentRow = Math.min(tab.currentRow, ctl.rows.count - 1)
                const column = tab.rememberedColumns[tab.currentRow] || 0
                tab.focusContentRow(tab.currentRow, column)
                console.debug("🏠 HomeTabTV: Focused content row " + tab.currentRow + ", col " + column)
            }
        })
    }

    onShouldHaveFocusChanged: {
        if (!shouldHaveFocus)
            return
        zone = "hero"
        currentRow = 0
        console.debug("🏠 HomeTabTV: shouldHaveFocus became true")
        setupFocus()
    }

    Component.onCompleted: {
        Qt.callLater(ctl.load)
        setupFocus()
    }

    // The first sections: focus goes in. Later ones only add rows and cards below and after the
    // focus, which stays where it is.
    Connections {
        target: ctl
        function onContentChanged() {
            tab.rememberedColumns = []
            if (tab.zone === "content" && ctl.rows.count === 0)
                tab.zone = "hero"
            tab.setupFocus()
        }
    }

    // Escape and Back anywhere in the tab hand the keys to the sidebar.
    Keys.onPressed: (event) => {
        if (!event.isAutoRepeat && (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)) {
            tab.exitToSidebar()
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: "#0A0A0A" }

    // Loading and empty views; they take focus so Left and Back still lead to the sidebar.
    FocusScope {
        id: statusView
        objectName: "homeStatusView"
        anchors.fill: parent
        visible: !tab.showsContent
        focus: !tab.showsContent

        Keys.onPressed: (event) => {
            if (event.isAutoRepeat)
                return
            if (TVFocus.toDirection(event.key) === TVFocus.Left || event.key === Qt.Key_Escape
                    || event.key === Qt.Key_Back) {
                tab.exitToSidebar()
                event.accepted = true
            }
        }

        // Loading: the catalogue's progress, then the sections being computed.
        Rectangle {
            objectName: "homeLoadingView"
            anchors.fill: parent
            visible: !tab.showsEmpty
            gradient: Gradient {
                GradientStop { position: 0; color: "#1A1A2E" }
                GradientStop { position: 1; color: "#0A0A0A" }
            }
            Column {
                anchors.centerIn: parent
                spacing: 16
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 80; height: 80
                    readonly property real progress: ctl.loadingProgress
                    BusyIndicator {
                        anchors.fill: parent
                        Material.accent: AppTheme.primary
                        visible: parent.progress <= 0
                        running: visible && statusView.visible
                    }
                    Canvas {
                        id: ring
                        anchors.fill: parent
                        visible: parent.progress > 0
                        property real progress: parent.progress
                        onProgressChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.lineWidth = 6
                            ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.15)
                            ctx.beginPath()
                            ctx.arc(40, 40, 36, 0, 2 * Math.PI)
                            ctx.stroke()
                            ctx.strokeStyle = AppTheme.primary
                            ctx.beginPath()
                            ctx.arc(40, 40, 36, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.min(1, progress))
                            ctx.stroke()
                        }
                    }
                    Text {
                        objectName: "homeLoadingPercent"
                        anchors.centerIn: parent
                        visible: parent.progress > 0
                        text: Math.floor(parent.progress * 100) + "%"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 18
                        font.bold: true
                    }
                }
                Text {
                    objectName: "homeLoadingMessage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ctl.loadingMessage.length > 0 ? ctl.loadingMessage
                                                        : Localization.tr("home.loading", Localization.language)
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "homeLoadingDetail"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ctl.catalogueCount === 0
                          ? Localization.tr("home.preparing", Localization.language)
                          : Localization.plural("home.items_ready", ctl.catalogueCount, Localization.language)
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 16
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 16
                    topPadding: 24
                    Repeater {
                        model: ["home.tile_live", "home.tile_movies", "home.tile_series"]
                        Rectangle {
                            required property string modelData
                            width: 120; height: 70; radius: 10
                            color: Qt.rgba(1, 1, 1, 0.05)
                            Text {
                                anchors.centerIn: parent
                                text: Localization.tr(parent.modelData, Localization.language)
                                textFormat: Text.PlainText
                                color: Qt.rgba(1, 1, 1, 0.4)
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }
        }

        // An account without a playlist: nothing will load until one is assigned. The sidebar
        // (Left) keeps settings and sign-out; the button reads the account again.
        Column {
            objectName: "homeNoPlaylistView"
            anchors.centerIn: parent
            width: Math.min(parent.width - 80, 640)
            visible: tab.showsEmpty && ctl.accountWithoutPlaylist
            spacing: 16
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "📋"; font.pixelSize: 64; color: "#777777" }
            Text {
                objectName: "homeNoPlaylistTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("home.no_playlist_title", Localization.language)
                color: "white"
                font.pixelSize: 26
                font.bold: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("home.no_playlist_text", Localization.language)
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 17
                lineHeight: 1.2
            }
            Item { width: 1; height: 8 }
            Rectangle {
                id: checkAgain
                objectName: "homeCheckAgain"
                anchors.horizontalCenter: parent.horizontalCenter
                width: checkAgainText.implicitWidth + 56
                height: 52
                radius: 26
                focus: parent.visible
                activeFocusOnTab: true
                color: checkAgainPointer.containsMouse || activeFocus ? AppTheme.primary : Qt.rgba(0, 0.51, 0.61, 0.6)
                FocusRing { radius: checkAgain.radius; shown: checkAgain.activeFocus }
                scale: activeFocus ? 1.05 : 1
                Behavior on scale { NumberAnimation { duration: 150 } }
                Text {
                    id: checkAgainText
                    anchors.centerIn: parent
                    text: "⟳  " + Localization.tr("home.check_again", Localization.language)
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                }
                MouseArea {
                    id: checkAgainPointer
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: ctl.checkAgain()
                }
                Keys.onPressed: (event) => {
                    if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                                || event.key === Qt.Key_Select || event.key === Qt.Key_Space)) {
                        ctl.checkAgain()
                        event.accepted = true
                    }
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("home.no_playlist_menu", Localization.language)
                color: Qt.rgba(1, 1, 1, 0.45)
                font.pixelSize: 14
            }
        }

        // The load failed (the provider sent nothing usable, or could not be reached): what went
        // wrong and a way to try again, instead of an empty library. The sidebar (Left) keeps the
        // other pages.
        Column {
            objectName: "homeLoadErrorView"
            anchors.centerIn: parent
            width: Math.min(parent.width - 80, 640)
            visible: tab.showsEmpty && !ctl.accountWithoutPlaylist && ctl.loadError !== ""
            spacing: 16
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "⚠️"; font.pixelSize: 64; color: "#777777" }
            Text {
                objectName: "homeLoadErrorTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("home.load_failed_title", Localization.language)
                color: "white"
                font.pixelSize: 26
                font.bold: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("home.load_failed_text", Localization.language)
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 17
                lineHeight: 1.2
            }
            Text {
                objectName: "homeLoadErrorDetail"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: ctl.loadError
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.45)
                font.pixelSize: 14
            }
            Item { width: 1; height: 8 }
            Rectangle {
                id: retry
                objectName: "homeRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: retryText.implicitWidth + 56
                height: 52
                radius: 26
                focus: parent.visible
                activeFocusOnTab: true
                color: retryPointer.containsMouse || activeFocus ? AppTheme.primary : Qt.rgba(0, 0.51, 0.61, 0.6)
                FocusRing { radius: retry.radius; shown: retry.activeFocus }
                scale: activeFocus ? 1.05 : 1
                Behavior on scale { NumberAnimation { duration: 150 } }
                Text {
                    id: retryText
                    anchors.centerIn: parent
                    text: "⟳  " + Localization.tr("home.check_again", Localization.language)
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                }
                MouseArea {
                    id: retryPointer
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: ctl.checkAgain()
                }
                Keys.onPressed: (event) => {
                    if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                                || event.key === Qt.Key_Select || event.key === Qt.Key_Space)) {
                        ctl.checkAgain()
                        event.accepted = true
                    }
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("home.no_playlist_menu", Localization.language)
                color: Qt.rgba(1, 1, 1, 0.45)
                font.pixelSize: 14
            }
        }

        Column {
            objectName: "homeEmptyView"
            anchors.centerIn: parent
            visible: tab.showsEmpty && !ctl.accountWithoutPlaylist && ctl.loadError === ""
            spacing: 12
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "🎬"; font.pixelSize: 64; color: "#777777" }
            Text {
                objectName: "homeEmptyTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("home.empty_title", Localization.language)
                color: "white"
                font.pixelSize: 24
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("home.empty_hint", Localization.language)
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 16
            }
        }
    }

    Flickable {
        id: page
        objectName: "homePage"
        anchors.fill: parent
        visible: tab.showsContent
        focus: tab.showsContent
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: pageColumn.height
        clip: true
        // The column has laid its rows out again by the time its height changes: the rows'
        // places are current here, after a resize too.
        onContentHeightChanged: tab.keepScrolledRow()

        NumberAnimation {
            id: scroll
            target: page
            property: "contentY"
            duration: 300
            easing.type: Easing.OutCubic
        }

        Column {
            id: pageColumn
            width: page.width

            TVHeroSection {
                id: heroSection
                width: parent.width
                viewHeight: page.height
                items: ctl.heroItems
                rotationInterval: tab.rotationInterval
                hasFocus: tab.shouldHaveFocus && tab.zone === "hero"
                onPlay: (item, index) => ctl.playHero(index)
                onInfo: (item, index) => ctl.showHeroInfo(index)
                onNavigateOut: (direction) => tab.onHeroNavigate(direction)

                // The banner's lower edge fades into the page.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 80
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: "#0A0A0A" }
                    }
                }
            }

            Item { width: 1; height: 20 }

            Repeater {
                id: rows
                model: ctl.rows

                TVContentRow {
                    required property int index
                    required property string rowTitle
                    required property string rowTitleKey
                    required property var rowItems
                    width: pageColumn.width
                    height: implicitHeight + 20
                    title: {
                        const text = Localization.tr(rowTitleKey, Localization.language)
                        return text === rowTitleKey ? rowTitle : text
                    }
                    items: rowItems
                    rowIndex: index
                    hasFocus: tab.shouldHaveFocus && tab.zone === "content" && tab.currentRow === index
                    // The row's loader, the card's parent, holds the card's item.
                    itemDelegate: TVContentCard {
                        readonly property var card: parent ? parent.modelData : null
                        imageUrl: card ? card.image : ""
                        title: card ? card.name : ""
                        rating: card && typeof card.rating === "number" ? card.rating : NaN
                    }
                    onItemSelected: (item, column) => ctl.openItem(index, column)
                    onNavigateOut: (direction) => tab.onRowNavigate(index, direction)
                    onItemFocused: (column) => { tab.rememberedColumns[index] = column }
                }
            }

            Item { width: 1; height: 100 }
        }
    }
}
