import QtQuick
import QtQuick.Controls
import Zuvelo.App

// An alias of the unified sign-up: after its first frame it replaces itself with that screen.
Page {
    id: page
    objectName: "registerScreen"
    BusyIndicator { anchors.centerIn: parent; running: true }
    Timer {
        interval: 0; running: true
        onTriggered: if (page.StackView.status === StackView.Active) AppRouter.replace("/auth/unified-signup")
    }
}
