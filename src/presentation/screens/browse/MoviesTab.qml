import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.App
import Zuvelo.Screens.TV
import Zuvelo.Widgets
import Zuvelo.Screens.Browse

// The touch layout's movies tab: every movie of the catalogue in a three-column grid under genre
// chips, with a sort dialog. A click or Return plays a movie; a long press, a right click or the
// menu key opens its detail page. Keys: Tab/arrows walk header buttons, chips and grid.
// Under the TV layout the tab is the TV movies screen instead.
FocusScope {
    id: tab
    objectName: "moviesTab"

    property bool tvLayout: TVServices.shouldUseTVLayout(width, height)
    readonly property alias model: movies
    readonly property Item grid: body.item ? body.item.grid : null

    // The page that holds the tab, for the detail page pushed on its stack.
    function stackView() {
        for (let node = tab; node; node = node.parent) {
            if (node.StackView && node.StackView.view)
                return node.StackView.view
        }
        return null
    }
    function openDetail(index) {
        const movie = movies.movieAt(index)
        const view = stackView()
        if (!view || movie === undefined)
            return
        view.push(ScreenRegistry.urlFor("MovieDetailScreen"), { movie: movie })
    }

    MoviesTabModel { id: movies }

    Loader {
        id: tvTwin
        anchors.fill: parent
        active: tab.tvLayout
        focus: tab.tvLayout
        sourceComponent: MoviesTabTVNew { shouldHaveFocus: false }
    }

    Rectangle {
        anchors.fill: parent
        visible: !tab.tvLayout
        color: AppTheme.pageBackground
    }

    // Loading and error views, each with a way on by the keys.
    Column {
        anchors.centerIn: parent
        visible: !tab.tvLayout && movies.loading
        spacing: 16
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
        Label {
            objectName: "moviesLoading"
            text: Localization.tr("browse.loading_movies", Localization.language)
            color: "white"
        }
    }
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !tab.tvLayout && !movies.loading && movies.error !== ""
        spacing: 16
        BrowseIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error"; color: AppTheme.error; font.pixelSize: 56 }
        Label {
            objectName: "moviesError"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: movies.error
            textFormat: Text.PlainText
            color: "white"
        }
        AppButton {
            id: retryButton
            objectName: "moviesRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u21BB  " + Localization.tr("common.retry", Localization.language)
            focus: parent.visible
            onClicked: movies.refresh()
        }
        onVisibleChanged: if (visible && tab.activeFocus) retryButton.forceActiveFocus(Qt.TabFocusReason)
    }

    Loader {
        id: body
        anchors.fill: parent
        active: !tab.tvLayout && !movies.loading && movies.error === ""
        focus: active
        sourceComponent: ColumnLayout {
            property alias grid: grid
            spacing: 0

            TabHeader {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 8
                titleName: "moviesTitle"
                title: Localization.tr("browse.movies", Localization.language)
                       + (movies.movieCount > 0 ? " (" + movies.movieCount + ")" : "")
                AppButton {
                    id: searchButton
                    objectName: "moviesSearch"
                    variant: "icon"
                    contentItem: BrowseIcon { name: "search"; color: AppTheme.onSurface }
                    onClicked: movies.openSearch()
                    KeyNavigation.right: filterButton
                    KeyNavigation.down: chips
                }
                AppButton {
                    id: filterButton
                    objectName: "moviesFilter"
                    variant: "icon"
                    contentItem: BrowseIcon { name: "filter"; color: AppTheme.onSurface }
                    onClicked: sortDialog.open()
                    KeyNavigation.left: searchButton
                    KeyNavigation.right: refreshButton
                    KeyNavigation.down: chips
                }
                AppButton {
                    id: refreshButton
                    objectName: "moviesRefresh"
                    variant: "icon"
                    contentItem: BrowseIcon { name: "refresh"; color: AppTheme.onSurface }
                    onClicked: movies.refresh()
                    KeyNavigation.left: filterButton
                    KeyNavigation.down: chips
                }
            }

            ChoiceChips {
                id: chips
                objectName: "moviesGenres"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.preferredHeight: 50
                chips: movies.genres
                labels: movies.genreLabels.map((label, i) => i === 0 ? Localization.tr("browse.all", Localization.language) : label)
                selected: movies.selectedGenre
                onChosen: (chip) => movies.selectGenre(chip)
                Keys.onUpPressed: searchButton.forceActiveFocus(Qt.TabFocusReason)
                Keys.onDownPressed: if (grid.count > 0) grid.forceActiveFocus(Qt.TabFocusReason)
            }

            Label {
                objectName: "moviesCount"
                visible: grid.count > 0
                Layout.leftMargin: 16
                Layout.topMargin: 4
                Layout.bottomMargin: 8
                text: Localization.plural("browse.movie_count", grid.count, Localization.language)
                textFormat: Text.PlainText
                color: "#BDBDBD"
            }

            BusyIndicator {
                objectName: "moviesRefreshing"
                Layout.alignment: Qt.AlignHCenter
                visible: movies.refreshing
                running: visible
            }

            VirtualScrollGrid {
                id: grid
                objectName: "moviesGrid"
                // The card the keys are on (the grid itself holds no current item).
                property int currentIndex: 0
                readonly property int count: itemCount

                function moveTo(index) {
                    currentIndex = Math.max(0, Math.min(index, itemCount - 1))
                    positionViewAtIndex(currentIndex)
                }

                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: itemCount > 0
                focus: true
                activeFocusOnTab: true
                itemCount: movies.movies.count
                crossAxisCount: 3
                itemHeight: 200
                crossAxisSpacing: 12
                mainAxisSpacing: 16
                bufferRows: 6
                loadMoreThreshold: 20
                leftPadding: 16
                rightPadding: 16
                topPadding: 0
                bottomPadding: 0
                // Every movie is here already: nothing more to ask for.
                onLoadMore: { }
                // A pull past the top reloads the catalogue.
                boundsBehavior: Flickable.DragOverBounds
                onDragEnded: if (contentY < -80) movies.pullRefresh()
                onItemCountChanged: if (currentIndex >= itemCount) currentIndex = 0

                Keys.onUpPressed: {
                    if (currentIndex < 3)
                        chips.forceActiveFocus(Qt.TabFocusReason)
                    else
                        moveTo(currentIndex - 3)
                }
                Keys.onDownPressed: if (currentIndex + 3 < itemCount) moveTo(currentIndex + 3)
                Keys.onPressed: (event) => {
                    const key = AppTheme.readingKey(event.key)
                    if (key === Qt.Key_Left)
                        moveTo(currentIndex - 1)
                    else if (key === Qt.Key_Right)
                        moveTo(currentIndex + 1)
                    else
                        return
                    event.accepted = true
                }
                Keys.onReturnPressed: movies.openMovie(currentIndex)
                Keys.onEnterPressed: movies.openMovie(currentIndex)
                Keys.onMenuPressed: tab.openDetail(currentIndex)

                delegate: Item {
                    id: cell
                    property int itemIndex: -1
                    readonly property var card: itemIndex >= 0 ? (movies.revision, movies.cardAt(itemIndex)) : ({})
                    readonly property string name: card.name || ""
                    readonly property string image: card.image || ""
                    readonly property string group: card.group || ""
                    readonly property bool current: grid.activeFocus && grid.currentIndex === itemIndex

                    objectName: "movieCard_" + itemIndex

                    Column {
                        width: parent.width
                        spacing: 8

                        Rectangle {
                            width: parent.width
                            height: 200 - 8 - titleText.height - (groupText.visible ? groupText.height : 0)
                            radius: 8
                            color: "#1E1E1E"
                            clip: true

                            FocusRing { radius: 8; shown: cell.current }
                            Image {
                                id: poster
                                anchors.fill: parent
                                source: /^https?:/i.test(cell.image) ? cell.image : ""
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                sourceSize.width: width
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 24; height: 24
                                visible: poster.status === Image.Loading
                                running: visible
                            }
                            BrowseIcon {
                                anchors.centerIn: parent
                                visible: poster.status !== Image.Ready && poster.status !== Image.Loading
                                name: "movie"
                                color: "#757575"
                                font.pixelSize: 40
                            }
                            // Hover feedback: the poster lightens under the mouse.
                            Rectangle {
                                objectName: "hoverVeil"
                                anchors.fill: parent
                                radius: parent.radius
                                color: "white"
                                opacity: pointer.hovered ? 0.1 : 0
                            }
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: 60
                                gradient: Gradient {
                                    GradientStop { position: 0; color: "transparent" }
                                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
                                }
                            }
                        }
                        Label {
                            id: titleText
                            width: parent.width
                            text: cell.name
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 13
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                        Label {
                            id: groupText
                            width: parent.width
                            visible: cell.group !== ""
                            text: cell.group
                            textFormat: Text.PlainText
                            color: "#9E9E9E"
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }

                    HoverHandler { id: pointer; cursorShape: Qt.PointingHandCursor }
                    TapHandler {
                        acceptedButtons: Qt.LeftButton
                        onTapped: {
                            grid.currentIndex = cell.itemIndex
                            movies.openMovie(cell.itemIndex)
                        }
                        onLongPressed: {
                            grid.currentIndex = cell.itemIndex
                            tab.openDetail(cell.itemIndex)
                        }
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: tab.openDetail(cell.itemIndex)
                    }
                }
            }

            Label {
                objectName: "moviesFooter"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                visible: grid.count > 0 && movies.selectedGenre === ""
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: Localization.tr("browse.all_movies_loaded", Localization.language).replace("%1", grid.count)
                textFormat: Text.PlainText
                color: "#9E9E9E"
            }

            // No movies at all, or none of the chosen genre.
            Column {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: grid.count === 0 && !movies.computing
                spacing: 12
                Item { width: 1; height: 48 }
                BrowseIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "movie"; color: "#616161"; font.pixelSize: 80 }
                Label {
                    objectName: "moviesEmptyTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Localization.tr("browse.no_movies", Localization.language)
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                }
                Label {
                    objectName: "moviesEmptyHint"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: movies.selectedGenre === ""
                          ? Localization.tr("browse.add_movie_playlist", Localization.language)
                          : Localization.tr("browse.no_movies_in_genre", Localization.language).replace("%1", movies.selectedGenre)
                    textFormat: Text.PlainText
                    color: "#9E9E9E"
                }
            }
        }
    }

    SortDialog {
        id: sortDialog
        objectName: "moviesSortDialog"
        parent: Overlay.overlay
        title: Localization.tr("browse.sort_movies", Localization.language)
        choices: movies.sortChoices
        current: movies.sortOption
        onChosen: (option) => movies.setSortOption(option)
    }
}
