import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Welcome

// The first page of a device that signs in by QR code: pair with a phone ("Get Started") or look
// around as a guest. Worked with the arrows and select; a click does what select does.
Page {
    id: page
    objectName: "tvWelcomeScreen"
    function tr(key) { return Localization.tr(key, Localization.language) }

    background: Rectangle {
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#0F1419" }
            GradientStop { position: 1; color: "#13232B" }
        }
    }

    StackView.onActivated: { getStarted.forceActiveFocus(Qt.TabFocusReason); console.info("📄 Screen ready:", objectName) }
    Component.onCompleted: getStarted.forceActiveFocus(Qt.TabFocusReason)

    Column {
        id: content
        anchors.centerIn: parent
        anchors.verticalCenterOffset: slide
        spacing: 28
        opacity: 0
        property real slide: height * 0.3
        ParallelAnimation {
            running: true
            NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 1200; easing.type: Easing.InQuad }
            NumberAnimation { target: content; property: "slide"; from: content.height * 0.3; to: 0; duration: 1200; easing.type: Easing.OutCubic }
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88; height: 88; radius: 44
                color: AppTheme.primary
                Label { anchors.centerIn: parent; text: "▶"; color: "white"; font.pixelSize: 40 }
            }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: "ZUVELO"; color: "white"; font.pixelSize: 36; font.bold: true; font.letterSpacing: 6 }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: page.tr("welcome.tv.tagline"); color: "#B0B8C1"; font.pixelSize: 16 }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: page.tr("welcome.tv.title"); color: "white"; font.pixelSize: 28; font.bold: true }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.tr("welcome.tv.subtitle")
                horizontalAlignment: Text.AlignHCenter
                color: "#B0B8C1"; font.pixelSize: 16
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 32
            WelcomeTile {
                id: getStarted
                objectName: "getStartedTile"
                accent: true
                glyph: "▦"
                title: page.tr("welcome.tv.get_started")
                line: page.tr("welcome.tv.get_started_line")
                onActivated: WelcomeController.showSignInQR()
                KeyNavigation.right: guest
                Keys.onDownPressed: guest.forceActiveFocus(Qt.TabFocusReason)
                KeyNavigation.tab: guest
            }
            WelcomeTile {
                id: guest
                objectName: "guestTile"
                glyph: "🧭"
                title: page.tr("welcome.tv.guest")
                line: page.tr("welcome.tv.guest_line")
                onActivated: WelcomeController.continueAsGuest()
                KeyNavigation.left: getStarted
                Keys.onUpPressed: getStarted.forceActiveFocus(Qt.TabFocusReason)
                KeyNavigation.tab: getStarted
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            Label { textFormat: Text.PlainText; text: "◀ ▶  " + page.tr("welcome.tv.navigate"); color: "#6B7280"; font.pixelSize: 14 }
            Label { textFormat: Text.PlainText; text: "✔  " + page.tr("welcome.tv.select"); color: "#6B7280"; font.pixelSize: 14 }
        }
    }
}
