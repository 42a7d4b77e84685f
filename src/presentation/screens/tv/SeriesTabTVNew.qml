import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n
import "view_reveal.js" as ViewReveal

// The series tab of the TV shell: genres at the left; a header, a search field and a six-column
// poster grid at the right. Keys act on the genres, the search field (Up from the grid's first
// row) or the grid. The grid keeps one focused index and builds only the cards in view.
FocusScope {
    id: tab
    objectName: "seriesTab"

    property bool shouldHaveFocus: false
    signal returnToSidebar()

    readonly property int columns: 6
    property string zone: "sidebar"
    property int focusedGenreIndex: 0
    property int focusedSeriesIndex: 0
    // The room the grid keeps free above and below the focused card, which grows by 1.1, with a
    // few pixels to spare (16 px of the cell lie below the card).
    readonly property real ringReach: (grid.cellHeight - 16) * 0.05 + 12 * 1.1 + 2

    readonly property alias controller: ctl
    readonly property bool browsing: !ctl.showLoading
    readonly property int cardCount: ctl.series.count
    readonly property string title: ctl.selectedGenre === "" ? Localization.tr("series.all_series", Localization.language)
                                                             : ctl.selectedGenre
    readonly property alias genreList: genreList
    readonly property alias grid: grid
    readonly property alias searchField: searchInput

    SeriesTabController { id: ctl }
    // A catalogue notice never moves the user: the grid keeps its place and its focused card.
    PlaceKeeper {
        view: grid
        model: ctl.series
        focusedIndex: tab.focusedSeriesIndex
        onMoved: (index) => { tab.focusedSeriesIndex = index }
    }
    // Held arrows run through the genres and the grid; the card the wheel took away comes back.
    GridKeys {
        id: gridKeys
        grid: tab.grid
        count: tab.cardCount
        columns: tab.columns
        focusedIndex: tab.focusedSeriesIndex
        ringReach: tab.ringReach
        active: tab.shouldHaveFocus
        browsing: tab.browsing
        zone: tab.zone
        listZone: "sidebar"
        fieldZone: "search"
        stepList: (direction) => tab.moveGenreFocus(direction)
        focusCard: (index) => tab.focusSeriesIndex(index)
    }

    Component.onCompleted: {
        showGenres()
        Qt.callLater(() => ctl.start())
        if (shouldHaveFocus)
            setupFocus()
    }
    // Coming back from the sidebar by the keys starts at the genres. A click (on a card, the
    // search field) has already given its item the keys when the sidebar lets go: that stays.
    onShouldHaveFocusChanged: if (shouldHaveFocus && !activeFocus) setupFocus("sidebar")
    onBrowsingChanged: if (shouldHaveFocus) setupFocus()
    onCardCountChanged: {
        if (focusedSeriesIndex >= cardCount)
            focusedSeriesIndex = Math.max(cardCount - 1, 0)
        // A list that empties under the grid's focus hands it to the genres.
        if (cardCount === 0 && zone === "content")
            focusGenres()
    }
    // A changed genre list (a count, a new genre) keeps the focused genre by its name, where it
    // is seen.
    FilterListKeeper {
        id: genreKeeper
        view: genreList
        entryHeight: 48
        keyOf: (genre) => genre.name
    }
    function showGenres() {
        focusedGenreIndex = genreKeeper.show(ctl.genres, focusedGenreIndex)
    }
    Connections {
        target: ctl
        function onGenresChanged() { tab.showGenres() }
    }

    // Puts focus back in the current zone (or the given one), after the next frame: the shell
    // hands focus back to the zone's item first, which would otherwise name the zone.
    function setupFocus(startZone) {
        Qt.callLater(() => {
            if (!tab.shouldHaveFocus)
                return
            if (startZone)
                tab.zone = startZone
            if (!tab.browsing)
                statusView.forceActiveFocus()
            else if (tab.zone === "content" && tab.cardCount > 0)
                focusSeriesIndex(tab.focusedSeriesIndex)
            else if (tab.zone === "search")
                focusSearch()
            else
                focusGenres()
        })
    }

    function focusSearch() {
        zone = "search"
        searchInput.forceActiveFocus()
    }

    function focusGenres() {
        zone = "sidebar"
        genreList.currentIndex = focusedGenreIndex
        genreList.forceActiveFocus()
    }

    function focusSeriesIndex(index) {
        if (index < 0 || index >= cardCount)
            return
        zone = "content"
        focusedSeriesIndex = index
        grid.forceActiveFocus()
        ViewReveal.reveal(grid, index, ringReach, ringReach - 16)
    }

    // The genre becomes the filter and the grid takes the keys, or the genres keep them when
    // it leaves no series.
    function applyGenre(index) {
        if (index < 0 || index >= ctl.genres.length)
            return
        focusedGenreIndex = index
        focusedSeriesIndex = 0
        ctl.selectGenre(index)
        if (cardCount > 0)
            focusSeriesIndex(0)
        else
            focusGenres()
    }

    // Up and Down in the genres; they stop at the list's ends.
    function moveGenreFocus(direction) {
        focusedGenreIndex = TVFocus.moveInList(focusedGenreIndex, direction, ctl.genres.length)
        focusGenres()
        genreList.positionViewAtIndex(focusedGenreIndex, ListView.Contain)
    }

    // The tab's keys; returns whether the key was used.
    function handleKey(event) {
        if (event.isAutoRepeat)
            return gridKeys.held(event.key)
        const key = event.key
        const direction = TVFocus.toDirection(key)
        const select = TVFocus.isSelect(key)
        if (key === Qt.Key_Escape || key === Qt.Key_Back || (!browsing && direction === TVFocus.Left)) {
            returnToSidebar()
            return true
        }
        if (!browsing)
            return false
        if (zone === "sidebar") {
            if (select || direction === TVFocus.Right) {
                applyGenre(focusedGenreIndex)
            } else if (direction === TVFocus.Up || direction === TVFocus.Down) {
                moveGenreFocus(direction)
            } else if (direction === TVFocus.Left) {
                returnToSidebar()
            } else {
                return false
            }
            return true
        }
        if (zone === "search") {
            // The field keeps Right and Select for its text.
            if (direction === TVFocus.Down) {
                if (cardCount > 0)
                    focusSeriesIndex(Math.min(focusedSeriesIndex, cardCount - 1))
            } else if (direction === TVFocus.Left) {
                focusGenres()
            } else if (direction !== TVFocus.Up) {
                return false
            }
            return true
        }
        // A card the wheel or a drag took out of sight comes back before any key acts on it.
        if (gridKeys.bringBack(key))
            return true
        if (select) {
            if (cardCount === 0)
                return false
            ctl.openSeries(Math.min(focusedSeriesIndex, cardCount - 1))
            return true
        }
        if (direction === TVFocus.None)
            return false
        if (cardCount > 0) {
            const next = TVFocus.moveInGrid(focusedSeriesIndex, cardCount, columns, direction, true)
            if (next >= 0)
                focusSeriesIndex(next)
            else if (direction === TVFocus.Up)
                focusSearch()
            else
                focusGenres()
        }
        return true
    }

    Keys.onPressed: (event) => { event.accepted = handleKey(event) }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#1A1F2B" }
            GradientStop { position: 1; color: AppTheme.pageBackground }
        }
    }

    // The loading view; it takes focus so Left and Back still lead out.
    FocusScope {
        id: statusView
        objectName: "seriesLoading"
        anchors.fill: parent
        visible: !tab.browsing
        Column {
            anchors.centerIn: parent
            spacing: 16
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                Material.accent: AppTheme.primary
                running: statusView.visible
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("series.loading", Localization.language)
                color: "white"
                font.pixelSize: 18
            }
        }
    }

    Item {
        anchors.fill: parent
        visible: tab.browsing

        Rectangle {
            id: genrePane
            objectName: "seriesGenres"
            anchors.left: parent.left
            width: 220
            height: parent.height
            color: Qt.rgba(0, 0, 0, 0.4)

            Row {
                id: heading
                anchors.left: parent.left
                anchors.leftMargin: 16
                y: 20
                spacing: 8
                Text { text: "📺"; font.pixelSize: 22 }
                Text { text: Localization.tr("series.title", Localization.language); color: "white"; font.pixelSize: 20; font.bold: true }
            }

            ListView {
                id: genreList
                objectName: "seriesGenreList"
                anchors.top: heading.bottom
                anchors.topMargin: 16
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                keyNavigationEnabled: false
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                onActiveFocusChanged: if (activeFocus) tab.zone = "sidebar"

                delegate: Rectangle {
                    id: entry
                    required property int index
                    objectName: "seriesGenre_" + index
                    required property var modelData
                    readonly property bool highlighted: tab.shouldHaveFocus && tab.zone === "sidebar"
                                                        && genreList.activeFocus && index === tab.focusedGenreIndex
                    readonly property bool selected: index === ctl.selectedGenreIndex
                    width: genreList.width - 16
                    x: 8
                    height: genreKeeper.entryHeight
                    radius: 8
                    color: highlighted ? Qt.rgba(1, 1, 1, 0.2) : selected ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    FocusRing { radius: parent.radius; shown: entry.highlighted }

                    Text {
                        id: genreIcon
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        text: entry.modelData.isAll ? "☰" : "◆"
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 16
                    }
                    Text {
                        objectName: "genreName"
                        anchors.left: genreIcon.right
                        anchors.leftMargin: 10
                        anchors.right: genreCount.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.isAll ? Localization.tr("series.all", Localization.language) : entry.modelData.name
                        textFormat: Text.PlainText
                        // At the entry's start in either direction, whatever the name's script.
                        horizontalAlignment: Text.AlignLeft
                        color: entry.highlighted || entry.selected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 14
                        font.bold: entry.selected
                        elide: Text.ElideRight
                    }
                    Text {
                        id: genreCount
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.count
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.5)
                        font.pixelSize: 12
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tab.applyGenre(entry.index)
                    }
                }
            }
        }

        Column {
            id: header
            anchors.left: genrePane.right
            anchors.right: parent.right
            anchors.margins: 24
            y: 20
            spacing: 16

            Item {
                width: parent.width
                height: 40
                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Text { text: "📺"; font.pixelSize: 28 }
                    Text {
                        objectName: "seriesHeading"
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.title
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 26
                        font.bold: true
                    }
                }
                Text {
                    objectName: "seriesAvailable"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: Localization.plural("series.available", tab.cardCount, Localization.language)
                    textFormat: Text.PlainText
                    color: AppTheme.secondaryText
                    font.pixelSize: 14
                }
            }

            Rectangle {
                width: parent.width
                height: 48
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.08)
                // The theme's text field look: the primary border while it has the keys.
                border.width: searchInput.activeFocus ? AppTheme.focusedBorderWidth : 1
                border.color: searchInput.activeFocus ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.15)
                Text {
                    id: searchIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: "⌕"
                    color: "white"
                    font.pixelSize: 20
                }
                TextField {
                    id: searchInput
                    objectName: "seriesSearch"
                    anchors.left: searchIcon.right
                    anchors.right: clearButton.visible ? clearButton.left : parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    background: null
                    color: "white"
                    // Reached by Up from the grid's first row or by the pointer; the arrows it
                    // does not use lead on from it.
                    activeFocusOnTab: false
                    placeholderText: Localization.tr("live.search_within", Localization.language).arg(tab.title)
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
                    onTextEdited: ctl.searchText = text
                    onActiveFocusChanged: if (activeFocus) tab.zone = "search"
                    Keys.onPressed: (event) => { event.accepted = tab.handleKey(event) }
                }
                AppButton {
                    id: clearButton
                    objectName: "clearSeriesSearch"
                    variant: "icon"
                    implicitWidth: 36
                    implicitHeight: 36
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: ctl.searchText.length > 0
                    glyph: "✕"
                    focusPolicy: Qt.NoFocus
                    onClicked: { searchInput.clear(); ctl.searchText = "" }
                }
            }
        }

        Column {
            objectName: "seriesEmpty"
            anchors.centerIn: grid
            spacing: 10
            visible: tab.cardCount === 0
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "📺"; font.pixelSize: 64; opacity: 0.4 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("series.empty_title", Localization.language)
                color: "white"
                font.pixelSize: 22
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("series.empty_hint", Localization.language)
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("series.empty_wait", Localization.language)
                color: AppTheme.secondaryText
                font.pixelSize: 13
            }
        }

        GridView {
            id: grid
            objectName: "seriesGrid"
            anchors.left: genrePane.right
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: 16
            // Margins inside the clip leave room for the focused card's grown ring.
            leftMargin: 24
            rightMargin: 24
            topMargin: 16
            bottomMargin: 24
            clip: true
            model: ctl.series
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: (width - leftMargin - rightMargin) / tab.columns
            cellHeight: (cellWidth - 16) / 0.7 + 16
            onActiveFocusChanged: if (activeFocus) tab.zone = "content"

            delegate: Item {
                id: cell
                required property int index
                required property string title
                required property string poster
                required property int seasons
                required property int episodes
                readonly property bool focused: grid.activeFocus && index === tab.focusedSeriesIndex
                readonly property string info: {
                    const parts = []
                    if (seasons > 0)
                        parts.push(Localization.plural("series.seasons", seasons, Localization.language))
                    if (episodes > 0)
                        parts.push(Localization.plural("series.episodes", episodes, Localization.language))
                    return parts.length > 0 ? parts.join(" - ") : Localization.tr("series.title", Localization.language)
                }
                width: grid.cellWidth
                height: grid.cellHeight
                z: focused ? 1 : 0

                TVContentCard {
                    objectName: "seriesCard"
                    anchors.fill: parent
                    anchors.rightMargin: 16
                    anchors.bottomMargin: 16
                    imageUrl: cell.poster
                    title: cell.title
                    subtitle: cell.info
                    focused: cell.focused
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        tab.focusSeriesIndex(cell.index)
                        ctl.openSeries(cell.index)
                    }
                }
            }
        }
    }
}
