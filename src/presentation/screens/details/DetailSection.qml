import QtQuick
import Zuvelo.Theme

// A titled section of a detail page: a short accent bar before the title, the content below.
Column {
    id: section
    property string title
    default property alias content: body.data
    spacing: 12
    width: parent ? parent.width : 0

    Row {
        objectName: "sectionHeading"
        // At the start of the section: the right in a right-to-left language.
        anchors.left: parent.left
        spacing: 10
        Rectangle { width: 4; height: 22; radius: 2; color: AppTheme.primary }
        Text {
            text: section.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 20
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Column {
        id: body
        width: parent.width
        spacing: 10
    }
}
