import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.App
import Zuvelo.Screens.TV
import Zuvelo.Widgets
import Zuvelo.Screens.Browse

// The page of "/search" in the touch layout: the query in the app bar, the recent searches while
// it is empty, then type filter, sort bar, suggestions and the result cards. The field has the
// keys when the page opens; Down and Tab walk on to suggestions, recent searches, chips and
// results, Return acts, Escape hides the suggestions or leaves the page. Under the TV layout the
// page is the TV search screen instead.
Page {
    id: page
    objectName: "searchScreen"

    property bool tvLayout: TVServices.shouldUseTVLayout(width, height)
    property var arguments: ({})
    readonly property alias model: search
    readonly property string typeKey: ["live", "vod", "series"][search.typeFilter] || ""
    readonly property var sortKeys: ["relevance", "nameAsc", "nameDesc", "ratingDesc", "yearDesc"]

    function leave() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    function focusField() { field.forceActiveFocus(Qt.TabFocusReason) }
    // Down from the field: the first thing below it that takes the keys.
    function focusBelowField() {
        if (suggestionList.visible)
            suggestionList.forceActiveFocus(Qt.TabFocusReason)
        else if (recentList.visible)
            recentList.forceActiveFocus(Qt.TabFocusReason)
        else if (typeChips.visible)
            typeChips.forceActiveFocus(Qt.TabFocusReason)
    }

    SearchScreenModel { id: search }

    focus: true
    background: Rectangle { color: AppTheme.pageBackground }
    StackView.onActivated: if (!tvLayout) focusField()
    Component.onCompleted: if (!tvLayout) focusField()

    Loader {
        anchors.fill: parent
        active: page.tvLayout
        focus: page.tvLayout
        sourceComponent: SearchScreenTV { shouldHaveFocus: false }
    }

    header: AppPageHeader {
        visible: !page.tvLayout
        backButton.objectName: "searchBack"
        // Right (along the reading) from the back control goes to the field.
        backButton.keyFilter: (event) => {
            if (AppTheme.readingKey(event.key) !== Qt.Key_Right)
                return false
            field.forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
            return true
        }
        onBack: page.leave()
        titleContent: [
            TextField {
                id: field
                objectName: "searchField"
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: Localization.tr("browse.search_hint", Localization.language)
                placeholderTextColor: "#9E9E9E"
                color: "white"
                font.pixelSize: 18
                // No border: a line under the field shows where the keys are.
                background: Rectangle {
                    y: parent.height - 2
                    width: parent.width
                    height: 2
                    color: field.activeFocus ? AppTheme.primary : "transparent"
                }
                text: search.query
                onTextEdited: search.query = text
                onPressed: search.revealSuggestions()
                Keys.onDownPressed: page.focusBelowField()
                Keys.onEscapePressed: (event) => {
                    if (search.suggestionsShown)
                        search.hideSuggestions()
                    else
                        page.leave()
                }
                Keys.onBackPressed: page.leave()
            }
        ]
        AppButton {
            objectName: "searchClear"
            variant: "icon"
            contentItem: BrowseIcon { name: "close"; color: AppTheme.onSurface }
            visible: field.text !== ""
            onClicked: {
                search.clear()
                page.focusField()
            }
        }
    }

    // While a search is pending or running: only the progress.
    BusyIndicator {
        objectName: "searchBusy"
        anchors.centerIn: parent
        visible: !page.tvLayout && search.searching
        running: visible
    }

    // The empty field: the recent searches, or what the page is for.
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: !page.tvLayout && !search.searching && search.query === ""
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            visible: search.recentSearches.length > 0
            Label {
                Layout.fillWidth: true
                text: Localization.tr("browse.recent_searches", Localization.language)
                color: "white"
                font.pixelSize: 18
                font.bold: true
            }
            AppButton {
                id: clearAll
                variant: "dialog"
                objectName: "clearRecent"
                text: Localization.tr("browse.clear_all", Localization.language)
                onClicked: {
                    search.clearRecentSearches()
                    page.focusField()
                }
                Keys.onReturnPressed: clicked()
                Keys.onUpPressed: page.focusField()
                Keys.onDownPressed: recentList.forceActiveFocus(Qt.TabFocusReason)
            }
        }
        ListView {
            id: recentList
            objectName: "recentList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: search.recentSearches.length > 0
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            model: search.recentSearches
            Keys.onUpPressed: (event) => {
                if (currentIndex === 0)
                    page.focusField()
                else
                    decrementCurrentIndex()
            }
            Keys.onReturnPressed: search.useText(search.recentSearches[currentIndex])
            Keys.onDeletePressed: search.removeRecentSearch(search.recentSearches[currentIndex])
            delegate: ItemDelegate {
                id: recentRow
                required property int index
                required property string modelData
                objectName: "recent_" + index
                width: recentList.width
                height: 48
                background: Rectangle {
                    color: recentRow.hovered ? AppTheme.inputFill : "transparent"
                    FocusRing { radius: parent.radius; shown: recentList.activeFocus && recentList.currentIndex === recentRow.index }
                    radius: 6
                }
                contentItem: RowLayout {
                    spacing: 12
                    BrowseIcon { name: "history"; color: "#9E9E9E" }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: recentRow.modelData; color: "white"; elide: Text.ElideRight }
                    AppButton {
                        objectName: "removeRecent_" + recentRow.index
                        variant: "icon"
                        contentItem: BrowseIcon { name: "close"; color: "#9E9E9E" }
                        activeFocusOnTab: false
                        onClicked: search.removeRecentSearch(recentRow.modelData)
                    }
                }
                onClicked: search.useText(modelData)
            }
        }
        Column {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: search.recentSearches.length === 0
            spacing: 12
            Item { width: 1; height: 64 }
            BrowseIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "search"; color: "#616161"; font.pixelSize: 80 }
            Label {
                objectName: "searchIntro"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("browse.search_content", Localization.language)
                color: "white"
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("browse.search_content_hint", Localization.language)
                color: "#9E9E9E"
            }
        }
    }

    // A query: chips, sort bar, suggestions and results.
    ColumnLayout {
        anchors.fill: parent
        visible: !page.tvLayout && !search.searching && search.query !== ""
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            // In a narrow window the strip cuts its last chip at its edge: the count keeps clear of
            // it, further than the chips stand from each other.
            spacing: 16
            ChoiceChips {
                id: typeChips
                objectName: "typeChips"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                chips: ["All", "live", "vod", "series"]
                labels: [Localization.tr("browse.all", Localization.language),
                         Localization.tr("browse.live_tv", Localization.language),
                         Localization.tr("browse.movies", Localization.language),
                         Localization.tr("browse.series", Localization.language)]
                selected: page.typeKey
                onChosen: (chip) => search.setContentTypeFilter(["live", "vod", "series"].indexOf(chip))
                Keys.onUpPressed: page.focusField()
                Keys.onDownPressed: sortChips.forceActiveFocus(Qt.TabFocusReason)
            }
            Label {
                objectName: "resultCount"
                text: Localization.tr("browse.results", Localization.language).replace("%1", resultList.count)
                      + (search.moreAvailable ? "+" : "")
                textFormat: Text.PlainText
                color: "#BDBDBD"
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            BrowseIcon { name: "sort"; color: "#9E9E9E"; font.pixelSize: 18 }
            Label { text: Localization.tr("browse.sort_by", Localization.language); color: "#BDBDBD" }
            ChoiceChips {
                id: sortChips
                objectName: "sortChips"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                chips: page.sortKeys
                labels: [Localization.tr("browse.relevance", Localization.language),
                         Localization.tr("browse.name_az", Localization.language),
                         Localization.tr("browse.name_za", Localization.language),
                         Localization.tr("browse.rating", Localization.language),
                         Localization.tr("browse.year", Localization.language)]
                selected: page.sortKeys[search.sortOption]
                onChosen: (chip) => search.setSortOption(page.sortKeys.indexOf(chip))
                Keys.onUpPressed: typeChips.forceActiveFocus(Qt.TabFocusReason)
                Keys.onDownPressed: {
                    if (suggestionList.visible)
                        suggestionList.forceActiveFocus(Qt.TabFocusReason)
                    else if (resultList.count > 0)
                        resultList.forceActiveFocus(Qt.TabFocusReason)
                }
            }
        }

        // The suggestion panel, at most 250 high.
        Rectangle {
            objectName: "suggestionPanel"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: Math.min(250, 44 + suggestionList.contentHeight)
            visible: search.suggestionsShown && search.suggestions.length > 0
            color: AppTheme.surface
            radius: 8
            RowLayout {
                id: suggestionHeader
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                height: 44
                Label {
                    Layout.fillWidth: true
                    text: Localization.tr("browse.suggestions", Localization.language)
                    color: "#BDBDBD"
                    font.bold: true
                }
                AppButton {
                    objectName: "hideSuggestions"
                    variant: "icon"
                    contentItem: BrowseIcon { name: "close"; color: AppTheme.onSurface }
                    activeFocusOnTab: false
                    onClicked: search.hideSuggestions()
                }
            }
            ListView {
                id: suggestionList
                objectName: "suggestionList"
                anchors.top: suggestionHeader.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: parent.visible
                clip: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                model: search.suggestions
                Keys.onUpPressed: (event) => {
                    if (currentIndex === 0)
                        page.focusField()
                    else
                        decrementCurrentIndex()
                }
                // Past the last suggestion the keys go on to the results below the panel.
                Keys.onDownPressed: (event) => {
                    if (currentIndex < count - 1)
                        incrementCurrentIndex()
                    else if (resultList.count > 0)
                        resultList.forceActiveFocus(Qt.TabFocusReason)
                }
                // The chosen text goes into the field, and the keys with it: the panel they were
                // in hides.
                function choose() {
                    search.useText(search.suggestions[currentIndex])
                    page.focusField()
                }
                Keys.onReturnPressed: choose()
                Keys.onEnterPressed: choose()
                Keys.onEscapePressed: { search.hideSuggestions(); page.focusField() }
                delegate: ItemDelegate {
                    id: suggestionRow
                    required property int index
                    required property string modelData
                    objectName: "suggestion_" + index
                    width: suggestionList.width
                    height: 40
                    background: Rectangle {
                        color: suggestionRow.hovered ? AppTheme.inputFill : "transparent"
                        FocusRing { radius: parent.radius; shown: suggestionList.activeFocus && suggestionList.currentIndex === suggestionRow.index }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        BrowseIcon { name: "search"; color: "#9E9E9E"; font.pixelSize: 18 }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: suggestionRow.modelData; color: "white"; elide: Text.ElideRight }
                        BrowseIcon { name: "northWest"; color: "#9E9E9E"; font.pixelSize: 18 }
                    }
                    onClicked: {
                        search.useText(modelData)
                        page.focusField()
                    }
                }
            }
        }

        VirtualScrollList {
            id: resultList
            objectName: "resultList"
            // The card the keys are on (the list itself holds no current item).
            property int currentIndex: 0
            readonly property int count: itemCount

            function moveTo(index) {
                currentIndex = Math.max(0, Math.min(index, itemCount - 1))
                positionViewAtIndex(currentIndex)
            }

            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: itemCount > 0
            activeFocusOnTab: true
            itemCount: search.results.count
            itemExtent: 140
            bufferItems: 20
            loadMoreThreshold: 10
            loadMoreEnabled: search.moreAvailable
            onLoadMore: search.loadMoreResults()
            onMovementStarted: search.hideSuggestions()
            onItemCountChanged: if (currentIndex >= itemCount) currentIndex = 0

            Keys.onUpPressed: {
                if (currentIndex === 0)
                    sortChips.forceActiveFocus(Qt.TabFocusReason)
                else
                    moveTo(currentIndex - 1)
            }
            Keys.onDownPressed: moveTo(currentIndex + 1)
            Keys.onReturnPressed: search.openResult(currentIndex)
            Keys.onEnterPressed: search.openResult(currentIndex)

            delegate: Item {
                id: result
                property int itemIndex: -1
                readonly property var item: itemIndex >= 0 ? (search.results.revision, search.results.get(itemIndex)) : ({})
                readonly property int index: itemIndex
                readonly property string name: item.name || ""
                readonly property string logo: item.logo || ""
                readonly property string kind: item.kind || ""
                readonly property string rating: item.rating || ""
                readonly property string releaseYear: item.releaseYear || ""
                readonly property string duration: item.duration || ""
                readonly property string group: item.group || ""
                readonly property bool tall: kind === "vod" || kind === "series"

                objectName: "result_" + itemIndex

                Rectangle {
                    width: parent.width
                    height: 128
                    radius: 10
                    color: hover.hovered ? "#2A2A2A" : AppTheme.cardColor
                    FocusRing { radius: parent.radius; shown: resultList.activeFocus && resultList.currentIndex === result.itemIndex }

                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12

                        Rectangle {
                            Layout.preferredWidth: result.tall ? 60 : 80
                            Layout.preferredHeight: result.tall ? 90 : 80
                            radius: 6
                            color: "#1E1E1E"
                            clip: true
                            Image {
                                id: logoImage
                                anchors.fill: parent
                                source: /^https?:/i.test(result.logo) ? result.logo : ""
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                sourceSize.width: width
                                sourceSize.height: height
                            }
                            BrowseIcon {
                                anchors.centerIn: parent
                                visible: logoImage.status !== Image.Ready
                                name: "movie"
                                color: "#757575"
                            }
                            Rectangle {
                                objectName: "badge_" + result.index
                                visible: result.kind !== ""
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                anchors.margins: 4
                                width: 20; height: 20; radius: 4
                                color: result.kind === "live" ? "#E53935" : result.kind === "vod" ? "#1E88E5" : "#8E24AA"
                                BrowseIcon {
                                    anchors.centerIn: parent
                                    font.pixelSize: 14
                                    color: "white"
                                    name: result.kind === "live" ? "live" : result.kind === "vod" ? "movie" : "tv"
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                Label {
                                    objectName: "name_" + result.index
                                    Layout.fillWidth: true
                                    // Set, so that it mirrors: a Latin name starts at the right in
                                    // Arabic too, beside the picture.
                                    horizontalAlignment: Text.AlignLeft
                                    text: result.name
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font.bold: true
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                }
                                // One item of the row, always there and only as wide as what it
                                // shows: a rating that arrives with the result does not change the
                                // row's items, which left it drawn over the title.
                                Row {
                                    objectName: "rating_" + result.index
                                    Layout.alignment: Qt.AlignTop
                                    spacing: 4
                                    BrowseIcon { visible: result.rating !== ""; name: "star"; color: "#FFC107"; font.pixelSize: 16 }
                                    Label { textFormat: Text.PlainText; visible: result.rating !== ""; text: result.rating; color: "#FFC107" }
                                }
                            }
                            Label {
                                objectName: "details_" + result.index
                                visible: text !== ""
                                text: {
                                    let duration = result.duration
                                    if (duration !== "" && result.kind === "vod")
                                        duration = Localization.tr("browse.minutes", Localization.language).replace("%1", duration)
                                    else if (duration !== "" && result.kind === "series")
                                        duration = Localization.tr("browse.episodes", Localization.language).replace("%1", duration)
                                    return [result.releaseYear, duration].filter(part => part !== "").join(" \u2022 ")
                                }
                                textFormat: Text.PlainText
                                color: "#BDBDBD"
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft  // mirrors with the row
                                visible: result.group !== ""
                                text: result.group
                                textFormat: Text.PlainText
                                color: "#9E9E9E"
                                elide: Text.ElideRight
                            }
                        }

                        BrowseIcon {
                            name: result.kind === "series" ? "chevron" : "play"
                            color: AppTheme.primary
                        }
                    }
                    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                    TapHandler {
                        onTapped: {
                            resultList.currentIndex = result.index
                            search.openResult(result.index)
                        }
                    }
                }
                BusyIndicator {
                    width: 28
                    height: 28
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.bottom
                    anchors.topMargin: -14
                    visible: search.loadingMore && result.index === resultList.count - 1
                    running: visible
                }
            }
        }

        // No results for the query (and type).
        Column {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: resultList.count === 0
            spacing: 12
            Item { width: 1; height: 48 }
            BrowseIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "searchOff"; color: "#616161"; font.pixelSize: 80 }
            Label {
                objectName: "noResults"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("browse.no_results", Localization.language)
                color: "white"
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("browse.no_results_hint", Localization.language)
                color: "#9E9E9E"
            }
            AppButton {
                objectName: "clearFilters"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: search.typeFilter >= 0
                activeFocusOnTab: true
                text: Localization.tr("browse.clear_filters", Localization.language)
                onClicked: search.setContentTypeFilter(-1)
                Keys.onUpPressed: sortChips.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    // A series result loads with its episodes before its page opens; nothing else meanwhile.
    Popup {
        objectName: "seriesLoadingDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: search.seriesLoading
        background: Rectangle { color: AppTheme.surface; radius: 12 }
        contentItem: BusyIndicator { running: true }
    }

    AppSnackBar { id: snackBar; objectName: "searchSnackBar" }
    Connections {
        target: search
        function onMessage(key, detail, failure) {
            snackBar.show(Localization.tr(key, Localization.language) + detail, !failure)
        }
    }
}
