import QtQuick
import Zuvelo.L10n

// The red "LIVE" badge with its white dot.
Rectangle {
    property bool small: false
    width: badgeRow.implicitWidth + (small ? 12 : 20)
    height: small ? 20 : 28
    radius: height / 2
    color: "#FF5252"
    Row {
        id: badgeRow
        anchors.centerIn: parent
        spacing: 5
        Rectangle { width: 7; height: 7; radius: 4; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: Localization.tr("common.live_badge", Localization.language)
            color: "white"
            font.pixelSize: parent.parent.small ? 10 : 13
            font.bold: true
        }
    }
}
