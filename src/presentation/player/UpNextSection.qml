import QtQuick
import Zuvelo.Theme
import Zuvelo.L10n

// The card of the episode that follows the one playing; Return or a click plays it.
Rectangle {
    id: root
    objectName: "upNextSection"
    required property var nextEpisode
    signal activated()
    width: parent ? parent.width : 400
    height: column.implicitHeight + 24
    radius: 12
    color: AppTheme.videoBackground
    border.color: AppTheme.primary
    border.width: 1
    FocusRing { radius: root.radius; shown: root.activeFocus }
    activeFocusOnTab: true
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Column {
        id: column
        x: 12; y: 12
        width: parent.width - 24
        spacing: 8
        // Each line starts at the start edge: the right in a right-to-left language.
        Text { textFormat: Text.PlainText; objectName: "upNextHeading"; anchors.left: parent.left; text: "\u25B7 " + Localization.tr("player.up_next", Localization.language); color: AppTheme.primary; font.bold: true }
        Row {
            spacing: 12
            Rectangle {
                width: 140; height: 80; radius: 8
                color: AppTheme.cardColor
                clip: true
                Image { anchors.fill: parent; source: root.nextEpisode.thumbnail || ""; fillMode: Image.PreserveAspectCrop; asynchronous: true }
                Rectangle {
                    anchors.centerIn: parent
                    width: 40; height: 40; radius: 20
                    color: AppTheme.primary
                    Text { anchors.centerIn: parent; text: "\u25B6"; color: AppTheme.onVideo }
                }
                Rectangle {
                    objectName: "upNextNumber"
                    // Anchored, so that it sits at the picture's start corner either way round.
                    anchors.left: parent.left; anchors.leftMargin: 4
                    y: 4
                    width: tag.implicitWidth + 8; height: 18; radius: 4
                    color: AppTheme.videoScrim
                    Text { textFormat: Text.PlainText; id: tag; anchors.centerIn: parent; text: "E" + root.nextEpisode.episodeNumber; color: AppTheme.onVideo; font.pixelSize: 11 }
                }
            }
            Column {
                spacing: 4
                width: column.width - 152
                Text { textFormat: Text.PlainText; objectName: "upNextTitle"; width: parent.width; horizontalAlignment: Text.AlignLeft; text: root.nextEpisode.title; color: AppTheme.onVideo; font.bold: true; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight }
                Text { textFormat: Text.PlainText; anchors.left: parent.left; text: "S" + root.nextEpisode.seasonNumber + ":E" + root.nextEpisode.episodeNumber; color: AppTheme.secondaryText }
                Text { textFormat: Text.PlainText; anchors.left: parent.left; visible: root.nextEpisode.duration !== undefined; text: "\u23F1 " + (root.nextEpisode.duration || ""); color: AppTheme.secondaryText }
            }
        }
    }
    MouseArea { anchors.fill: parent; onClicked: root.activated() }
}
