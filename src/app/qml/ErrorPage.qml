import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// The router's error page: an unknown address or arguments a page cannot take.
Page {
    property string message
    background: Rectangle { color: AppTheme.pageBackground }
    Label {
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: message
        color: AppTheme.onBackground
        font: AppTheme.bodyLarge
    }
}
