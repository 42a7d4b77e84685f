import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A focusable row of the settings list: icon, title, subtitle and a chevron. Select, Enter or a
// click runs `activated`; a held key runs it once. Focused: a light fill and the theme's ring.
Rectangle {
    id: row

    property string icon
    property color iconColor: AppTheme.primary
    property string title
    property string subtitle
    property bool showChevron: true
    // A row for information only: it takes focus (so the list can be read with the keys) and
    // does nothing when activated.
    signal activated()

    activeFocusOnTab: true
    onActiveFocusChanged: if (activeFocus) console.info("Settings row focused:", objectName)
    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    radius: 10
    color: activeFocus ? Qt.rgba(1, 1, 1, 0.10) : hover.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
    Behavior on color { ColorAnimation { duration: 150 } }

    FocusRing { radius: row.radius; shown: row.activeFocus }

    SettingsIcon {
        id: iconItem
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        name: row.icon
        color: row.activeFocus ? "white" : row.iconColor
    }
    Column {
        id: texts
        anchors.left: iconItem.right
        anchors.leftMargin: 16
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            objectName: "rowTitle"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
            font.weight: Font.Medium
            // In a narrow window some languages need two lines for a title; the row grows with them.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "rowSubtitle"
            // Set, so it mirrors: a subtitle that opens with a flag would otherwise read left to right.
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            visible: text.length > 0
            text: row.subtitle
            textFormat: Text.PlainText
            color: row.activeFocus ? Qt.rgba(1, 1, 1, 0.7) : AppTheme.secondaryText
            font: AppTheme.bodySmall
            wrapMode: Text.Wrap
        }
    }
    SettingsIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron"
        visible: row.showChevron
        width: visible ? 24 : 0
        color: row.activeFocus ? "white" : AppTheme.secondaryText
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: { row.forceActiveFocus(); row.activated() } }
    Keys.onPressed: (event) => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            row.activated()
            event.accepted = true
        }
    }
}
