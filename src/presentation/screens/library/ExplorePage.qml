import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Screens.Library
import Zuvelo.Theme
import Zuvelo.L10n

// The stream area of one explore page: the picture once the engine has opened it, a spinner
// while it opens, and a notice when it cannot be opened. Plays only while `active`.
Item {
    id: page
    property string url
    property bool active
    readonly property string state: driver.state

    Rectangle { anchors.fill: parent; color: "black" }
    MpvVideoItem { id: video; anchors.fill: parent }
    ExplorePagePlayer {
        id: driver
        engine: video.engine
        url: page.url
        active: page.active
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: driver.state === "opening"
        visible: running
        palette.dark: "white"
    }
    // The feed stays usable: the page's name, Watch Now and the rest are drawn over this.
    Column {
        objectName: "exploreVideoError"
        anchors.centerIn: parent
        spacing: 12
        visible: driver.state === "error"
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u26A0"
            color: AppTheme.videoError
            font.pixelSize: 48
        }
        Text {
            objectName: "exploreVideoErrorText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Localization.tr("library.video_unavailable", Localization.language)
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 16
        }
    }
}
