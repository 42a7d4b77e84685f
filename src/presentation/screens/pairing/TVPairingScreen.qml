import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.L10n
import Zuvelo.Widgets
import Zuvelo.Screens.Pairing

// The TV side of pairing: a code from the service shown as a QR code (and as text, to compare
// with the phone), a wait for the phone's confirmation, then the user's content loads and the
// home opens. One of four views shows: loading, error, completing or the code.
Page {
    id: page
    objectName: "tvPairingScreen"
    readonly property int view: TVPairingController.view
    readonly property var catalogue: TVPairingController.catalogue

    function tr(key) { return Localization.tr(key, Localization.language) }
    function focusView() {
        if (view === TVPairingController.Code)
            goBackButton.forceActiveFocus(Qt.OtherFocusReason)
        else if (view === TVPairingController.Error)
            retryButton.forceActiveFocus(Qt.OtherFocusReason)
        else
            page.forceActiveFocus()
    }

    background: Rectangle {
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#0D1117" }
            GradientStop { position: 1; color: "#13232B" }
        }
    }

    Component.onCompleted: TVPairingController.start()
    Component.onDestruction: TVPairingController.stop()
    StackView.onActivated: { focusView(); console.info("📄 Screen ready:", objectName) }
    onViewChanged: {
        Qt.callLater(focusView)
        console.info("📺 Pairing view:", ["loading", "code", "error", "completing"][view])
    }

    // The success card is the window's (Main.qml): it stays while this page gives way to the home.

    // Loading view.
    ColumnLayout {
        anchors.centerIn: parent
        visible: page.view === TVPairingController.Loading
        spacing: 16
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible; palette.dark: AppTheme.primary }
        Label { Layout.alignment: Qt.AlignHCenter; text: page.tr("pairing.generating"); color: "white"; font.pixelSize: 20 }
        Label { Layout.alignment: Qt.AlignHCenter; text: page.tr("pairing.moment"); color: "#9E9E9E" }
    }

    // Error view.
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(page.width - 64, 560)
        visible: page.view === TVPairingController.Error
        spacing: 16
        Label { Layout.alignment: Qt.AlignHCenter; text: "⚠"; color: AppTheme.error; font.pixelSize: 56 }
        Label { Layout.alignment: Qt.AlignHCenter; text: page.tr("pairing.failed"); color: "white"; font.pixelSize: 24; font.bold: true }
        Label {
            objectName: "pairingErrorText"
            Layout.fillWidth: true
            text: TVPairingController.errorText
            textFormat: Text.PlainText
            color: "#BDBDBD"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            AppButton {
                id: retryButton
                objectName: "retryButton"
                variant: "filled"
                glyph: "⟳"
                text: page.tr("common.retry")
                KeyNavigation.right: errorBackButton
                KeyNavigation.tab: errorBackButton
                onClicked: TVPairingController.generatePairingCode()
            }
            AppButton {
                id: errorBackButton
                objectName: "errorGoBackButton"
                variant: "outline"
                text: page.tr("common.go_back")
                KeyNavigation.left: retryButton
                KeyNavigation.backtab: retryButton
                Keys.onEscapePressed: clicked()
                onClicked: TVPairingController.goBack()
            }
        }
    }

    // Completing view.
    ColumnLayout {
        id: completing
        anchors.centerIn: parent
        width: Math.min(page.width - 64, 520)
        visible: page.view === TVPairingController.Completing
        spacing: 14
        readonly property int items: page.catalogue ? page.catalogue.channelCount : 0
        readonly property real progress: page.catalogue ? page.catalogue.loadingProgress : 0
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 96; implicitHeight: 96
            BusyIndicator { anchors.fill: parent; running: completing.visible && completing.progress <= 0; palette.dark: AppTheme.primary }
            Label { anchors.centerIn: parent; text: "▶"; color: AppTheme.primary; font.pixelSize: 32 }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: parent.items > 0 ? page.tr("pairing.almost_ready") : page.tr("pairing.loading_content")
            textFormat: Text.PlainText
            color: "white"; font.pixelSize: 24; font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.catalogue && page.catalogue.loadingMessage ? page.catalogue.loadingMessage : page.tr("pairing.loading_your_content")
            textFormat: Text.PlainText
            color: "#BDBDBD"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            visible: parent.items > 0
            text: page.tr("pairing.items_loaded").replace("%n", parent.items)
            textFormat: Text.PlainText
            color: "#9E9E9E"
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: parent.progress > 0
            value: Math.max(0, Math.min(1, parent.progress))
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            visible: parent.progress > 0
            text: Math.floor(parent.progress * 100) + "%"
            textFormat: Text.PlainText
            color: AppTheme.primary
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 32
            Repeater {
                model: [["📺", "pairing.live_tv"], ["🎬", "pairing.movies"], ["🎞", "pairing.series"]]
                ColumnLayout {
                    spacing: 4
                    Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: modelData[0]; color: AppTheme.primary; font.pixelSize: 24 }
                    Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: page.tr(modelData[1]); color: "#9E9E9E" }
                }
            }
        }
    }

    // Code view.
    ScrollView {
        id: codeView
        anchors.fill: parent
        visible: page.view === TVPairingController.Code
        contentWidth: availableWidth
        ColumnLayout {
            id: codeColumn
            width: codeView.availableWidth
            spacing: 14
            Item { Layout.preferredHeight: 12 }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: page.tr("pairing.title"); color: "white"; font.pixelSize: 30; font.bold: true
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: page.tr("pairing.subtitle"); color: "#BDBDBD"; horizontalAlignment: Text.AlignHCenter
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 48
                ColumnLayout {
                    spacing: 10
                    MobileActionQRCode {
                        objectName: "pairingQrCard"
                        Layout.alignment: Qt.AlignHCenter
                        title: page.tr("pairing.scan_title")
                        subtitle: page.tr("pairing.scan_subtitle")
                        qrData: TVPairingController.pairingLink
                        icon: "▦"
                        size: 280
                    }
                    Label {
                        objectName: "pairingCodeText"
                        Layout.alignment: Qt.AlignHCenter
                        text: TVPairingController.pairingCode
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: "monospace"
                        font.pixelSize: 16
                        font.letterSpacing: 2
                    }
                }
                ColumnLayout {
                    spacing: 14
                    Repeater {
                        model: [["📱", "pairing.step1"], ["⚙", "pairing.step2"], ["▦", "pairing.step3"], ["📺", "pairing.step4"]]
                        RowLayout {
                            spacing: 10
                            Label { textFormat: Text.PlainText; text: modelData[0]; color: AppTheme.primary; font.pixelSize: 18 }
                            Label { textFormat: Text.PlainText; text: page.tr(modelData[1]); color: "white" }
                        }
                    }
                    RowLayout {
                        Layout.topMargin: 18
                        spacing: 10
                        Rectangle { implicitWidth: 60; implicitHeight: 1; color: "#616161" }
                        Label { text: page.tr("pairing.or"); color: "#9E9E9E" }
                        Rectangle { implicitWidth: 60; implicitHeight: 1; color: "#616161" }
                    }
                    Label { text: page.tr("pairing.desktop_question"); color: "#BDBDBD" }
                    AppButton {
                        id: emailButton
                        objectName: "emailSignInButton"
                        variant: "outline"
                        glyph: "✉"
                        text: page.tr("pairing.email_sign_in")
                        KeyNavigation.down: goBackButton
                        KeyNavigation.tab: goBackButton
                        onClicked: TVPairingController.signInWithEmail()
                    }
                }
            }
            AppButton {
                id: goBackButton
                objectName: "goBackButton"
                variant: "text"
                Layout.alignment: Qt.AlignHCenter
                text: page.tr("common.go_back")
                KeyNavigation.up: emailButton
                KeyNavigation.backtab: emailButton
                Keys.onEscapePressed: clicked()
                onClicked: TVPairingController.goBack()
            }
            Item { Layout.preferredHeight: 12 }
        }
    }
    // In a small window (or one made smaller) "Go Back", which has the keys first, lies below
    // the view's edge: the control with the keys stays whole on screen.
    FocusInView {
        flickable: codeView.contentItem
        content: codeColumn
    }
}
