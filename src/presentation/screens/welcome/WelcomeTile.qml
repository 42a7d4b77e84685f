import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A 240 × 120 choice tile of the TV welcome: icon, title and a line; its look follows the focus.
// Focused, it wears the theme's ring; an `accent` tile also fills with the primary colour.
FocusScope {
    id: tile
    property string glyph
    property string title
    property string line
    property bool accent: false
    signal activated()

    width: 240; height: 120
    activeFocusOnTab: true

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                || event.key === Qt.Key_Space) {
            event.accepted = true
            tile.activated()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: tile.accent ? (tile.activeFocus ? AppTheme.primary : "#1E252E")
                           : (tile.activeFocus ? "#1E252E" : "#161B22")
        border.width: tile.accent ? 0 : 1
        border.color: "#30363D"
        Behavior on color { ColorAnimation { duration: 200 } }
        FocusRing { radius: parent.radius; shown: tile.activeFocus }
        Column {
            anchors.centerIn: parent
            spacing: 6
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.glyph
                textFormat: Text.PlainText
                font.pixelSize: 32
                color: tile.activeFocus ? (tile.accent ? "white" : AppTheme.primary) : "#9E9E9E"
            }
            // A narrow tile shrinks its title rather than letting it run past the edges, and
            // wraps its line.
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, tile.width - 16)
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                text: tile.title
                textFormat: Text.PlainText
                font.pixelSize: 20; font.bold: true
                color: tile.activeFocus || tile.accent ? "white" : "#9E9E9E"
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, tile.width - 16)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: tile.line
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: "#B0B8C1"
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: { tile.forceActiveFocus(Qt.MouseFocusReason); tile.activated() }
    }
}
