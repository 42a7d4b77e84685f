import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n

// The older remote-control movies screen: genres at the left and, at the right, one row of movie
// cards per genre over the catalogue's paged movie list. The genre column and the rows each keep
// one focused position; the keys an entry or a card does not use move focus to the neighbour in
// that direction.
FocusScope {
    id: tab
    objectName: "moviesTabTV"

    property bool shouldHaveFocus: false
    signal returnToSidebar()

    property int focusedGenreIndex: 0
    property int focusedRow: 0
    property int focusedCard: 0
    // The title of the row whose card last had focus; "" before any.
    property string rememberedRow: ""
    property bool rememberedRowSet: false

    readonly property alias controller: ctl
    readonly property alias genreList: genreList
    readonly property alias rowList: rowList
    readonly property string title: ctl.selectedGenre === "" ? t("movies.all") : ctl.selectedGenre

    function t(key) { return Localization.tr(key, Localization.language) }
    function rowTitle(title) { return title === "Uncategorized" ? t("tv_tabs.uncategorized") : title }
    function rowLength(row) { return row >= 0 && row < ctl.rows.length ? ctl.rows[row].movies.length : 0 }
    function rowIndexOf(title) {
        for (let i = 0; i < ctl.rows.length; ++i)
            if (ctl.rows[i].title === title)
                return i
        return -1
    }

    MoviesTabTVController { id: ctl }

    Component.onCompleted: Qt.callLater(() => ctl.start())
    // Not asked by the one place that builds it, but when it is: the selected genre's entry.
    onShouldHaveFocusChanged: if (shouldHaveFocus) Qt.callLater(() => focusGenre(Math.max(ctl.selectedIndex, 0)))

    Connections {
        target: ctl
        function onGenresChanged() {
            if (tab.focusedGenreIndex >= ctl.genres.length)
                tab.focusedGenreIndex = Math.max(ctl.genres.length - 1, 0)
        }
        // New rows replace the cards: the focus goes back to the same card, or the genres keep it.
        function onRowsChanged() {
            if (!rowList.activeFocus)
                return
            Qt.callLater(() => {
                if (tab.rowLength(tab.focusedRow) > 0)
                    tab.focusMovie(tab.focusedRow, Math.min(tab.focusedCard, tab.rowLength(tab.focusedRow) - 1))
                else
                    tab.focusGenre(Math.max(ctl.selectedIndex, 0))
            })
        }
    }

    function focusGenre(index) {
        if (index < 0 || index >= ctl.genres.length)
            return
        focusedGenreIndex = index
        genreList.forceActiveFocus()
        scrollToGenre(index)
    }

    function focusMovie(row, card) {
        if (card < 0 || card >= rowLength(row))
            return
        focusedRow = row
        focusedCard = card
        rememberedRow = ctl.rows[row].title
        rememberedRowSet = true
        rowList.forceActiveFocus()
        rowList.positionViewAtIndex(row, ListView.Contain)
        const rowItem = rowList.itemAtIndex(row)
        if (rowItem)
            rowItem.strip.positionViewAtIndex(card, ListView.Contain)
    }

    function chooseGenre(index) {
        focusedGenreIndex = index
        ctl.selectGenre(index)
    }

    // Into the rows: the first card of the row that last had focus, else of the first row shown
    // (in the order rows first appeared) that has a card.
    function enterRows() {
        const remembered = rememberedRowSet ? rowIndexOf(rememberedRow) : -1
        if (rowLength(remembered) > 0) {
            focusMovie(remembered, 0)
            return
        }
        for (const title of ctl.firstBuiltOrder) {
            const row = rowIndexOf(title)
            if (rowLength(row) > 0) {
                focusMovie(row, 0)
                return
            }
        }
    }

    // Centres the 60 px entry in the column; the column stops at its ends.
    function scrollToGenre(index) {
        const maxY = Math.max(genreList.contentHeight - genreList.height, 0)
        genreScroll.to = Math.min(Math.max(index * 60 - genreList.height / 2 + 30, 0), maxY)
        genreScroll.restart()
    }

    function handleGenreKey(event) {
        if (event.isAutoRepeat)
            return false
        const direction = TVFocus.toDirection(event.key)
        if (TVFocus.isSelect(event.key)) {
            chooseGenre(focusedGenreIndex)
        } else if (direction === TVFocus.Right) {
            enterRows()
        } else if (direction === TVFocus.Left) {
            returnToSidebar()
        } else if (direction === TVFocus.Up || direction === TVFocus.Down) {
            // Not the entry's key: the focus goes on to the neighbouring entry, when there is one.
            const next = TVFocus.moveInList(focusedGenreIndex, direction, ctl.genres.length)
            if (next === focusedGenreIndex)
                return false
            focusGenre(next)
        } else {
            return false
        }
        return true
    }

    function handleMovieKey(event) {
        if (event.isAutoRepeat)
            return false
        const direction = TVFocus.toDirection(event.key)
        if (TVFocus.isSelect(event.key)) {
            ctl.openMovie(focusedRow, focusedCard)
            return true
        }
        if (event.key === Qt.Key_I) {  // the keys' way to the movie's page (a long press)
            ctl.openDetails(focusedRow, focusedCard)
            return true
        }
        if (direction === TVFocus.Left) {
            if (focusedCard > 0)
                focusMovie(focusedRow, focusedCard - 1)
            else  // the selected genre's entry ("All Movies" without one)
                focusGenre(ctl.selectedIndex >= 0 ? ctl.selectedIndex : 0)
            return true
        }
        if (direction === TVFocus.Right) {
            if (focusedCard + 1 >= rowLength(focusedRow))
                return false
            focusMovie(focusedRow, focusedCard + 1)
            return true
        }
        if (direction === TVFocus.Up || direction === TVFocus.Down) {
            // Not the card's key: the focus goes on to the row above or below, when there is one.
            const row = focusedRow + (direction === TVFocus.Up ? -1 : 1)
            if (rowLength(row) === 0)
                return false
            focusMovie(row, Math.min(focusedCard, rowLength(row) - 1))
            return true
        }
        return false
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    Rectangle {
        id: genrePane
        objectName: "movieGenres"
        anchors.left: parent.left
        width: 240
        height: parent.height
        color: Qt.rgba(0, 0, 0, 0.35)

        Row {
            id: genreHeader
            height: 60
            anchors.left: parent.left
            anchors.leftMargin: 16
            spacing: 10
            Text { anchors.verticalCenter: parent.verticalCenter; text: "🎬"; font.pixelSize: 20 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.t("tv_tabs.genres")
                color: "white"
                font.pixelSize: 18
                font.bold: true
            }
        }

        ListView {
            id: genreList
            objectName: "movieGenreList"
            anchors.top: genreHeader.bottom
            anchors.bottom: hint.top
            width: parent.width
            clip: true
            focus: true
            model: ctl.genres
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            Keys.onPressed: (event) => { event.accepted = tab.handleGenreKey(event) }
            NumberAnimation { id: genreScroll; target: genreList; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }

            delegate: Rectangle {
                id: entry
                required property int index
                required property var modelData
                readonly property bool focused: genreList.activeFocus && index === tab.focusedGenreIndex
                readonly property bool selected: index === ctl.selectedIndex
                width: genreList.width
                height: 60
                color: selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
                                : focused ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                FocusRing { radius: parent.radius; shown: entry.focused }

                Text {
                    objectName: "genreName"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: countPill.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.isAll ? tab.t("movies.all") : entry.modelData.name
                    textFormat: Text.PlainText
                    color: entry.selected ? AppTheme.primary : "white"
                    font.pixelSize: 15
                    font.bold: entry.selected
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: countPill
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 16
                    height: 24
                    radius: 12
                    color: entry.selected ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.12)
                    Text {
                        id: countText
                        objectName: "genreCount"
                        anchors.centerIn: parent
                        text: entry.modelData.count
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 12
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        tab.focusGenre(entry.index)
                        tab.chooseGenre(entry.index)
                    }
                }
            }
        }

        Text {
            id: hint
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: tab.t("tv_tabs.hint")
            color: AppTheme.secondaryText
            font.pixelSize: 12
        }
    }

    Item {
        id: content
        anchors.left: genrePane.right
        anchors.right: parent.right
        height: parent.height

        Item {
            id: header
            width: parent.width
            height: 60
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Text { anchors.verticalCenter: parent.verticalCenter; text: "🎬"; font.pixelSize: 22 }
                Text {
                    objectName: "moviesTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, header.width - 240)
                    text: tab.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 22
                    font.bold: true
                    elide: Text.ElideRight
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.2)
                    Text {
                        id: badge
                        objectName: "moviesBadge"
                        anchors.centerIn: parent
                        text: Localization.plural("tv_tabs.movies", ctl.movieCount, Localization.language)
                        textFormat: Text.PlainText
                        color: AppTheme.primary
                        font.pixelSize: 13
                    }
                }
            }
        }

        Column {
            objectName: "moviesEmpty"
            anchors.centerIn: rowList
            spacing: 12
            visible: ctl.rows.length === 0
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "🎬"; font.pixelSize: 72; opacity: 0.4 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.t("movies.empty_title")
                color: "white"
                font.pixelSize: 22
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.t("tv_tabs.no_movies_hint")
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
        }

        ListView {
            id: rowList
            objectName: "movieRows"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            topMargin: 16
            bottomMargin: 80
            spacing: 8
            model: ctl.rows
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            Keys.onPressed: (event) => { event.accepted = tab.handleMovieKey(event) }
            // Near the end the catalogue's next page of movies.
            onContentYChanged: {
                if (contentHeight + topMargin + bottomMargin - height - (contentY + topMargin) <= 500)
                    Qt.callLater(ctl.loadMore)
            }

            delegate: Column {
                id: rowItem
                required property int index
                required property var modelData
                readonly property alias strip: strip
                width: rowList.width
                spacing: 6

                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    spacing: 10
                    Rectangle {
                        width: 28; height: 22; radius: 11
                        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.2)
                        Text { anchors.centerIn: parent; text: "🎬"; font.pixelSize: 11 }
                    }
                    Text {
                        objectName: "rowTitle"
                        text: tab.rowTitle(rowItem.modelData.title)
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 17
                        font.bold: true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: rowItem.modelData.movies.length
                        textFormat: Text.PlainText
                        color: AppTheme.secondaryText
                        font.pixelSize: 13
                    }
                }

                ListView {
                    id: strip
                    objectName: "movieStrip"
                    width: parent.width
                    height: 240
                    orientation: ListView.Horizontal
                    leftMargin: 20
                    rightMargin: 20
                    clip: true
                    interactive: true
                    keyNavigationEnabled: false
                    highlightFollowsCurrentItem: false
                    boundsBehavior: Flickable.StopAtBounds
                    model: rowItem.modelData.movies

                    delegate: Item {
                        id: cell
                        required property int index
                        required property var modelData
                        readonly property bool focused: rowList.activeFocus && rowItem.index === tab.focusedRow
                                                        && index === tab.focusedCard
                        readonly property real rating: modelData.rating
                        width: 168
                        height: strip.height

                        Rectangle {
                            objectName: "movieCard"
                            property alias focused: cell.focused
                            property alias title: nameText.text
                            anchors.fill: parent
                            anchors.margins: 4
                            radius: 8
                            color: "#22262E"
                            FocusRing { radius: parent.radius; shown: cell.focused }

                            Rectangle {
                                id: posterFrame
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.margins: 3
                                height: parent.height - 62
                                radius: 6
                                color: "#2A2A2A"
                                clip: true
                                Image {
                                    id: poster
                                    anchors.fill: parent
                                    source: /^https?:\/\/[^\s/]+/i.test(cell.modelData.image) ? cell.modelData.image : ""
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                    visible: status === Image.Ready
                                }
                                BusyIndicator {
                                    anchors.centerIn: parent
                                    width: 24; height: 24
                                    running: poster.status === Image.Loading
                                    visible: running
                                    Material.accent: AppTheme.primary
                                }
                                Text {
                                    objectName: "moviePlaceholder"
                                    anchors.centerIn: parent
                                    visible: poster.source == "" || poster.status === Image.Error
                                    text: "🎬"
                                    font.pixelSize: 36
                                    opacity: 0.5
                                }
                                Rectangle {
                                    objectName: "ratingBadge"
                                    property alias text: ratingText.text
                                    visible: cell.rating >= 0
                                    anchors.top: parent.top
                                    anchors.right: parent.right
                                    anchors.margins: 6
                                    width: ratingText.implicitWidth + 12
                                    height: 20
                                    radius: 10
                                    color: cell.rating >= 7.5 ? "#4CAF50" : cell.rating >= 6.0 ? AppTheme.primary : "#FF9800"
                                    Text {
                                        id: ratingText
                                        anchors.centerIn: parent
                                        text: "★ " + cell.rating.toFixed(1)
                                        textFormat: Text.PlainText
                                        color: "white"
                                        font.pixelSize: 11
                                        font.bold: true
                                    }
                                }
                                Rectangle {
                                    objectName: "hdBadge"
                                    visible: cell.modelData.votes > 1000
                                    anchors.top: parent.top
                                    anchors.left: parent.left
                                    anchors.margins: 6
                                    width: 28; height: 18; radius: 4
                                    color: Qt.rgba(0, 0, 0, 0.7)
                                    Text { anchors.centerIn: parent; text: "HD"; color: "white"; font.pixelSize: 10; font.bold: true }
                                }
                            }
                            Column {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.top: posterFrame.bottom
                                anchors.margins: 6
                                spacing: 2
                                Text {
                                    id: nameText
                                    width: parent.width
                                    text: cell.modelData.name
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font.pixelSize: 12
                                    font.bold: true
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                }
                                Text {
                                    width: parent.width
                                    visible: cell.modelData.genres !== ""
                                    text: cell.modelData.genres
                                    textFormat: Text.PlainText
                                    color: AppTheme.secondaryText
                                    font.pixelSize: 10
                                    elide: Text.ElideRight
                                }
                            }
                        }
                        MouseArea {
                            property bool held: false
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onPressed: held = false
                            onClicked: {
                                tab.focusMovie(rowItem.index, cell.index)
                                if (!held)
                                    ctl.openMovie(rowItem.index, cell.index)
                            }
                            onPressAndHold: {
                                held = true
                                tab.focusMovie(rowItem.index, cell.index)
                                ctl.openDetails(rowItem.index, cell.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
