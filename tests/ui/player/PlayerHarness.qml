import QtQuick
import QtQuick.Controls

// The app's page stack in small: the player route's screen is pushed with the properties the
// router builds for a Channel, as the application window does, and Escape leaves the top page
// as the window's own shortcut does.
ApplicationWindow {
    id: window
    visible: true
    width: 1280
    height: 720
    color: "#0F1419"

    function openPlayer(properties) {
        stack.push("qrc:/qt/qml/Zuvelo/Player/UnifiedPlayerScreen.qml", properties)
    }

    Shortcut {
        sequence: "Esc"
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
        initialItem: Item {}
    }
}
