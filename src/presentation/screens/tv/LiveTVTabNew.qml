import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n
import "detail_pages.js" as DetailPages
import "view_reveal.js" as ViewReveal

// The live TV tab of the TV shell: country categories at the left; a header, a search field and
// the channel grid at the right. Keys act on one of three zones; the grid keeps one focused index
// rather than a focus item per tile, and builds only the tiles in view.
FocusScope {
    id: tab
    objectName: "liveTVTab"

    property bool shouldHaveFocus: false
    signal returnToSidebar()

    property string zone: "categories"
    property int focusedCategoryIndex: 0
    property int focusedChannelIndex: 0
    property int columnsInRow: 1
    // The categories' width while they have the keys (narrower while the grid has them). The
    // grid keeps the width left beside the wide pane and stays at the far edge: its tiles never
    // change size under a scrolled position (a view resized there lays its rows out from a
    // shifted origin, which a later catalogue notice would put right, moving every tile), and
    // nothing of it goes past the window's edge while the categories are wide.
    readonly property int widePaneWidth: 220
    readonly property int narrowPaneWidth: 190
    // The room the grid keeps free above and below the focused tile, which grows by 1.08, with a
    // few pixels to spare (16 px of the cell lie below the tile).
    readonly property real ringReach: (grid.cellHeight - 16) * 0.04 + 6 * 1.08 + 2

    readonly property alias controller: ctl
    readonly property bool browsing: !ctl.showLoading && ctl.hasContent
    readonly property var selectedCategory: ctl.categories.length > 0 ? ctl.categories[ctl.selectedIndex] : null
    readonly property int tileCount: ctl.channels.count
    readonly property Item searchField: grid.headerItem ? grid.headerItem.field : null
    readonly property alias categoryList: categoryList
    readonly property alias grid: grid

    // Keeps the chosen category and the search across visits: an object with `category` (its id)
    // and `search`, owned by the shell. Written only after it was read back into a loaded tab.
    property QtObject session: null
    property bool sessionRestored: false

    LiveTVTabController { id: ctl }
    // A catalogue notice never moves the user: the grid keeps its place and its focused tile.
    PlaceKeeper {
        view: grid
        model: ctl.channels
        focusedIndex: tab.focusedChannelIndex
        onMoved: (index) => { tab.focusedChannelIndex = index }
    }
    // Held arrows run through the categories and the grid; the tile the wheel took away comes back.
    GridKeys {
        id: gridKeys
        grid: tab.grid
        count: tab.tileCount
        columns: tab.columnsInRow
        focusedIndex: tab.focusedChannelIndex
        ringReach: tab.ringReach
        active: tab.shouldHaveFocus
        browsing: tab.browsing
        zone: tab.zone
        listZone: "categories"
        fieldZone: "searchBar"
        stepList: (direction) => tab.moveCategoryFocus(direction)
        focusCard: (index) => tab.focusChannelIndex(index)
    }

    function restoreSession() {
        if (sessionRestored || !ctl.loaded)
            return
        if (session) {
            const search = session.search
            const index = ctl.categories.findIndex(category => category.id === session.category)
            if (index >= 0 && index !== ctl.selectedIndex)
                selectCategory(index)
            ctl.searchText = search
        }
        sessionRestored = true
    }

    function rememberSession() {
        if (!session || !sessionRestored)
            return
        session.category = selectedCategory ? selectedCategory.id : ""
        session.search = ctl.searchText
    }

    // A changed category list (a download's later batch: counts, a new country) keeps the focused
    // entry by its id, where it is seen.
    FilterListKeeper {
        id: categoryKeeper
        view: categoryList
        entryHeight: 52
        keyOf: (category) => category.id
        scroll: categoryScroll
    }
    function showCategories() {
        focusedCategoryIndex = categoryKeeper.show(ctl.categories, focusedCategoryIndex)
    }

    Connections {
        target: ctl
        function onCategoriesChanged() { tab.showCategories() }
        function onStateChanged() { tab.restoreSession() }
        function onSelectedIndexChanged() { tab.rememberSession() }
        function onSearchTextChanged() { tab.rememberSession() }
    }

    Component.onCompleted: {
        showCategories()
        Qt.callLater(() => ctl.load())
    }
    onShouldHaveFocusChanged: if (shouldHaveFocus) setupFocus()
    onBrowsingChanged: if (shouldHaveFocus) setupFocus()
    onTileCountChanged: {
        if (focusedChannelIndex >= tileCount)
            focusedChannelIndex = Math.max(tileCount - 1, 0)
    }

    // Puts focus back where the user left it, after the next frame.
    function setupFocus() {
        Qt.callLater(() => {
            if (!tab.shouldHaveFocus)
                return
            if (!tab.browsing)
                statusView.forceActiveFocus()
            else if (tab.zone === "categories")
                categoryList.forceActiveFocus()
            else if (tab.zone === "searchBar")
                focusSearchField()
            else if (tab.zone === "content")
                focusChannelIndex(tab.focusedChannelIndex)
        })
    }

    function selectCategory(index) {
        if (index < 0 || index >= ctl.categories.length)
            return
        focusedCategoryIndex = index
        categoryList.currentIndex = index
        focusedChannelIndex = 0
        ctl.selectCategory(index)
    }

    function focusCategories() {
        zone = "categories"
        categoryList.forceActiveFocus()
    }

    // The field heads the grid: the grid scrolls back to its top to show it.
    function focusSearchField() {
        zone = "searchBar"
        if (searchField)
            searchField.forceActiveFocus()
        grid.positionViewAtBeginning()
    }

    function focusChannelIndex(index) {
        if (tileCount === 0)
            return
        focusedChannelIndex = Math.max(0, Math.min(index, tileCount - 1))
        // The grid is a focus scope holding the search field in its header: take the field's
        // focus away, or the grid would hand active focus straight back to it.
        if (searchField)
            searchField.focus = false
        grid.forceActiveFocus()
        ViewReveal.reveal(grid, focusedChannelIndex, ringReach, ringReach - 16)
    }

    function scrollCategoriesTo(index) {
        categoryScroll.stop()
        categoryScroll.to = Math.max(0, Math.min(index * 56 - 100, categoryList.contentHeight - categoryList.height))
        categoryScroll.start()
    }

    // Up and Down in the categories; they stop at the list's ends.
    function moveCategoryFocus(direction) {
        const next = TVFocus.moveInList(focusedCategoryIndex, direction, ctl.categories.length)
        if (next !== focusedCategoryIndex) {
            focusedCategoryIndex = next
            categoryList.currentIndex = next
            scrollCategoriesTo(next)
        }
    }

    function handleContentNavigation(direction) {
        if (tileCount === 0)
            return
        const next = TVFocus.moveInGrid(focusedChannelIndex, tileCount, columnsInRow, direction, true)
        if (next >= 0) {
            focusChannelIndex(next)
        } else if (direction === TVFocus.Left) {
            focusCategories()
        } else if (direction === TVFocus.Up) {
            focusSearchField()
        }
    }

    // The tab's keys; returns whether the key was used.
    function handleKey(event) {
        if (event.isAutoRepeat)
            return gridKeys.held(event.key)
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
                moveCategoryFocus(direction)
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
                if (tileCount > 0) {
                    zone = "content"
                    focusChannelIndex(focusedChannelIndex)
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
            if (tileCount > 0)
                ctl.openChannel(Math.min(focusedChannelIndex, tileCount - 1))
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
        objectName: "liveTVStatus"
        anchors.fill: parent
        visible: !tab.browsing

        Column {
            anchors.centerIn: parent
            spacing: 16
            visible: ctl.showLoading
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                Material.accent: "red"
                running: parent.visible
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("live.loading", Localization.language)
                color: "white"
                font.pixelSize: 18
            }
        }

        Column {
            objectName: "liveTVEmpty"
            anchors.centerIn: parent
            spacing: 12
            visible: !ctl.showLoading
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "📺"; font.pixelSize: 80; opacity: 0.5 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("live.empty_title", Localization.language)
                color: "white"
                font.pixelSize: 24
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("live.empty_hint", Localization.language)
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
            objectName: "categoriesSidebar"
            anchors.left: parent.left
            width: tab.zone === "categories" ? tab.widePaneWidth : tab.narrowPaneWidth
            height: parent.height
            color: Qt.rgba(0, 0, 0, 0.4)
            Behavior on width { NumberAnimation { duration: 200 } }

            Row {
                id: heading
                anchors.left: parent.left
                anchors.leftMargin: 16
                y: 20
                spacing: 8
                Text { text: "📺"; color: "red"; font.pixelSize: 22 }
                Text { text: Localization.tr("live.title", Localization.language); color: "white"; font.pixelSize: 20; font.bold: true }
            }

            ListView {
                id: categoryList
                objectName: "categoryList"
                anchors.top: heading.bottom
                anchors.topMargin: 16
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
                    objectName: "liveCategory_" + index
                    required property var modelData
                    readonly property bool highlighted: tab.shouldHaveFocus && tab.zone === "categories"
                                                        && index === tab.focusedCategoryIndex
                    readonly property bool selected: index === ctl.selectedIndex
                    width: categoryList.width - 16
                    x: 8
                    height: categoryKeeper.entryHeight
                    radius: 8
                    color: highlighted ? Qt.rgba(1, 1, 1, 0.2) : selected ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                    FocusRing { radius: parent.radius; shown: entry.highlighted }

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        spacing: 10
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.isAll ? "📺" : entry.modelData.flag
                            textFormat: Text.PlainText
                            font.pixelSize: 20
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            // All the room between the flag and the count, which the narrow pane
                            // (focus elsewhere) makes scarce: a long name shrinks to fit, then
                            // takes a second line, before it is elided.
                            width: entry.width - 50 - countText.width - 20
                            // As tall as the lines drawn: a shrunk name keeps the height of its
                            // unshrunk lines, and would sit high above the middle of the entry.
                            Item {
                                width: parent.width
                                height: categoryName.contentHeight
                                Text {
                                    id: categoryName
                                    objectName: "categoryName"
                                    width: parent.width
                                    text: entry.modelData.isAll ? Localization.tr("live.all_channels", Localization.language)
                                                                : Localization.countryName(entry.modelData.id, entry.modelData.name, Localization.language)
                                    textFormat: Text.PlainText
                                    // At the entry's start in either direction, whatever the
                                    // name's script.
                                    horizontalAlignment: Text.AlignLeft
                                    color: entry.highlighted ? "white" : Qt.rgba(1, 1, 1, 0.8)
                                    font.pixelSize: 14
                                    font.bold: entry.modelData.isUserCountry
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 10
                                    // Some languages name a country in two long words.
                                    wrapMode: Text.WordWrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                            Text {
                                objectName: "yourCountry"
                                visible: entry.modelData.isUserCountry
                                // A column does not mirror its children: the width of the
                                // column and the alignment put it under the name.
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: Localization.tr("live.your_country", Localization.language)
                                color: "#4CAF50"
                                font.pixelSize: 11
                            }
                        }
                    }
                    Text {
                        id: countText
                        objectName: "categoryCount"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.channelCount
                        textFormat: Text.PlainText
                        color: entry.modelData.isUserCountry ? "#4CAF50" : Qt.rgba(1, 1, 1, 0.5)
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
            objectName: "channelGrid"
            // No current item: the view gives its current item the focus whenever the list is
            // reset, which would take it from the search field in the header as the user types.
            // The tab keeps its own focused index.
            currentIndex: -1
            anchors.right: parent.right
            width: parent.width - tab.widePaneWidth
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            // Margins inside the clip leave room for the focused tile's grown ring at the edges.
            leftMargin: 24
            rightMargin: 24
            bottomMargin: 24
            clip: true
            model: ctl.channels
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: (width - leftMargin - rightMargin) / tab.columnsInRow
            cellHeight: Math.max(1, (cellWidth - 16) / 1.5) + 16
            onWidthChanged: tab.columnsInRow = TVFocus.columnsFor(width - leftMargin - rightMargin, 256, 16, 10)
            Component.onCompleted: tab.columnsInRow = TVFocus.columnsFor(width - leftMargin - rightMargin, 256, 16, 10)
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
                            visible: !!tab.selectedCategory
                            text: !tab.selectedCategory ? "" : tab.selectedCategory.isAll ? "📺" : tab.selectedCategory.flag
                            textFormat: Text.PlainText
                            font.pixelSize: 36
                        }
                        Text {
                            objectName: "liveTVHeading"
                            anchors.verticalCenter: parent.verticalCenter
                            text: !tab.selectedCategory ? Localization.tr("live.title", Localization.language)
                                  : tab.selectedCategory.isAll ? Localization.tr("live.all_channels", Localization.language)
                                  : Localization.countryName(tab.selectedCategory.id, tab.selectedCategory.name, Localization.language)
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 28
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "channelsAvailable"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: Localization.plural("live.channels_available", tab.tileCount, Localization.language)
                        textFormat: Text.PlainText
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 52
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
                        objectName: "liveTVSearch"
                        anchors.left: searchIcon.right
                        anchors.right: clearButton.visible ? clearButton.left : parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        background: null
                        color: "white"
                        placeholderText: tab.zone === "searchBar" ? Localization.tr("live.search_placeholder", Localization.language)
                            : Localization.tr("live.search_within", Localization.language).arg(tab.selectedCategory && !tab.selectedCategory.isAll ? Localization.countryName(tab.selectedCategory.id, tab.selectedCategory.name, Localization.language) : Localization.tr("live.all_channels", Localization.language))
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
                        text: ctl.searchText
                        onTextEdited: ctl.searchText = text
                        onActiveFocusChanged: if (activeFocus && tab.zone !== "searchBar") tab.zone = "searchBar"
                        // The field gives up the arrows where focus leaves it.
                        Keys.onPressed: (event) => { event.accepted = tab.handleKey(event) }
                    }
                    AppButton {
                        id: clearButton
                        objectName: "clearSearch"
                        variant: "icon"
                        implicitWidth: 36
                        implicitHeight: 36
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: ctl.searchText.length > 0
                        glyph: "✕"
                        focusPolicy: Qt.NoFocus
                        onClicked: ctl.searchText = ""
                    }
                }
            }

            delegate: Item {
                id: tile
                required property int index
                required property string name
                required property string logo
                required property string initials
                // The ring shows only where the keys go: not while the sidebar or a page above has
                // them, nor the search field in the grid's header (which keeps the grid active).
                readonly property bool focused: grid.activeFocus && !(tab.searchField && tab.searchField.activeFocus)
                                                && index === tab.focusedChannelIndex
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    id: card
                    objectName: "channelCard"
                    anchors.fill: parent
                    anchors.rightMargin: 16
                    anchors.bottomMargin: 16
                    radius: 12
                    color: "#1E252E"
                    clip: true
                    scale: tile.focused ? 1.08 : 1.0
                    z: tile.focused ? 1 : 0
                    Behavior on scale { NumberAnimation { duration: 150 } }

                    Image {
                        id: logoImage
                        anchors.fill: parent
                        anchors.margins: 20
                        source: tile.logo
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                    Column {
                        anchors.centerIn: parent
                        visible: !logoImage.visible
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "📺"; font.pixelSize: 28; opacity: 0.6 }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tile.initials
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 22
                            font.bold: true
                        }
                    }
                    Rectangle {
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 8
                        width: liveRow.implicitWidth + 12
                        height: 20
                        radius: 4
                        color: "red"
                        Row {
                            id: liveRow
                            anchors.centerIn: parent
                            spacing: 4
                            Rectangle { width: 6; height: 6; radius: 3; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: Localization.tr("common.live_badge", Localization.language); color: "white"; font.pixelSize: 10; font.bold: true }
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 36
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                        }
                        Text {
                            anchors.fill: parent
                            anchors.margins: 6
                            text: tile.name
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 13
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignBottom
                            elide: Text.ElideRight
                        }
                    }
                    FocusRing { radius: 12; shown: tile.focused }
                }
                MouseArea {
                    anchors.fill: card
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        // Focus follows the pointer, so the keys carry on from this tile.
                        tab.focusChannelIndex(tile.index)
                        ctl.openChannel(tile.index)
                    }
                    // A long press opens the channel's detail page.
                    onPressAndHold: DetailPages.open(tab, "LiveTVChannelDetailScreen", { channel: ctl.channelAt(tile.index) })
                }
            }
        }
    }
}
