import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.TV
import Zuvelo.Screens.Browse

// The touch layout's series tab: the user's series as a poster grid under genre chips, with a
// sort dialog, pull-to-refresh and the catalogue's next page near the end. A click or Return
// opens a series. Keys: Tab/arrows walk header buttons, chips and grid. Under the TV layout the
// tab is the TV series tab instead.
FocusScope {
    id: tab
    objectName: "seriesTab"

    property bool tvLayout: TVServices.shouldUseTVLayout(width, height)
    readonly property alias model: seriesModel
    readonly property Item grid: body.item ? body.item.grid : null

    SeriesTabModel { id: seriesModel }
    // After the first frame, in either layout.
    Component.onCompleted: Qt.callLater(seriesModel.start)

    Loader {
        anchors.fill: parent
        active: tab.tvLayout
        focus: tab.tvLayout
        sourceComponent: SeriesTabTVNew { shouldHaveFocus: true }
    }

    Rectangle {
        anchors.fill: parent
        visible: !tab.tvLayout
        color: AppTheme.pageBackground
    }

    Loader {
        id: body
        anchors.fill: parent
        active: !tab.tvLayout
        focus: active
        sourceComponent: ColumnLayout {
            property alias grid: grid
            spacing: 0

            TabHeader {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 8
                titleName: "seriesTitle"
                title: Localization.tr("browse.tv_series", Localization.language)
                AppButton {
                    id: searchButton
                    objectName: "seriesSearch"
                    variant: "icon"
                    contentItem: BrowseIcon { name: "search"; color: AppTheme.onSurface }
                    onClicked: seriesModel.openSearch()
                    KeyNavigation.right: filterButton
                    KeyNavigation.down: chips
                }
                AppButton {
                    id: filterButton
                    objectName: "seriesFilter"
                    variant: "icon"
                    contentItem: BrowseIcon { name: "filter"; color: AppTheme.onSurface }
                    onClicked: sortDialog.open()
                    KeyNavigation.left: searchButton
                    KeyNavigation.down: chips
                }
            }

            // While the series are being read: only the progress.
            Column {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: seriesModel.checking
                spacing: 16
                Item { width: 1; height: 80 }
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                Label {
                    objectName: "seriesChecking"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Localization.tr("browse.loading_series", Localization.language)
                    color: "white"
                }
            }

            ChoiceChips {
                id: chips
                objectName: "seriesGenres"
                visible: !seriesModel.checking
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.preferredHeight: 50
                chips: seriesModel.genres
                selected: seriesModel.selectedGenre
                onChosen: (chip) => seriesModel.selectGenre(chip)
                Keys.onUpPressed: searchButton.forceActiveFocus(Qt.TabFocusReason)
                Keys.onDownPressed: if (grid.count > 0) grid.forceActiveFocus(Qt.TabFocusReason)
            }

            Label {
                objectName: "seriesCount"
                visible: !seriesModel.checking && grid.count > 0
                Layout.leftMargin: 16
                Layout.topMargin: 4
                Layout.bottomMargin: 8
                text: Localization.plural("browse.series_count", grid.count, Localization.language)
                textFormat: Text.PlainText
                color: "#BDBDBD"
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: seriesModel.refreshing
                running: visible
            }

            GridView {
                id: grid
                objectName: "seriesGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: !seriesModel.checking && count > 0
                focus: true
                activeFocusOnTab: true
                clip: true
                model: seriesModel.series
                cellWidth: width / 3
                // Cells of width : height 0.65 and 16 between rows.
                cellHeight: (cellWidth - 12) / 0.65 + 16
                cacheBuffer: 2 * cellHeight
                keyNavigationEnabled: true
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar { }

                // A list that arrives while the tab is hidden leaves the grid without a current
                // card; the keys always find one.
                function keepACurrentCard() { if (currentIndex < 0 && count > 0) currentIndex = 0 }
                onCountChanged: keepACurrentCard()
                onActiveFocusChanged: if (activeFocus) keepACurrentCard()
                onContentYChanged: if (count > 0) seriesModel.onScroll(contentY - originY, contentHeight - height)
                onDragEnded: if (contentY < originY - 80) seriesModel.pullRefresh()

                Keys.onUpPressed: (event) => {
                    if (currentIndex < 3)
                        chips.forceActiveFocus(Qt.TabFocusReason)
                    else
                        moveCurrentIndexUp()
                }
                Keys.onReturnPressed: seriesModel.openSeries(currentIndex)
                Keys.onEnterPressed: seriesModel.openSeries(currentIndex)

                delegate: Item {
                    id: cell
                    required property int index
                    required property string title
                    required property string poster
                    required property int seasons
                    required property int episodes
                    readonly property bool lastColumn: index % 3 === 2
                    readonly property bool current: grid.activeFocus && GridView.isCurrentItem

                    objectName: "seriesCard_" + index
                    width: grid.cellWidth
                    height: grid.cellHeight - 16

                    Column {
                        objectName: "seriesCardBody"
                        // At the cell's start, so the gap falls between cards either way round.
                        anchors.left: parent.left
                        width: cell.width - (cell.lastColumn ? 0 : 12)
                        height: cell.height
                        spacing: 6

                        Rectangle {
                            width: parent.width
                            height: parent.height - 6 * 2 - titleText.height - infoText.height
                            radius: 8
                            color: "#1E1E1E"
                            clip: true

                            FocusRing { radius: 8; shown: cell.current }
                            Image {
                                id: posterImage
                                anchors.fill: parent
                                source: /^https?:/i.test(cell.poster) ? cell.poster : ""
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                sourceSize.width: width
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 24; height: 24
                                visible: posterImage.status === Image.Loading
                                running: visible
                            }
                            BrowseIcon {
                                anchors.centerIn: parent
                                visible: posterImage.status !== Image.Ready && posterImage.status !== Image.Loading
                                name: "tv"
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
                            text: cell.title
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                        Label {
                            id: infoText
                            objectName: "seriesInfo_" + cell.index
                            width: parent.width
                            text: {
                                const parts = []
                                if (cell.seasons > 0)
                                    parts.push(Localization.plural("series.seasons", cell.seasons, Localization.language))
                                if (cell.episodes > 0)
                                    parts.push(Localization.plural("series.episodes", cell.episodes, Localization.language))
                                return parts.length > 0 ? parts.join(" \u2022 ") : Localization.tr("browse.tv_series", Localization.language)
                            }
                            textFormat: Text.PlainText
                            color: "#9E9E9E"
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }

                    HoverHandler { id: pointer; cursorShape: Qt.PointingHandCursor }
                    TapHandler {
                        onTapped: {
                            grid.currentIndex = cell.index
                            seriesModel.openSeries(cell.index)
                        }
                    }
                }

                footer: Column {
                    width: grid.width
                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: seriesModel.loadingMore
                        running: visible
                    }
                    Label {
                        objectName: "seriesNoMore"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: seriesModel.showNoMore
                        text: Localization.tr("browse.no_more_series", Localization.language)
                        color: "#9E9E9E"
                        topPadding: 12
                    }
                    Item { width: 1; height: 80 }
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !seriesModel.checking && grid.count === 0
                spacing: 12
                Item { width: 1; height: 48 }
                BrowseIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "tv"; color: "#616161"; font.pixelSize: 80 }
                Label {
                    objectName: "seriesEmptyTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Localization.tr("browse.no_series", Localization.language)
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                }
                Label {
                    objectName: "seriesEmptyHint"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: seriesModel.selectedGenre === ""
                          ? Localization.tr("browse.add_series_playlist", Localization.language)
                          : Localization.tr("browse.no_series_in_genre", Localization.language).replace("%1", seriesModel.selectedGenre)
                    textFormat: Text.PlainText
                    color: "#9E9E9E"
                }
            }
        }
    }

    SortDialog {
        id: sortDialog
        objectName: "seriesSortDialog"
        parent: Overlay.overlay
        title: Localization.tr("browse.filter_sort", Localization.language)
        choices: seriesModel.sortChoices
        current: seriesModel.sortOption
        onChosen: (option) => seriesModel.setSortOption(option)
    }
}
