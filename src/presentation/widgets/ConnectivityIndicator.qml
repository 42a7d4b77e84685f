import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Network
import Zuvelo.L10n

// The connectivity banner over every page: a slim red strip while the internet cannot be
// reached, with a retry. It starts the connectivity service, takes its flags two seconds later
// and then follows its results.
Item {
    id: indicator
    property bool online: true
    anchors.fill: parent
    z: 900

    Component.onCompleted: {
        Connectivity.initializeInBackground()
        settle.start()
    }
    Timer {
        id: settle
        interval: 2000
        onTriggered: indicator.online = Connectivity.hasInternetAccess
    }
    Connections {
        target: Connectivity
        enabled: !settle.running
        function onConnectionResult(reachable) { indicator.online = reachable }
    }

    Rectangle {
        objectName: "offlineBanner"
        visible: !indicator.online
        anchors.top: parent.top
        width: parent.width
        height: 36
        color: AppTheme.error
        Row {
            anchors.centerIn: parent
            spacing: 16
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: Localization.tr("connectivity.offline", Localization.language)
                color: AppTheme.onError
                font: AppTheme.bodyMedium
            }
            Button {
                anchors.verticalCenter: parent.verticalCenter
                text: Localization.tr("common.retry", Localization.language)
                flat: true
                onClicked: Connectivity.checkInBackground()
            }
        }
    }
}
