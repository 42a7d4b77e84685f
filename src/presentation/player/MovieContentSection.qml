import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// The panel beneath a movie: its title and badges, favourite and share, and "More like this".
Column {
    id: root
    objectName: "movieContentSection"
    required property PlayerPanelsState panels
    readonly property var channel: panels.channelInfo
    signal shareRequested()
    spacing: 16

    function tr(key) { return Localization.tr(key, Localization.language) }

    Item {
        width: parent.width
        height: Math.max(info.implicitHeight, buttons.implicitHeight)
        Column {
            id: info
            anchors { left: parent.left; right: buttons.left; rightMargin: 12 }
            spacing: 8
            Text {
                objectName: "movieInfoTitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft  // mirrors: a Latin title starts at the right in Arabic too
                text: root.channel.name || ""
                textFormat: Text.PlainText
                color: AppTheme.onVideo
                font.bold: true
                font.pixelSize: 22
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: [["\u25A6", root.channel.group], ["\uD83D\uDDE3", root.channel.language], ["\u2691", root.channel.country]]
                        .filter(badge => badge[1] !== undefined)
                    Rectangle {
                        required property var modelData
                        width: badgeText.implicitWidth + 16; height: 24; radius: 6
                        color: AppTheme.cardColor
                        Text { textFormat: Text.PlainText; id: badgeText; anchors.centerIn: parent; text: modelData[0] + " " + modelData[1]; color: AppTheme.secondaryText; font.pixelSize: 12 }
                    }
                }
            }
        }
        Column {
            id: buttons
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

    Column {
        objectName: "moreLikeThis"
        visible: root.panels.relatedMovies.length > 0
        width: parent.width
        spacing: 8
        Text { textFormat: Text.PlainText; anchors.left: parent.left; text: "\uD83C\uDF9E " + Localization.tr("player.more_like_this", Localization.language); color: AppTheme.onVideo; font.bold: true }
        ListView {
            objectName: "relatedMoviesList"
            width: parent.width
            height: 240
            orientation: ListView.Horizontal
            model: root.panels.relatedMovies
            keyNavigationEnabled: true
            activeFocusOnTab: true
            delegate: EnhancedMovieCard {
                onActivated: root.panels.openItem(item.channel)
            }
            Keys.onReturnPressed: if (currentItem) currentItem.activated()
            Keys.onEnterPressed: if (currentItem) currentItem.activated()
        }
    }
}
