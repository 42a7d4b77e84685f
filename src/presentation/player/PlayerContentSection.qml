import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// What lies beneath the video: for a live channel a header (name, group, live chip, favourite,
// share) and up to four rows of related items; for a movie the movie panel; for an episode the
// next episode and the series panel. Tiles take focus with Tab and the arrows; Return opens.
FocusScope {
    id: root
    objectName: "playerContentSection"
    required property PlayerPanelsState panels
    required property int playbackType  // 0 live, 1 movie, 2 episode
    signal shareRequested()
    implicitHeight: content.implicitHeight + 80

    function tr(key) { return Localization.tr(key, Localization.language) }

    Column {
        id: content
        width: parent.width
        spacing: 16

        // Live: header and rows
        Item {
            objectName: "liveHeader"
            visible: root.playbackType === 0 && root.panels.channelInfo.name !== undefined
            width: parent.width
            height: visible ? header.implicitHeight : 0
            Column {
                id: header
                anchors { left: parent.left; right: actions.left; rightMargin: 12 }
                spacing: 6
                // Each line starts at the start edge: the right in a right-to-left language.
                Text {
                    objectName: "liveInfoName"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: root.panels.channelInfo.name || ""
                    textFormat: Text.PlainText
                    color: AppTheme.onVideo
                    font.bold: true
                    font.pixelSize: 20
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Row {
                    anchors.left: parent.left
                    spacing: 8
                    Rectangle {
                        visible: root.panels.channelInfo.group !== undefined
                        width: groupText.implicitWidth + 16; height: 24; radius: 12
                        color: AppTheme.primaryTint
                        Text { textFormat: Text.PlainText; id: groupText; anchors.centerIn: parent; text: root.panels.channelInfo.group || ""; color: AppTheme.primary }
                    }
                    Row {
                        objectName: "liveChip"
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle { width: 8; height: 8; radius: 4; color: AppTheme.videoError; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: Localization.tr("common.live_badge", Localization.language); color: AppTheme.videoError; font.bold: true }
                    }
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                spacing: 8
                AppButton {
                    objectName: "favoriteButton"
                    variant: "icon"
                    glyph: root.panels.isFavorite ? "\u2665" : "\u2661"
                    contentColor: root.panels.isFavorite ? AppTheme.videoError : AppTheme.secondaryText
                    tip: root.tr(root.panels.isFavorite ? "player.remove_favorite" : "player.add_favorite")
                    onClicked: root.panels.toggleFavorite()
                }
                AppButton {
                    objectName: "shareButton"
                    variant: "icon"
                    glyph: "\u21AA"
                    tip: Localization.tr("player.share", Localization.language)
                    onClicked: root.shareRequested()
                }
            }
        }
        Repeater {
            model: root.playbackType === 0 ? root.panels.liveRows : []
            Column {
                required property var modelData
                objectName: "row_" + modelData.titleKey
                width: content.width
                spacing: 8
                Text {
                    anchors.left: parent.left
                    text: ({ recommend: "\u2605 ", category: "\u25A6 ", history: "\u231A ", trending: "\u2197 " })[modelData.icon]
                          + root.tr("player." + modelData.titleKey)
                    textFormat: Text.PlainText
                    color: AppTheme.onVideo
                    font.bold: true
                }
                ListView {
                    width: parent.width
                    height: 140
                    orientation: ListView.Horizontal
                    spacing: 12
                    model: modelData.items
                    keyNavigationEnabled: true
                    activeFocusOnTab: true
                    highlightFollowsCurrentItem: true
                    delegate: ChannelTile {
                        onActivated: root.panels.openItem(item.channel)
                    }
                    Keys.onReturnPressed: if (currentItem) currentItem.activated()
                    Keys.onEnterPressed: if (currentItem) currentItem.activated()
                }
            }
        }

        // Movie
        Loader {
            width: parent.width
            active: root.playbackType === 1 && root.panels.channelInfo.name !== undefined
            sourceComponent: MovieContentSection {
                panels: root.panels
                onShareRequested: root.shareRequested()
            }
        }

        // Episode: next episode, then the series
        Loader {
            width: parent.width
            active: root.playbackType === 2 && root.panels.nextEpisode.id !== undefined
            sourceComponent: UpNextSection {
                nextEpisode: root.panels.nextEpisode
                onActivated: root.panels.playEpisode(root.panels.nextEpisode.id)
            }
        }
        Loader {
            width: parent.width
            active: root.playbackType === 2 && root.panels.seriesInfo.title !== undefined
            sourceComponent: SeriesContentTabs { panels: root.panels }
        }
    }
}
