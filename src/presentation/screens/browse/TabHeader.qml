import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The header of every tab of the touch shell: the tab's title, then its line-icon buttons (the
// header's children) at the trailing edge. A phone-wide window shrinks the title before it cuts it.
RowLayout {
    property alias title: titleLabel.text
    property alias titleName: titleLabel.objectName

    Label {
        id: titleLabel
        Layout.fillWidth: true
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 24
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 16
        elide: Text.ElideRight
    }
}
