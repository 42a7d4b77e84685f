import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Screens.Library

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
}
