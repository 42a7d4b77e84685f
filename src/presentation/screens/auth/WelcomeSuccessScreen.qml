import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// Greets a new account while its content loads, then moves on to the home by itself.
AuthPage {
    id: page
    objectName: "welcomeSuccessScreen"
    property string email: "User"
    readonly property string firstName: email.indexOf("@") >= 0 ? email.substring(0, email.indexOf("@")) : email
    backVisible: false
    Component.onCompleted: ActivationController.openWelcome()
    Component.onDestruction: ActivationController.close()
    firstFocus: startWatching
    opacity: 0
    NumberAnimation on opacity { from: 0; to: 1; duration: 800; easing.type: Easing.InQuad }

    // Confetti from the top centre, half a second after the screen appears, for three seconds.
    Item {
        id: confetti
        parent: page.contentItem
        anchors.fill: parent
        z: -1
        property bool running: false
        Timer { interval: 500; running: true; onTriggered: confetti.running = true }
        Repeater {
            model: confetti.running ? 60 : 0
            Rectangle {
                id: piece
                required property int index
                readonly property real angle: Math.random() * 2 * Math.PI
                readonly property real speed: 150 + Math.random() * 250
                width: 8; height: 8
                color: ["#00829B", "#2196F3", "#4CAF50", "#FF9800", "#9C27B0", "#E91E63"][index % 6]
                x: confetti.width / 2; y: 0
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: piece; property: "x"; to: confetti.width / 2 + Math.cos(piece.angle) * piece.speed * 2; duration: 3000 }
                    NumberAnimation { target: piece; property: "y"; to: Math.abs(Math.sin(piece.angle)) * piece.speed + 0.3 * 900; duration: 3000; easing.type: Easing.InQuad }
                    NumberAnimation { target: piece; property: "opacity"; to: 0; duration: 3000; easing.type: Easing.InCubic }
                }
            }
        }
    }

    Item { Layout.preferredHeight: 16 }
    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        width: 100; height: 100; radius: 50
        color: "#2E7D32"
        Label { anchors.centerIn: parent; text: "✔"; font.pixelSize: 48; color: "white" }
        scale: 0.5
        NumberAnimation on scale { from: 0.5; to: 1; duration: 800; easing.type: Easing.OutElastic }
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("welcome_success.title", Localization.language)
        font.pixelSize: 30; font.bold: true; color: "white"
    }
    Label {
        objectName: "greeting"
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("welcome_success.hey", Localization.language).arg(page.firstName) + " 👋"
        textFormat: Text.PlainText
        font.pixelSize: 20; color: "white"
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("welcome_success.created", Localization.language)
        color: AppTheme.secondaryText
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: features.implicitHeight + 24
        radius: 12
        color: AppTheme.inputFill
        ColumnLayout {
            id: features
            anchors.fill: parent; anchors.margins: 12
            spacing: 10
            Repeater {
                model: [["📺", "welcome_success.channels"], ["🎬", "welcome_success.movies"], ["⚽", "welcome_success.sports"]]
                RowLayout {
                    required property var modelData
                    spacing: 12
                    Label { textFormat: Text.PlainText; text: modelData[0]; font.pixelSize: 20 }
                    ColumnLayout {
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: Localization.tr(modelData[1], Localization.language); color: "white"; font.bold: true }
                        Label { textFormat: Text.PlainText; text: Localization.tr(modelData[1] + "_text", Localization.language); color: AppTheme.secondaryText; font.pixelSize: 12 }
                    }
                }
            }
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        BusyIndicator { visible: ActivationController.contentLoading; running: visible; implicitWidth: 24; implicitHeight: 24 }
        Label { visible: !ActivationController.contentLoading; text: "✔"; color: "#4CAF50" }
        Label {
            objectName: "contentState"
            text: Localization.tr(ActivationController.contentLoading ? "welcome_success.loading" : "welcome_success.ready",
                                  Localization.language)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
        }
    }
    AppButton {
        id: startWatching
        objectName: "startWatchingButton"
        Layout.fillWidth: true
        text: Localization.tr("welcome_success.start", Localization.language)
        onClicked: ActivationController.startWatching()
        Keys.onReturnPressed: clicked()
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("welcome_success.redirecting", Localization.language)
        color: AppTheme.secondaryText; font.pixelSize: 12
    }
}
