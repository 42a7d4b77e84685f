import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Player
import Zuvelo.Screens.Details

// The page of one series: backdrop header with the poster, the facts, "Play Now" and "My List",
// cast and synopsis, the season strip and the chosen season's episodes. Down goes from the
// buttons to the seasons and on to the episodes; Return on a season shows it, on an episode
// plays it (asking first when it was left part-way).
DetailPage {
    id: page
    objectName: "seriesDetail"
    property var series
    readonly property alias controller: ctl
    readonly property var facts: ctl.facts
    readonly property alias seasonList: seasonList
    readonly property alias episodeList: episodeList
    readonly property alias resumeDialog: resumeDialog
    property int resumeIndex: -1

    pageTitle: facts.title || ""
    headerHeight: Math.max(300, height / 2)
    // Play Now waits for episodes; until then the keys start on My List. When the episodes
    // arrive while the keys are still where the page put them, they move on to Play Now.
    firstControl: ctl.episodes.length > 0 ? playButton : myListButton
    property bool focusMoved: false
    onFirstControlChanged: {
        if (firstControl === playButton && myListButton.activeFocus && !focusMoved)
            playButton.forceActiveFocus()
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.window ? page.Window.window.activeFocusItem : null
            if (item && item !== myListButton && (page.inBody(item) || item === page.backButton))
                page.focusMoved = true
        }
    }

    // A count takes its language's plural form (Arabic's dual, Russian's few and many); none
    // at all reads as the singular, as "0 Season" in English.
    function countText(n, counted, none) {
        return n > 0 ? Localization.plural(counted, n, Localization.language) : page.t(none).arg(n)
    }
    function seasonsText(n) { return countText(n, "series.seasons", "details.series.seasons_one") }
    function episodesText(n) { return countText(n, "series.episodes", "details.series.episodes_one") }

    SeriesDetailController {
        id: ctl
        series: page.series
        onResumeAsked: (index, position, total, title) => {
            page.resumeIndex = index
            resumeDialog.show(position, title, total)
        }
        onMyListSaved: (ok, alreadySaved) => {
            if (!ok)
                page.snackBar.show(page.t("details.series.my_list_failed"), false, 4000)
            else
                page.snackBar.show(page.t(alreadySaved ? "details.series.already_my_list" : "details.series.added_my_list"), true, 4000)
        }
        onSelectionChanged: episodeList.currentIndex = 0
        onLoadingChanged: if (!ctl.loading && page.keysParkedByRetry) Qt.callLater(page.unparkRetryKeys)
    }
    property bool keysParkedByRetry: false
    function unparkRetryKeys() {
        keysParkedByRetry = false
        if (!myListButton.activeFocus)
            return  // the user took the keys elsewhere meanwhile
        if (episodeList.count > 0)
            episodeList.forceActiveFocus()
        else if (retryButton.visible)
            retryButton.forceActiveFocus()
    }
    // The seasons the page lists, whether the record brought them or they were fetched.
    readonly property int seasonCount: ctl.seasons.length
    onSeasonCountChanged: console.info("📺 Series page:", seasonCount, "seasons")
    Component.onCompleted: if (seasonCount > 0) console.info("📺 Series page:", seasonCount, "seasons")

    ResumePlaybackDialog {
        id: resumeDialog
        parent: Overlay.overlay
        onAnswered: (resume) => ctl.openEpisode(page.resumeIndex, resume ? resumeDialog.position : 0)
        onClosed: if (episodeList.count > 0) episodeList.forceActiveFocus(); else playButton.forceActiveFocus()
    }

    headerContent: [
        Rectangle { anchors.fill: parent; color: "#2A2A2A" },
        Text {
            anchors.centerIn: parent
            visible: backdrop.status !== Image.Ready
            text: "\uD83D\uDCFA"
            color: "grey"
            font.pixelSize: 96
            opacity: 0.5
        },
        Image {
            id: backdrop
            objectName: "backdropImage"
            anchors.fill: parent
            source: page.facts.backdrop || ""
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            asynchronous: true
            visible: status === Image.Ready
        },
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: AppTheme.pageBackground }
            }
        },
        Row {
            x: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 28
            width: parent.width - 32
            spacing: 16
            Rectangle {
                objectName: "posterTile"
                visible: !!page.facts.poster
                width: 100; height: 150
                radius: 8
                color: "#333333"
                clip: true
                Image {
                    id: poster
                    anchors.fill: parent
                    source: page.facts.poster || ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Text { anchors.centerIn: parent; visible: poster.status === Image.Error; text: "\uD83D\uDCFA"; font.pixelSize: 36 }
            }
            Column {
                anchors.bottom: parent.bottom
                width: parent.width - 116
                spacing: 6
                // The title itself stands in large type just below the header, once.
                Row {
                    objectName: "headerFacts"
                    anchors.left: parent.left  // beside the poster either way round
                    spacing: 12
                    Text { textFormat: Text.PlainText; visible: !!page.facts.releaseYear; text: "\uD83D\uDCC5 " + (page.facts.releaseYear || ""); color: "white"; font.pixelSize: 14 }
                    Text {
                        objectName: "headerRating"
                        visible: !!page.facts.ratingText
                        text: "\u2605 " + (page.facts.ratingText || "")
                        textFormat: Text.PlainText
                        color: page.facts.ratingColor || "white"
                        font.pixelSize: 14
                    }
                }
                Text { textFormat: Text.PlainText; anchors.left: parent.left; visible: !!page.facts.genre; text: page.facts.genre || ""; color: AppTheme.secondaryText; font.pixelSize: 13 }
            }
        }
    ]

    Rectangle {
        objectName: "typeBadge"
        // At the start of the line, the right in a right-to-left language, as the rest.
        anchors.left: parent.left
        width: badgeText.implicitWidth + 20
        height: 26
        radius: 6
        color: AppTheme.primary
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: "\uD83D\uDCFA " + page.t("details.series.badge")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            font.bold: true
        }
    }
    Text {
        objectName: "seriesTitle"
        width: parent.width
        // Set, so that it mirrors: a Latin title starts at the right in Arabic too.
        horizontalAlignment: Text.AlignLeft
        text: page.facts.title || ""
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 30
        font.bold: true
        wrapMode: Text.Wrap
    }
    Row {
        objectName: "ratingRow"
        anchors.left: parent.left
        visible: page.facts.rating !== undefined
        spacing: 8
        Text { text: "\u2605"; color: page.facts.ratingColor || "white"; font.pixelSize: 20 }
        Text {
            objectName: "ratingText"
            text: page.facts.rating !== undefined ? page.facts.rating.toFixed(1) + "/10" : ""
            textFormat: Text.PlainText
            color: page.facts.ratingColor || "white"
            font.pixelSize: 18
            font.bold: true
        }
        Text {
            objectName: "votesText"
            visible: !!page.facts.votes
            text: "(" + (page.facts.votes || "") + ")"
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Flow {
        width: parent.width
        spacing: 8
        Chip { objectName: "yearChip"; visible: !!page.facts.year; icon: "\uD83D\uDCC5"; text: page.facts.year || "" }
        Chip { objectName: "seasonsChip"; visible: page.facts.seasons !== undefined; icon: "\uD83D\uDCFA"; text: page.seasonsText(page.facts.seasons || 0) }
        Chip { objectName: "episodesChip"; visible: page.facts.episodes !== undefined; icon: "\uD83C\uDF9E"; text: page.episodesText(page.facts.episodes || 0) }
        Chip { icon: "\u2728"; text: "HD" }
        Repeater {
            model: page.facts.genres || []
            delegate: Chip { required property var modelData; icon: "\uD83C\uDFF7"; text: modelData }
        }
    }
    Flow {
        id: actions
        width: parent.width
        spacing: 12
        // A third of the row for "My List", or what its label needs where a language needs more;
        // where Play's label then has too little room (German in a phone-wide window), each
        // button takes a line of its own.
        readonly property real listWidth: Math.max((width - 12) / 3, myListButton.implicitWidth)
        readonly property bool stacked: playButton.implicitWidth > width - 12 - listWidth
        AppButton {
            id: playButton
            objectName: "playNowButton"
            variant: "filled"
            width: actions.stacked ? actions.width : actions.width - 12 - actions.listWidth
            glyph: "\u25B6"
            text: page.t("details.movie.play_now")
            enabled: ctl.episodes.length > 0
            onClicked: ctl.playEpisode(0)
            KeyNavigation.right: myListButton
            KeyNavigation.down: actions.stacked ? myListButton
                                : seasonList.count > 0 ? seasonList : retryButton.visible ? retryButton : null
        }
        AppButton {
            id: myListButton
            objectName: "myListButton"
            variant: "outline"
            width: actions.stacked ? actions.width : actions.listWidth
            glyph: ctl.isFavorite ? "\u2713" : "+"
            text: page.t("details.series.my_list")
            onClicked: { page.focusMoved = true; ctl.addToMyList() }
            KeyNavigation.left: playButton.enabled ? playButton : null
            KeyNavigation.up: actions.stacked && playButton.enabled ? playButton : null
            KeyNavigation.down: seasonList.count > 0 ? seasonList : retryButton.visible ? retryButton : null
        }
    }
    DetailSection {
        visible: !!page.facts.cast
        title: page.t("details.cast")
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: page.facts.cast || []
                delegate: Chip { required property var modelData; icon: "\uD83D\uDC64"; text: modelData }
            }
        }
    }
    DetailSection {
        title: page.t("details.synopsis")
        Text {
            objectName: "synopsisText"
            width: parent.width
            horizontalAlignment: Text.AlignLeft  // mirrors with the page
            text: page.facts.synopsis || page.t("details.series.synopsis_default")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: 15
            lineHeight: 1.3
            wrapMode: Text.Wrap
        }
    }

    ListView {
        id: seasonList
        objectName: "seasonList"
        width: parent.width
        height: 50
        visible: count > 0
        orientation: ListView.Horizontal
        spacing: 10
        // A chip scrolled partly past an end stops at the strip's edge, not in the page's
        // margin; the ring is drawn inside its chip, so a chip in view keeps it whole.
        clip: true
        model: ctl.seasons
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        activeFocusOnTab: true
        currentIndex: ctl.selectedSeasonIndex
        KeyNavigation.up: playButton
        KeyNavigation.down: episodeList.count > 0 ? episodeList : null
        Keys.onReturnPressed: ctl.selectSeason(currentIndex)
        Keys.onEnterPressed: ctl.selectSeason(currentIndex)
        Keys.onSpacePressed: ctl.selectSeason(currentIndex)
        onActiveFocusChanged: if (activeFocus) currentIndex = Math.max(0, Math.min(currentIndex, count - 1))
        // The strip does not follow a highlight, so it brings the season the keys reach into
        // view itself: in a narrow window the later seasons lie past its end.
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
        delegate: Rectangle {
            id: chip
            required property int index
            required property var modelData
            readonly property bool selected: index === ctl.selectedSeasonIndex
            objectName: "seasonChip_" + index
            // Whole pixels, so a chip scrolled to the strip's end fits it exactly under the clip.
            width: Math.ceil(chipText.implicitWidth) + 36
            height: 40
            y: 5
            radius: 20
            color: selected ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.08)
            FocusRing { radius: parent.radius; shown: seasonList.activeFocus && seasonList.currentIndex === index }
            Text {
                id: chipText
                anchors.centerIn: parent
                text: page.t("details.series.season").arg(chip.modelData.number)
                textFormat: Text.PlainText
                color: chip.selected ? "black" : "white"
                font.pixelSize: 15
                font.bold: chip.selected
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    seasonList.currentIndex = chip.index
                    seasonList.forceActiveFocus()
                    ctl.selectSeason(chip.index)
                }
            }
        }
    }

    // Loading, empty and error states of the episode area.
    Column {
        objectName: "episodeState"
        visible: ctl.episodes.length === 0
        width: parent.width
        spacing: 10
        topPadding: 24
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: ctl.loading; visible: ctl.loading }
        Text {
            visible: !ctl.loading && ctl.hasEpisodeError
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u26A0"
            color: "#FF9800"
            font.pixelSize: 40
        }
        Text {
            visible: !ctl.loading && !ctl.hasEpisodeError
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u2139"
            color: AppTheme.secondaryText
            font.pixelSize: 40
        }
        Text {
            objectName: "episodeStateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ctl.loading ? page.t("details.series.loading_episodes")
                              : ctl.hasEpisodeError ? page.t("details.series.could_not_load")
                                                    : page.t("details.series.no_episodes")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 18
            font.bold: true
        }
        Text {
            objectName: "episodeStateText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ctl.loading ? page.t("details.series.fetching")
                              : !ctl.hasEpisodeError ? page.t("details.series.no_episode_info")
                                                     : ctl.episodeError === "" ? page.t("details.series.no_info")
                                                                               : page.t("details.series.failed").arg(ctl.episodeError)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.pixelSize: 14
        }
        AppButton {
            id: retryButton
            objectName: "retryButton"
            variant: "outline"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !ctl.loading && ctl.hasEpisodeError
            glyph: "\u21BB"
            text: page.t("details.series.retry")
            // Retry hides while its fetch runs: the keys wait on My List and come back when the
            // fetch ends, to Retry again or to the episodes it brought.
            onClicked: {
                if (activeFocus) {
                    page.keysParkedByRetry = true
                    myListButton.forceActiveFocus()
                }
                ctl.retry()
            }
            KeyNavigation.up: myListButton
        }
    }

    ListView {
        id: episodeList
        objectName: "episodeList"
        width: parent.width
        height: contentHeight
        interactive: false
        visible: count > 0
        spacing: 10
        model: ctl.episodes
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        activeFocusOnTab: true
        Keys.onReturnPressed: ctl.playEpisode(currentIndex)
        Keys.onEnterPressed: ctl.playEpisode(currentIndex)
        Keys.onSpacePressed: ctl.playEpisode(currentIndex)
        Keys.onUpPressed: (event) => {
            if (currentIndex > 0)
                currentIndex -= 1
            else
                seasonList.forceActiveFocus()
        }
        // The card with the keys is kept in view of the page.
        onCurrentIndexChanged: if (activeFocus && currentItem) Qt.callLater(page.reveal, currentItem)
        onActiveFocusChanged: if (activeFocus && currentItem) Qt.callLater(page.reveal, currentItem)
        delegate: Rectangle {
            id: card
            required property int index
            required property var modelData
            objectName: "episodeCard_" + index
            width: episodeList.width
            height: 100
            radius: 10
            color: mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.1) : AppTheme.cardColor
            FocusRing { radius: parent.radius; shown: episodeList.activeFocus && episodeList.currentIndex === index }
            Rectangle {
                id: thumb
                objectName: "episodeThumb"
                // Anchored, so that it goes to the start edge either way round.
                anchors.left: parent.left
                anchors.leftMargin: 8
                y: 8
                width: 149; height: 84
                radius: 8
                color: "#333333"
                clip: true
                Image {
                    id: thumbImage
                    anchors.fill: parent
                    source: card.modelData.thumbnail || ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
                Text { anchors.centerIn: parent; visible: thumbImage.status !== Image.Ready; text: "\uD83C\uDF9E"; font.pixelSize: 28; opacity: 0.6 }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.4; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.7) }
                    }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 34; height: 34; radius: 17
                    color: Qt.rgba(0, 0, 0, 0.5)
                    border.width: 2
                    border.color: "white"
                    Text { anchors.centerIn: parent; text: "\u25B6"; color: "white"; font.pixelSize: 14 }
                }
                Rectangle {
                    objectName: "episodeNumberBadge"
                    // At the picture's start corner, across from the duration.
                    anchors.left: parent.left
                    anchors.leftMargin: 6
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    width: numberText.implicitWidth + 12; height: 20; radius: 4
                    color: AppTheme.primary
                    Text { textFormat: Text.PlainText; id: numberText; anchors.centerIn: parent; text: card.modelData.number; color: "white"; font.pixelSize: 11; font.bold: true }
                }
                Rectangle {
                    visible: !!card.modelData.duration
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    y: 6
                    width: durationText.implicitWidth + 12; height: 20; radius: 4
                    color: Qt.rgba(0, 0, 0, 0.7)
                    Text { textFormat: Text.PlainText; id: durationText; anchors.centerIn: parent; text: "\u23F1 " + (card.modelData.duration || ""); color: "white"; font.pixelSize: 10 }
                }
            }
            Column {
                anchors.left: thumb.right
                anchors.leftMargin: 14
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "episodeTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft  // mirrors with the page
                    text: card.modelData.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 15
                    font.bold: true
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    visible: !!card.modelData.description
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft  // mirrors with the page
                    text: card.modelData.description || ""
                    textFormat: Text.PlainText
                    color: AppTheme.secondaryText
                    font.pixelSize: 12
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    visible: !!card.modelData.releaseDate
                    anchors.left: parent.left
                    text: "\uD83D\uDCC5 " + (card.modelData.releaseDate || "")
                    textFormat: Text.PlainText
                    color: AppTheme.secondaryText
                    font.pixelSize: 11
                }
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    episodeList.currentIndex = card.index
                    episodeList.forceActiveFocus()
                    ctl.playEpisode(card.index)
                }
            }
        }
    }
    Item { width: 1; height: 100 }
}
