import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Network
import Zuvelo.L10n

// The connectivity banner over every page: a red pill while the internet cannot be reached, with
// a re-check, and a green "Back online" for a few seconds once it can again. Nothing shows until
// the service's first check and a short settling wait after it, so a start without a network
// does not flash the banner before the first reading. It covers only its own area: the page
// beneath keeps the pointer and the keys.
Item {
    id: indicator
    objectName: "connectivityIndicator"

    // The reachability service; tests hand in a stand-in with the same members.
    property var service: Connectivity
    property int settleInterval: 2000
    property int backOnlineInterval: 3000

    property bool connected: true
    property bool backOnline: false
    property bool initialised: false
    readonly property bool bannerShown: (initialised && !connected) || backOnline
    // "starting": waiting for the service's first check; "settling": the wait after it;
    // "following": every reading counts.
    property string phase: "starting"

    anchors.fill: parent
    z: 900
    // What a walk of the running app waits for, rather than the banner's timings.
    onBannerShownChanged: console.debug("📶 Connectivity banner", bannerShown ? "shown" : "hidden")

    function reading(online) {
        const wasOffline = !connected
        connected = online
        initialised = true
        if (wasOffline && online) {
            backOnline = true
            backOnlineTimer.restart()
        }
    }

    // After the handlers are connected, so even an at-once answer is heard.
    Component.onCompleted: Qt.callLater(() => indicator.service.initializeInBackground())

    Connections {
        target: indicator.service
        function onConnectionResult(reachable) {
            if (indicator.phase === "starting") {
                indicator.phase = "settling"
                settle.start()
            } else if (indicator.phase === "following") {
                indicator.reading(reachable)
            }
        }
    }
    Timer {
        id: settle
        interval: indicator.settleInterval
        onTriggered: {
            indicator.connected = indicator.service.isConnected && indicator.service.hasInternetAccess
            indicator.initialised = true
            indicator.phase = "following"
        }
    }
    Timer {
        id: backOnlineTimer
        interval: indicator.backOnlineInterval
        onTriggered: indicator.backOnline = false
    }

    FontLoader {
        id: iconFont
        source: "file:///usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"
    }

    Rectangle {
        id: banner
        objectName: "connectivityBanner"
        readonly property string kind: indicator.backOnline ? "backOnline" : "offline"
        visible: indicator.bannerShown
        anchors.top: parent.top
        anchors.topMargin: 8
        x: parent.width * 0.22
        width: parent.width * 0.56
        height: 40
        radius: height / 2
        color: indicator.backOnline ? "#2E7D32" : AppTheme.error
        // A raised look without an effects module: a soft darker rim below.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.35)
        }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 10
            width: Math.min(implicitWidth, banner.width - 24)
            Text {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                // Wi-Fi and Wi-Fi-off of the Material Design icon font.
                text: indicator.backOnline ? "\uF5A9" : "\uF5AA"
                textFormat: Text.PlainText
                font.family: iconFont.name
                font.pixelSize: 20
                color: "white"
            }
            Label {
                objectName: "connectivityText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, content.width - icon.width - content.spacing
                                - (retry.visible ? retry.width + content.spacing : 0))
                text: indicator.backOnline
                      ? Localization.tr("connectivity.back_online", Localization.language)
                      : Localization.tr("connectivity.offline_banner", Localization.language)
                textFormat: Text.PlainText
                color: "white"
                font: AppTheme.bodyMedium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            // Mouse only: the banner floats over pages that own the keys.
            AppButton {
                id: retry
                objectName: "connectivityRetry"
                variant: "icon"
                visible: !indicator.backOnline
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                implicitWidth: 32
                implicitHeight: 32
                contentItem: Text {
                    text: "\uF450"
                    font.family: iconFont.name
                    font.pixelSize: 18
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                tip: Localization.tr("connectivity.check_again", Localization.language)
                onClicked: indicator.service.checkInBackground()
            }
        }
    }
}
