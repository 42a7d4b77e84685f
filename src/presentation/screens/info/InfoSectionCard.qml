import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// One section of the privacy policy or the terms: the title in teal above the body text.
Rectangle {
    id: card
    property string title
    property string body

    width: parent ? parent.width : 0
    implicitHeight: texts.implicitHeight + 36
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)
    Column {
        id: texts
        x: 18; y: 18
        width: parent.width - 36
        spacing: 10
        Label {
            objectName: "sectionTitle"
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            color: AppTheme.primary
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "sectionBody"
            width: parent.width
            text: card.body
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
            lineHeight: 1.45
            wrapMode: Text.Wrap
        }
    }
}
