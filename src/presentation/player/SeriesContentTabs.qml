import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// The panel beneath an episode: "Episodes" (a season picked with the selector, its episodes) and
// "More info" (poster, badges, synopsis, genre, cast, seasons). A series without seasons shows
// an empty list.
Column {
    id: root
    objectName: "seriesContentTabs"
    required property PlayerPanelsState panels
    readonly property var series: panels.seriesInfo
    readonly property var seasons: series.seasons || []
    property int currentSeasonNumber: series.currentSeasonNumber || 0
    readonly property var currentSeason: seasons.find(s => s.seasonNumber === currentSeasonNumber) || seasons[0]
    spacing: 12

    function tr(key) { return Localization.tr(key, Localization.language) }
    // Counts take their language's plural form (Russian's few and many, Arabic's dual).
    function count(n, key) { return Localization.plural(key, n, Localization.language) }
    function seasonLine(season) {
        return tr("player.season_number").arg(season.seasonNumber) + " \u2022 " + count(season.episodes.length, "player.episode_count")
    }

    TabBar {
        id: tabs
        width: parent.width
        RingedTab { objectName: "episodesTab"; text: Localization.tr("player.episodes_tab", Localization.language) }
        RingedTab { objectName: "moreInfoTab"; text: Localization.tr("player.more_info_tab", Localization.language) }
    }

    StackLayoutLike {
        width: parent.width
        height: 500
        current: tabs.currentIndex

        // Episodes
        Column {
            spacing: 8
            ComboBox {
                id: seasonSelector
                objectName: "seasonSelector"
                width: parent.width
                FocusRing { radius: 4; shown: seasonSelector.activeFocus }
                model: root.seasons.map(s => root.seasonLine(s))
                currentIndex: Math.max(0, root.seasons.findIndex(s => s.seasonNumber === root.currentSeasonNumber))
                onActivated: (index) => root.currentSeasonNumber = root.seasons[index].seasonNumber
            }
            ListView {
                objectName: "episodeList"
                width: parent.width
                height: 440
                clip: true
                spacing: 12
                keyNavigationEnabled: true
                activeFocusOnTab: true
                model: root.currentSeason ? root.currentSeason.episodes : []
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    readonly property bool isCurrent: modelData.id === root.series.currentEpisodeId
                    width: ListView.view.width
                    height: 84
                    radius: 8
                    color: isCurrent ? AppTheme.primaryTint : AppTheme.cardColor
                    border.color: AppTheme.primary
                    border.width: isCurrent ? 1.5 : 0
                    FocusRing { radius: card.radius; shown: card.ListView.isCurrentItem && card.ListView.view.activeFocus }
                    Row {
                        x: 12; y: 12
                        spacing: 12
                        Rectangle {
                            width: 100; height: 60; radius: 6
                            color: AppTheme.videoBackground
                            clip: true
                            border.color: AppTheme.primary
                            border.width: card.isCurrent ? 2 : 0
                            Image { anchors.fill: parent; source: card.modelData.thumbnail || ""; fillMode: Image.PreserveAspectCrop; asynchronous: true }
                            Text { anchors.centerIn: parent; visible: !card.isCurrent; text: "\u25B6"; color: AppTheme.onVideo }
                        }
                        Column {
                            width: card.width - 136
                            spacing: 4
                            // Each line starts at the start edge: the right in a right-to-left
                            // language.
                            Text {
                                objectName: "episodeLine"
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: "E" + card.modelData.episodeNumber + "  " + card.modelData.title + (card.isCurrent ? "  \u25B6" : "")
                                textFormat: Text.PlainText
                                color: AppTheme.onVideo
                                font.bold: card.isCurrent
                                elide: Text.ElideRight
                            }
                            Text {
                                anchors.left: parent.left
                                text: [card.modelData.duration ? "\u23F1 " + card.modelData.duration : "",
                                       card.modelData.releaseDate ? "\uD83D\uDCC5 " + card.modelData.releaseDate : ""].filter(t => t).join("   ")
                                textFormat: Text.PlainText
                                color: AppTheme.secondaryText
                                font.pixelSize: 11
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                visible: card.modelData.description !== undefined
                                text: card.modelData.description || ""
                                textFormat: Text.PlainText
                                color: AppTheme.secondaryText
                                font.pixelSize: 11
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                        }
                    }
                    function activate() { if (!isCurrent) root.panels.playEpisode(modelData.id) }
                    MouseArea { anchors.fill: parent; onClicked: card.activate() }
                }
                Keys.onReturnPressed: if (currentItem) currentItem.activate()
                Keys.onEnterPressed: if (currentItem) currentItem.activate()
            }
        }

        // More info
        Flickable {
            contentHeight: info.implicitHeight
            clip: true
            Column {
                id: info
                width: parent.width
                spacing: 10
                Image {
                    visible: root.series.posterUrl !== undefined && status === Image.Ready
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 200; height: 300
                    source: root.series.posterUrl || ""
                    fillMode: Image.PreserveAspectCrop
                }
                // Each line starts at the start edge: the right in a right-to-left language.
                Text { textFormat: Text.PlainText; objectName: "seriesInfoTitle"; anchors.left: parent.left; text: root.series.title || ""; color: AppTheme.onVideo; font.bold: true; font.pixelSize: 22 }
                Text {
                    objectName: "seriesInfoFacts"
                    anchors.left: parent.left
                    color: AppTheme.secondaryText
                    text: [root.series.releaseYear || "", root.series.rating ? "\u2B50 " + root.series.rating : "",
                           root.count(root.series.totalSeasons || 0, "series.seasons"),
                           root.count(root.series.totalEpisodes || 0, "series.episodes")].filter(t => t).join("  \u2022  ")
                    textFormat: Text.PlainText
                }
                Repeater {
                    model: [["player.synopsis", root.series.description], ["player.genre", root.series.genre], ["player.cast_members", root.series.cast]]
                        .filter(section => section[1] !== undefined)
                    Column {
                        required property var modelData
                        width: info.width
                        Text { textFormat: Text.PlainText; anchors.left: parent.left; text: root.tr(modelData[0]); color: AppTheme.onVideo; font.bold: true }
                        Text { textFormat: Text.PlainText; width: parent.width; horizontalAlignment: Text.AlignLeft; text: modelData[1]; color: AppTheme.secondaryText; wrapMode: Text.Wrap }
                    }
                }
                Text { anchors.left: parent.left; text: Localization.tr("player.seasons_heading", Localization.language); color: AppTheme.onVideo; font.bold: true }
                Repeater {
                    model: root.seasons
                    Text {
                        required property var modelData
                        anchors.left: parent ? parent.left : undefined
                        text: root.seasonLine(modelData)
                              + (modelData.seasonNumber === root.currentSeasonNumber ? "   [" + Localization.tr("player.watching", Localization.language) + "]" : "")
                        textFormat: Text.PlainText
                        color: AppTheme.secondaryText
                    }
                }
            }
        }
    }

    // The page's ring on the stock controls, whose own focus shading is faint over the dark page.
    component RingedTab: TabButton {
        id: tab
        FocusRing { radius: 4; shown: tab.activeFocus }
    }

    // Shows the child at `current` only.
    component StackLayoutLike: Item {
        property int current: 0
        onCurrentChanged: update()
        Component.onCompleted: update()
        function update() {
            for (let i = 0; i < children.length; ++i) {
                children[i].visible = i === current
                children[i].width = width
                children[i].height = height
            }
        }
    }
}
