import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// A titled home row: title, subtitle, "See All", and cards scrolling sideways.
Column {
    id: row
    property string title
    property string subtitle
    property alias model: cards.model
    property alias delegate: cards.delegate
    property real rowHeight: 160
    signal seeAll()

    width: parent ? parent.width : 0
    spacing: 8

    Item {
        width: parent.width
        height: 44
        Column {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            Label { textFormat: Text.PlainText; text: row.title; color: "white"; font.pixelSize: 18; font.bold: true }
            Label { textFormat: Text.PlainText; text: row.subtitle; color: "#B0B8C1"; font.pixelSize: 12 }
        }
        TouchButton {
            objectName: "seeAll"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: Localization.tr("touch.see_all", Localization.language)
            flat: true
            onClicked: row.seeAll()
        }
    }

    // Every card of the row exists (at most 15), so the keys can reach each one.
    Flickable {
        id: strip
        width: parent.width
        height: row.rowHeight
        // Right to left the cards start at the right edge: a short row hugs it and a long one
        // opens on its first cards.
        readonly property bool fromRight: AppTheme.mirrored
        contentWidth: Math.max(width, cardRow.width + 32)
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: cardRow
            x: strip.fromRight ? strip.contentWidth - width - 16 : 16
            spacing: 12
            Repeater { id: cards }
        }
        function toStart() { contentX = fromRight ? contentWidth - width : 0 }
        onContentWidthChanged: toStart()
        onWidthChanged: toStart()
        onFromRightChanged: toStart()
        function show(item) {
            const left = item.mapToItem(cardRow, 0, 0).x + cardRow.x
            if (left < contentX)
                contentX = Math.max(0, left - 16)
            else if (left + item.width > contentX + width)
                contentX = Math.min(contentWidth - width, left + item.width - width + 16)
        }
    }

    function ensureVisible(item) { strip.show(item) }
}
