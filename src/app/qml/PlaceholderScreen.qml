import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// Stands in for a screen that is not built yet: shows its name and takes focus, and Escape
// leads back.
Page {
    id: page
    property string screenName
    property var arguments: ({})
    focus: true
    background: Rectangle { color: AppTheme.pageBackground }
    Column {
        anchors.centerIn: parent
        spacing: 12
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.screenName
            color: AppTheme.onBackground
            font: AppTheme.headlineMedium
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Coming soon"
            color: AppTheme.secondaryText
            font: AppTheme.bodySmall
        }
    }
}
