import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// The app's page stack in small: the player route's screen is pushed with the properties the
// router builds for a Channel, as the application window does, and Escape leaves the top page
// through the window's own back key.
ApplicationWindow {
    id: window
    visible: true
    width: 1280
    height: 720
    color: "#0F1419"

    function openPlayer(properties) {
        stack.push("qrc:/qt/qml/Zuvelo/Player/UnifiedPlayerScreen.qml", properties)
    }

    BackKey { stack: stack }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
        initialItem: Item {}
    }
}
