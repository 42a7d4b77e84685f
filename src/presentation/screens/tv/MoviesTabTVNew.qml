import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n
import "detail_pages.js" as DetailPages
import "view_reveal.js" as ViewReveal

// The movies tab of the TV shell: filters (all, years, common genres) at the left; a header, a
// search field and the poster grid at the right. Keys act on one of three zones; the grid keeps
// one focused index rather than a focus item per card, and builds only the cards in view.
FocusScope {
    id: tab
    objectName: "moviesTab"

    property bool shouldHaveFocus: false
    signal returnToSidebar()

    property string zone: "categories"
    property int focusedCategoryIndex: 0
    property int focusedMovieIndex: 0
    property int columnsInRow: 1
    // The room the grid keeps free above and below the focused card, which grows by 1.1, with a
    // few pixels to spare (16 px of the cell lie below the card).
    readonly property real ringReach: (grid.cellHeight - 16) * 0.05 + 12 * 1.1 + 2

    readonly property alias controller: ctl
    readonly property bool browsing: !ctl.showLoading && ctl.loaded && ctl.movieCount > 0
    readonly property var selectedCategory: ctl.categories.length > 0 ? ctl.categories[ctl.selectedIndex] : null
    readonly property string categoryName: !selectedCategory ? Localization.tr("sidebar.movies", Localization.language)
                                           : categoryLabel(selectedCategory)
    readonly property int cardCount: ctl.movies.count
    readonly property Item searchField: grid.headerItem ? grid.headerItem.field : null
    readonly property alias categoryList: categoryList
    readonly property alias grid: grid

    MoviesTabController { id: ctl }
    // A catalogue notice never moves the user: the grid keeps its place and its focused card.
    PlaceKeeper {
        view: grid
        model: ctl.movies
        focusedIndex: tab.focusedMovieIndex
        onMoved: (index) => { tab.focusedMovieIndex = index }
    }
    // The card the wheel took away comes back. A held key moves this grid one step only, so the
    // held-arrow run is not used here.
    GridKeys {
        id: gridKeys
        grid: tab.grid
        count: tab.cardCount
        columns: tab.columnsInRow
        focusedIndex: tab.focusedMovieIndex
        ringReach: tab.ringReach
        active: tab.shouldHaveFocus
        browsing: tab.browsing
        zone: tab.zone
        focusCard: (index) => tab.focusMovieIndex(index)
    }

    // Emoji stand-ins for the filter entries' Material icon names; each has a colour glyph of its
    // own (the warning sign and the heart fall back to plain text glyphs on some systems).
    readonly property var icons: ({
        movie: "🎬", calendar_today: "📅", sports_mma: "🥊", sentiment_very_satisfied: "😆",
        theater_comedy: "🎭", warning: "😱", psychology: "🧠", favorite: "💕", rocket_launch: "🚀",
        animation: "🎨", camera_outdoor: "🏕️", family_restroom: "👪", music_note: "🎵"
    })

    function categoryLabel(category) {
        return category.id === "all" ? Localization.tr("movies.all", Localization.language) : category.name
    }

    Component.onCompleted: {
        showCategories()
        Qt.callLater(() => ctl.load())
    }
    // Coming back from the sidebar by the keys starts at the filters. A click (on a card, the
    // search field) has already given its item the keys when the sidebar lets go: that stays.
    onShouldHaveFocusChanged: if (shouldHaveFocus && !activeFocus) setupFocus("categories")
    onBrowsingChanged: if (shouldHaveFocus) setupFocus()
    onCardCountChanged: {
        if (focusedMovieIndex >= cardCount)
            focusedMovieIndex = Math.max(cardCount - 1, 0)
    }
    Connections {
        target: ctl
        function onCategoriesChanged() { tab.showCategories() }
        // Other movies took the place of the shown ones: none of the cards or filters the user
        // was on is left, so both start again at their first entry.
        function onShelfReplaced() {
            tab.focusedCategoryIndex = 0
            tab.categoryList.currentIndex = 0
            tab.categoryList.positionViewAtBeginning()
            tab.focusedMovieIndex = 0
            tab.grid.positionViewAtBeginning()
            if (tab.shouldHaveFocus && tab.zone === "content" && tab.grid.activeFocus)
                tab.focusMovieIndex(0)
        }
    }

    // A changed filter list (a count, a new year or genre) keeps the focused entry by its id,
    // where it is seen.
    FilterListKeeper {
        id: categoryKeeper
        view: categoryList
        keyOf: (category) => category.id
        scroll: categoryScroll
    }
    function showCategories() {
        focusedCategoryIndex = categoryKeeper.show(ctl.categories, focusedCategoryIndex)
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
            else if (tab.zone === "categories")
                categoryList.forceActiveFocus()
            else if (tab.zone === "searchBar" && tab.searchField)
                tab.searchField.forceActiveFocus()
            else if (tab.zone === "content")
                focusMovieIndex(tab.focusedMovieIndex)
        })
    }

    function selectCategory(index) {
        if (index < 0 || index >= ctl.categories.length)
            return
        focusedCategoryIndex = index
        categoryList.currentIndex = index
        focusedMovieIndex = 0
        ctl.selectCategory(index)
    }

    function focusCategories() {
        zone = "categories"
        categoryList.forceActiveFocus()
    }

    function focusSearchField() {
        zone = "searchBar"
        if (searchField)
            searchField.forceActiveFocus()
    }

    function focusMovieIndex(index) {
        if (cardCount === 0)
            return
        focusedMovieIndex = Math.max(0, Math.min(index, cardCount - 1))
        // The field sits in the grid's header: take its focus away, or the grid would hand
        // active focus straight back to it.
        if (searchField)
            searchField.focus = false
        grid.forceActiveFocus()
        ViewReveal.reveal(grid, focusedMovieIndex, ringReach, ringReach - 16)
    }

    // The focused entry goes about two entries below the list's top, stepping by the entries'
    // own height so that a long walk keeps it there.
    function scrollCategoriesTo(index) {
        categoryScroll.stop()
        categoryScroll.to = Math.max(0, Math.min(index * categoryKeeper.entryHeight - 100,
                                                 categoryList.contentHeight - categoryList.height))
        categoryScroll.start()
    }

    function handleContentNavigation(direction) {
        if (cardCount === 0)
            return
        const next = TVFocus.moveInGrid(focusedMovieIndex, cardCount, columnsInRow, direction, true)
        if (next >= 0) {
            focusMovieIndex(next)
        } else if (direction === TVFocus.Left) {
            focusCategories()
        } else if (direction === TVFocus.Up) {
            focusSearchField()
            grid.positionViewAtBeginning()
        }
    }

    // The tab's keys; returns whether the key was used. A held key moves one step only.
    function handleKey(event) {
        if (event.isAutoRepeat)
            return false
        const key = event.key
        const direction = TVFocus.toDirection(key)
        const select = TVFocus.isSelect(key)
        const back = key === Qt.Key_Escape || key === Qt.Key_Back
        // Loading and empty views always lead back to the sidebar.
        if (!browsing) {
            if (direction === TVFocus.Left || back) {
                returnToSidebar()
                return true
            }
            return false
        }
        if (back) {
            returnToSidebar()
            return true
        }
        if (zone === "categories") {
            if (select) {
                selectCategory(focusedCategoryIndex)
            } else if (direction === TVFocus.Up || direction === TVFocus.Down) {
                const next = TVFocus.moveInList(focusedCategoryIndex, direction, ctl.categories.length)
                if (next !== focusedCategoryIndex) {
                    focusedCategoryIndex = next
                    categoryList.currentIndex = next
                    scrollCategoriesTo(next)
                }
            } else if (direction === TVFocus.Right) {
                ctl.selectCategory(focusedCategoryIndex)
                focusSearchField()
            } else if (direction === TVFocus.Left) {
                returnToSidebar()
            } else {
                return false
            }
            return true
        }
        if (zone === "searchBar") {
            if (direction === TVFocus.Down) {
                // With nothing below, the keys stay in the field rather than in an empty grid.
                if (cardCount > 0) {
                    zone = "content"
                    focusMovieIndex(focusedMovieIndex)
                }
            } else if (direction === TVFocus.Left) {
                focusCategories()
            } else if (direction !== TVFocus.Up) {
                return false
            }
            return true
        }
        // A card the wheel or a drag took out of sight comes back before any key acts on it.
        if (gridKeys.bringBack(key))
            return true
        if (select) {
            if (cardCount > 0)
                ctl.openMovie(Math.min(focusedMovieIndex, cardCount - 1))
            return true
        }
        if (direction !== TVFocus.None) {
            handleContentNavigation(direction)
            return true
        }
        return false
    }

    Keys.onPressed: (event) => { event.accepted = handleKey(event) }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    // Loading and empty views; they take focus so Left and Back still lead out.
    FocusScope {
        id: statusView
        objectName: "moviesStatus"
        anchors.fill: parent
        visible: !tab.browsing

        Column {
            anchors.centerIn: parent
            spacing: 16
            visible: ctl.showLoading
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                Material.accent: AppTheme.primary
                running: parent.visible
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("movies.loading", Localization.language)
                color: "white"
                font.pixelSize: 18
            }
        }

        Column {
            objectName: "moviesEmpty"
            anchors.centerIn: parent
            spacing: 12
            visible: !ctl.showLoading
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "🎬"; font.pixelSize: 80; opacity: 0.5 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("movies.empty_title", Localization.language)
                color: "white"
                font.pixelSize: 24
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("movies.empty_hint", Localization.language)
                color: AppTheme.secondaryText
                font.pixelSize: 16
            }
        }
    }

    Item {
        id: browser
        anchors.fill: parent
        visible: tab.browsing

        Rectangle {
            id: categoriesPane
            objectName: "moviesFilters"
            anchors.left: parent.left
            width: tab.zone === "categories" ? 240 : 200
            height: parent.height
            color: Qt.rgba(0, 0, 0, 0.4)
            Behavior on width { NumberAnimation { duration: 200 } }

            Row {
                id: heading
                anchors.left: parent.left
                anchors.leftMargin: 16
                y: 20
                spacing: 8
                Text { text: "🎬"; font.pixelSize: 22 }
                Text { text: Localization.tr("sidebar.movies", Localization.language); color: "white"; font.pixelSize: 20; font.bold: true }
            }
            Rectangle {
                id: divider
                anchors.top: heading.bottom
                anchors.topMargin: 14
                x: 16
                width: parent.width - 32
                height: 1
                color: Qt.rgba(1, 1, 1, 0.12)
            }

            ListView {
                id: categoryList
                objectName: "moviesFilterList"
                anchors.top: divider.bottom
                anchors.topMargin: 8
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                keyNavigationEnabled: false
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                onActiveFocusChanged: if (activeFocus) tab.zone = "categories"

                NumberAnimation {
                    id: categoryScroll
                    target: categoryList
                    property: "contentY"
                    duration: 200
                    easing.type: Easing.OutQuad
                }

                delegate: Rectangle {
                    id: entry
                    required property int index
                    objectName: "movieFilter_" + index
                    required property var modelData
                    readonly property bool inZone: tab.shouldHaveFocus && tab.zone === "categories"
                    readonly property bool highlighted: inZone && index === tab.focusedCategoryIndex
                    readonly property bool selected: index === ctl.selectedIndex
                    width: categoryList.width - 16
                    x: 8
                    height: categoryKeeper.entryHeight
                    radius: 8
                    color: highlighted ? Qt.rgba(1, 1, 1, 0.2) : selected ? Qt.rgba(1, 1, 1, inZone ? 0.1 : 0.05) : "transparent"
                    border.width: selected && inZone && !highlighted ? 1 : 0
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                    FocusRing { radius: entry.radius; shown: entry.highlighted }
                    Behavior on color { ColorAnimation { duration: 150 } }

                    Text {
                        id: iconText
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        text: tab.icons[entry.modelData.icon] || "🎬"
                        // A glyph without colours of its own is drawn in the text's colour.
                        color: "white"
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        opacity: entry.highlighted || entry.selected ? 1 : 0.6
                    }
                    Text {
                        objectName: "filterName"
                        anchors.left: iconText.right
                        anchors.leftMargin: 10
                        anchors.right: countText.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.categoryLabel(entry.modelData)
                        textFormat: Text.PlainText
                        // At the entry's start in either direction: a year has no direction of
                        // its own and would otherwise stand at the left of a mirrored entry.
                        horizontalAlignment: Text.AlignLeft
                        color: entry.highlighted || entry.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 14
                        font.weight: entry.selected ? Font.DemiBold : Font.Normal
                        // The entry holds two lines: a long name ("Todas las películas")
                        // wraps before it is elided.
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        id: countText
                        objectName: "filterCount"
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
                        onClicked: {
                            tab.selectCategory(entry.index)
                            tab.focusCategories()
                        }
                    }
                }
            }
        }

        GridView {
            id: grid
            objectName: "moviesGrid"
            // No current item: the view gives its current item the focus whenever the list is
            // reset, which would take it from the search field in the header as the user types.
            // The tab keeps its own focused index.
            currentIndex: -1
            anchors.left: categoriesPane.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            // Margins inside the clip leave room for the focused card's grown ring at the edges.
            leftMargin: 24
            rightMargin: 24
            bottomMargin: 100
            clip: true
            model: ctl.movies
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: (width - leftMargin - rightMargin) / tab.columnsInRow
            cellHeight: (cellWidth - 16) / 0.67 + 16
            onWidthChanged: tab.columnsInRow = TVFocus.columnsFor(width - leftMargin - rightMargin, 196, 16, 10)
            Component.onCompleted: tab.columnsInRow = TVFocus.columnsFor(width - leftMargin - rightMargin, 196, 16, 10)
            // The search field in the header takes the grid's focus with it: that is its zone.
            onActiveFocusChanged: if (activeFocus && !(tab.searchField && tab.searchField.activeFocus)) tab.zone = "content"

            header: Column {
                property alias field: searchInput
                width: grid.width - grid.leftMargin - grid.rightMargin
                spacing: 16
                topPadding: 20
                bottomPadding: 16

                Item {
                    width: parent.width
                    height: 48
                    Row {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Text {
                            text: tab.selectedCategory ? (tab.icons[tab.selectedCategory.icon] || "🎬") : "🎬"
                            textFormat: Text.PlainText
                            color: "#FFC107"
                            font.pixelSize: 32
                        }
                        Text {
                            objectName: "moviesHeading"
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.categoryName
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 28
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "moviesAvailable"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: Localization.plural("movies.available", tab.cardCount, Localization.language)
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
                    border.width: tab.zone === "searchBar" ? AppTheme.focusedBorderWidth : 1
                    border.color: tab.zone === "searchBar" ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.15)

                    MouseArea {
                        anchors.fill: parent
                        onClicked: tab.focusSearchField()
                    }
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
                        objectName: "moviesSearch"
                        anchors.left: searchIcon.right
                        anchors.right: clearButton.visible ? clearButton.left : parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        background: null
                        color: "white"
                        placeholderText: tab.zone === "searchBar" ? Localization.tr("live.search_placeholder", Localization.language)
                            : Localization.tr("live.search_within", Localization.language).arg(tab.categoryName)
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
                        onTextEdited: ctl.searchText = text
                        onActiveFocusChanged: if (activeFocus && tab.zone !== "searchBar") tab.zone = "searchBar"
                        // The field gives up the arrows where focus leaves it.
                        Keys.onPressed: (event) => { event.accepted = tab.handleKey(event) }
                    }
                    AppButton {
                        id: clearButton
                        objectName: "clearMoviesSearch"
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

                // A filter or search that matches nothing; the filters stay usable.
                Column {
                    objectName: "moviesNoMatch"
                    visible: tab.cardCount === 0
                    width: parent.width
                    topPadding: 40
                    spacing: 12
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: "🎞"; font.pixelSize: 56; opacity: 0.5 }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Localization.tr("movies.no_match", Localization.language).arg(tab.categoryName)
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 18
                    }
                    Text {
                        objectName: "moviesDebugCounts"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: ctl.debugBuild
                        text: "_allMovies: " + ctl.movieCount + ", _contentRows: 1"
                        textFormat: Text.PlainText
                        color: "grey"
                        font.pixelSize: 11
                    }
                    AppButton {
                        objectName: "retryFilter"
                        variant: "tonal"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "⟳ " + Localization.tr("movies.retry_filter", Localization.language)
                        focusPolicy: Qt.NoFocus
                        onClicked: ctl.retryFilter()
                    }
                }
            }

            delegate: Item {
                id: cell
                required property int index
                required property string name
                required property string image
                required property string subtitle
                required property real rating
                width: grid.cellWidth
                height: grid.cellHeight

                TVContentCard {
                    objectName: "movieCard"
                    anchors.fill: parent
                    anchors.rightMargin: 16
                    anchors.bottomMargin: 16
                    imageUrl: cell.image
                    title: cell.name
                    subtitle: cell.subtitle
                    rating: cell.rating
                    // The ring shows only where the keys go. The search field sits in the grid's
                    // header, so the grid has the active focus with it: the field alone is
                    // ringed then.
                    focused: grid.activeFocus && !(tab.searchField && tab.searchField.activeFocus)
                             && cell.index === tab.focusedMovieIndex
                    z: focused ? 1 : 0
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        // Focus follows the pointer, so the keys carry on from this card.
                        tab.zone = "content"
                        tab.focusMovieIndex(cell.index)
                        ctl.openMovie(cell.index)
                    }
                    // A long press opens the film's detail page.
                    onPressAndHold: DetailPages.open(tab, "MovieDetailScreen", { movie: ctl.movies.channelAt(cell.index) })
                }
            }
        }
    }
}
