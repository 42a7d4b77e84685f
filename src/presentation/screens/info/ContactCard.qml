import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A contact channel: icon tile in the channel's colour, name, handle and description, and an
// open-in-new mark. Return, Enter, Select or a click open it; focus shows the theme's ring.
Rectangle {
    id: card
    property string title
    property string handle
    property string description
    property string icon
    property string iconFont
    property color accent
    signal activated()

    width: parent ? parent.width : 0
    implicitHeight: Math.max(72, texts.implicitHeight) + 32
    radius: 14
    activeFocusOnTab: true
    color: activeFocus ? Qt.rgba(1, 1, 1, 0.10) : hover.hovered ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)
    FocusRing { radius: card.radius; shown: card.activeFocus }

    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 56; height: 56; radius: 14
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.18)
        Text {
            anchors.centerIn: parent
            text: card.icon
            textFormat: Text.PlainText
            font.family: card.iconFont
            font.pixelSize: 30
            color: card.accent
        }
    }
    Column {
        id: texts
        anchors.left: tile.right
        anchors.leftMargin: 16
        anchors.right: open.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Label { textFormat: Text.PlainText; objectName: "cardTitle"; width: parent.width; horizontalAlignment: Text.AlignLeft; text: card.title; color: "white"; font.pixelSize: 17; font.bold: true; elide: Text.ElideRight }
        Label { textFormat: Text.PlainText; objectName: "cardHandle"; width: parent.width; horizontalAlignment: Text.AlignLeft; text: card.handle; color: card.accent; font.pixelSize: 14; elide: Text.ElideRight }
        Label { textFormat: Text.PlainText; width: parent.width; horizontalAlignment: Text.AlignLeft; text: card.description; color: AppTheme.secondaryText; font.pixelSize: 13; wrapMode: Text.Wrap }
    }
    Text {
        id: open
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "\uF3CC"
        font.family: card.iconFont
        font.pixelSize: 22
        color: AppTheme.secondaryText
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: { card.forceActiveFocus(); card.activated() } }
    Keys.onPressed: (event) => {
        if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                    || event.key === Qt.Key_Select || event.key === Qt.Key_Space)) {
            card.activated()
            event.accepted = true
        }
    }
}
