import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// The header of every page below the shells: the back control at the leading edge (pointing
// back along the reading direction; a page at the top of its road may make it the drawer's menu
// with `backGlyph`), the title with an optional second line, and room for actions at the
// trailing edge; a page may put its own item (a search field) in the title's place with
// `titleContent`. Mouse and touch users have no Escape: the back control is always there.
Rectangle {
    id: header
    property string title
    property string subtitle
    property string backGlyph: LayoutMirroring.enabled ? "\u2192" : "\u2190"
    property string backTip
    default property alias actions: actionRow.data
    property alias titleContent: titleSlot.data
    readonly property alias backButton: back
    signal back()

    width: parent ? parent.width : 0
    height: 64
    color: AppTheme.pageBackground

    AppButton {
        id: back
        objectName: "backButton"
        variant: "icon"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: header.backGlyph
        tip: header.backTip
        onClicked: header.back()
    }
    Column {
        visible: titleSlot.children.length === 0
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.right: actionRow.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        Label {
            objectName: "pageTitle"
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.onSurface
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            objectName: "pageSubtitle"
            visible: text !== ""
            text: header.subtitle
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.pixelSize: 13
        }
    }
    Item {
        id: titleSlot
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.right: actionRow.left
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
}
