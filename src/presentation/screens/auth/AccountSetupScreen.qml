import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// A pending account waits here: a five-minute countdown, free content meanwhile, or sign-out.
// After a sign-up whose account the service did not create (setupFailed), the page says so and
// offers Retry and Sign Out instead, with no promise of minutes.
AuthPage {
    id: page
    objectName: "accountSetupScreen"
    backVisible: false
    property bool setupFailed: false
    readonly property bool waiting: !ActivationController.setupFailed
    Component.onCompleted: ActivationController.openSetup(setupFailed)
    Component.onDestruction: ActivationController.close()
    firstFocus: setupFailed ? retry : browse

    Connections {
        target: ActivationController
        function onFailed(message) { page.notice.show(message, "error", 4000) }
    }

    Item {
        Layout.alignment: Qt.AlignHCenter
        width: 110; height: 110
        Canvas {
            id: ring
            anchors.fill: parent
            property real progress: ActivationController.progress
            onProgressChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 6
                ctx.strokeStyle = "#263238"
                ctx.beginPath(); ctx.arc(55, 55, 50, 0, 2 * Math.PI); ctx.stroke()
                ctx.strokeStyle = AppTheme.primary
                ctx.beginPath(); ctx.arc(55, 55, 50, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * progress); ctx.stroke()
            }
        }
        Label { anchors.centerIn: parent; text: "⚙"; font.pixelSize: 44; color: AppTheme.primary }
    }
    Label {
        objectName: "setupTitle"
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr(page.waiting ? "setup.title" : "setup.failed_title", Localization.language)
        font.pixelSize: 26; font.bold: true; color: "white"
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.tr(page.waiting ? "setup.subtitle" : "setup.failed_text", Localization.language)
        color: AppTheme.secondaryText
    }
    Label {
        objectName: "timeRemaining"
        visible: page.waiting
        Layout.alignment: Qt.AlignHCenter
        text: ActivationController.timeRemaining
        textFormat: Text.PlainText
        color: AppTheme.primary; font.bold: true
    }
    AppButton {
        id: retry
        objectName: "retrySetupButton"
        visible: !page.waiting
        Layout.fillWidth: true
        text: "↻  " + Localization.tr("setup.retry", Localization.language)
        busy: ActivationController.retrying
        onClicked: ActivationController.retrySetup()
        KeyNavigation.down: signOut
        KeyNavigation.tab: signOut
    }
    Rectangle {
        visible: page.waiting
        Layout.fillWidth: true
        implicitHeight: explore.implicitHeight + 24
        radius: 12
        color: AppTheme.inputFill
        ColumnLayout {
            id: explore
            anchors.fill: parent; anchors.margins: 12
            spacing: 8
            Label { textFormat: Text.PlainText; text: "🧭  " + Localization.tr("setup.explore", Localization.language); font.bold: true; color: "white" }
            Label {
                Layout.fillWidth: true; wrapMode: Text.Wrap
                text: Localization.tr("setup.explore_text", Localization.language)
                color: AppTheme.secondaryText
            }
            AppButton {
                id: browse
                objectName: "startBrowsingButton"
                Layout.fillWidth: true
                text: "▶  " + Localization.tr("setup.browse", Localization.language)
                onClicked: ActivationController.startBrowsing()
                KeyNavigation.down: signOut
                KeyNavigation.tab: signOut
            }
        }
    }
    Label {
        visible: page.waiting
        text: Localization.tr("setup.available", Localization.language)
        font.bold: true; color: "white"
    }
    Repeater {
        model: page.waiting ? [["📺", "setup.free"], ["🎬", "setup.sample"], ["🗂", "setup.categories"], ["♥", "setup.favorites"]] : []
        RowLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 40; height: 40; radius: 8
                color: Qt.rgba(0, 0.51, 0.61, 0.15)
                Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: modelData[0] }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { textFormat: Text.PlainText; text: Localization.tr(modelData[1], Localization.language); color: "white"; font.bold: true }
                Label {
                    Layout.fillWidth: true; wrapMode: Text.Wrap
                    text: Localization.tr(modelData[1] + "_text", Localization.language)
                    textFormat: Text.PlainText
                    color: AppTheme.secondaryText; font.pixelSize: 12
                }
            }
            Label { textFormat: Text.PlainText; text: LayoutMirroring.enabled ? "‹" : "›"; color: AppTheme.secondaryText; font.pixelSize: 20 }
        }
    }
    Rectangle {
        visible: page.waiting
        Layout.fillWidth: true
        implicitHeight: info.implicitHeight + 24
        radius: 8
        color: Qt.rgba(0, 0.51, 0.61, 0.12)
        Label {
            id: info
            anchors.fill: parent; anchors.margins: 12
            wrapMode: Text.Wrap
            text: "ℹ  " + Localization.tr("setup.notice", Localization.language)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
        }
    }
    AppButton {
        id: signOut
        objectName: "signOutButton"
        variant: "text"
        Layout.alignment: Qt.AlignHCenter
        enabled: !ActivationController.signingOut
        text: "⎋  " + Localization.tr("signout.title", Localization.language)
        onClicked: ActivationController.signOut()
        KeyNavigation.up: page.waiting ? browse : retry
        KeyNavigation.backtab: page.waiting ? browse : retry
    }
    Item { Layout.preferredHeight: 16 }
}
