import QtQuick
import QtQuick.Controls
import Zuvelo.App

// An alias of the unified sign-up: once it is on top it replaces itself with that screen. (A
// zero timer fired while the push transition still ran, so the forwarding never happened.)
Page {
    id: page
    objectName: "registerScreen"
    BusyIndicator { anchors.centerIn: parent; running: true }
    StackView.onActivated: AppRouter.replace("/auth/unified-signup")
}
