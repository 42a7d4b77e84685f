import QtQuick
import Zuvelo.Theme

// A movie card of "More like this": poster (a placeholder while missing or failing), a play
// mark, the rating badge, the name and the first two genres (or the group).
Item {
    id: card
    required property var modelData
    readonly property var item: modelData
    property real cardWidth: 140
    property real posterHeight: 210
    signal activated()
    width: cardWidth + 12
    height: 240
    Rectangle {
        id: poster
        width: card.cardWidth; height: card.posterHeight; radius: 8
        clip: true
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.cardColor }
            GradientStop { position: 1; color: AppTheme.videoBackground }
        }
        Image {
            id: image
            anchors.fill: parent
            source: card.item.poster || card.item.logo || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Text {
            anchors.centerIn: parent
            visible: image.status !== Image.Ready
            text: "\uD83C\uDFAC"
            font.pixelSize: 32
        }
        Rectangle {
            anchors.centerIn: parent
            width: 48; height: 48; radius: 24
            color: AppTheme.primary
            opacity: 0.9
            Text { anchors.centerIn: parent; text: "\u25B6"; color: AppTheme.onVideo; font.pixelSize: 18 }
        }
        Rectangle {
            objectName: "ratingBadge"
            visible: card.item.rating !== undefined
            readonly property real rating: card.item.rating || 0
            readonly property color tierColor: rating >= 7.5 ? "#4CAF50" : rating >= 6.0 ? AppTheme.primary : "#FF9800"
            anchors { top: parent.top; right: parent.right; margins: 6 }
            width: ratingText.implicitWidth + 10; height: 20; radius: 4
            color: "#BF000000"
            border.color: tierColor
            Text { textFormat: Text.PlainText; id: ratingText; anchors.centerIn: parent; text: "\u2605 " + (card.item.rating || 0).toFixed(1); color: parent.tierColor; font.pixelSize: 11 }
        }
        // Over the poster, which would hide the box's own border.
        FocusRing { radius: poster.radius; shown: card.ListView.isCurrentItem && card.ListView.view.activeFocus }
    }
    Text {
        id: name
        anchors { top: poster.bottom; topMargin: 8 }
        width: card.cardWidth
        text: card.item.name
        textFormat: Text.PlainText
        color: AppTheme.onVideo
        font.weight: Font.DemiBold
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
    Text {
        anchors.top: name.bottom
        width: card.cardWidth
        text: card.item.genres || card.item.group || ""
        textFormat: Text.PlainText
        color: AppTheme.secondaryText
        font.pixelSize: 11
        elide: Text.ElideRight
    }
    MouseArea { anchors.fill: parent; onClicked: card.activated() }
}
