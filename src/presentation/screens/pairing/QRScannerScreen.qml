import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.L10n
import Zuvelo.Widgets
import Zuvelo.Screens.Pairing

// The signed-in side of pairing by QR code. This desktop has no camera: the scanner reads a
// picture of the TV's QR code (a file). A pairing link found in it is confirmed only after the
// user said yes in the confirmation dialog; then the success card shows and the scanner closes.
Page {
    id: page
    objectName: "qrScannerScreen"
    property url picture

    function tr(key) { return Localization.tr(key, Localization.language) }
    function leave() {
        QRScannerController.resumeScanning()
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
        else
            AppRouter.go("/home")
    }
    function scan() {
        const path = pathField.text.trim()
        if (path === "")
            return
        // Each part of the path encoded: a "#" or "?" in a name would end a URL's path there.
        picture = path.startsWith("/") ? "file://" + path.split("/").map(encodeURIComponent).join("/") : path
        const result = QRScannerController.scanImage(path)
        console.info("📷 QR picture read:", result.state)
        hint.text = ""
        if (result.state === "code")
            confirmDialog.show(result.code)
        else if (result.state === "error")
            failDialog.show(result.error)
        else if (result.state === "none")
            hint.text = tr("scanner.no_code")
        else if (result.state === "unreadable")
            hint.text = tr("scanner.unreadable")
    }

    background: Rectangle { color: "black" }
    StackView.onActivated: { pathField.forceActiveFocus(); console.info("📄 Screen ready:", objectName) }
    Component.onDestruction: QRScannerController.resumeScanning()

    header: AppPageHeader {
        color: "transparent"
        title: page.tr("scanner.title")
        backTip: page.tr("common.go_back")
        backButton.objectName: "scannerBackButton"
        onBack: page.leave()
    }

    // The picture read, or an empty preview before one is chosen.
    Image {
        objectName: "scannedPicture"
        anchors.fill: parent
        source: page.picture
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    ScannerOverlayPainter {
        id: overlay
        anchors.fill: parent
        bottomReserve: infoBox.height + 40
    }
    // Before a picture is read, the scan window says what goes in it.
    Column {
        objectName: "scannerPlaceholder"
        visible: page.picture.toString() === ""
        x: overlay.windowLeft + (overlay.side - width) / 2
        y: overlay.windowTop + (overlay.side - height) / 2
        width: overlay.side - 48
        spacing: 12
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "▦"
            color: AppTheme.primary
            opacity: 0.6
            font.pixelSize: Math.min(120, overlay.side / 3)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.tr("scanner.point")
            color: "#BDBDBD"
        }
    }

    Rectangle {
        id: infoBox
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20; bottomMargin: 40 }
        implicitHeight: info.implicitHeight + 32
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.7)
        ColumnLayout {
            id: info
            anchors { fill: parent; margins: 16 }
            spacing: 8
            RowLayout {
                spacing: 12
                Label { text: "▦"; color: AppTheme.primary; font.pixelSize: 28 }
                ColumnLayout {
                    spacing: 2
                    Label { text: page.tr("scanner.point"); color: "white"; font.bold: true }
                    Label { text: page.tr("scanner.visible"); color: "#BDBDBD" }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                TextField {
                    id: pathField
                    objectName: "picturePathField"
                    Layout.fillWidth: true
                    placeholderText: page.tr("scanner.picture_path")
                    color: "white"
                    KeyNavigation.tab: chooseButton
                    onAccepted: page.scan()
                    Keys.onEscapePressed: page.leave()
                }
                AppButton {
                    id: chooseButton
                    objectName: "choosePictureButton"
                    variant: "outline"
                    text: page.tr("scanner.choose")
                    KeyNavigation.tab: scanButton
                    Keys.onEscapePressed: page.leave()
                    onClicked: fileDialog.open()
                }
                AppButton {
                    id: scanButton
                    objectName: "scanButton"
                    variant: "filled"
                    text: page.tr("scanner.scan")
                    enabled: pathField.text.trim() !== "" && !QRScannerController.processing
                    KeyNavigation.tab: pathField
                    Keys.onEscapePressed: page.leave()
                    onClicked: page.scan()
                }
            }
            Label {
                textFormat: Text.PlainText
                id: hint
                objectName: "scannerHint"
                visible: text !== ""
                color: "orange"
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "pictureDialog"
        // Over the page's own window: a page made before its window (as a test makes it) leaves
        // the dialog none to find by itself.
        parentWindow: page.Window.window
        title: page.tr("scanner.choose")
        nameFilters: [page.tr("scanner.images") + " (*.png *.jpg *.jpeg *.bmp)"]
        onAccepted: {
            // The dialog answers a URL, its path percent-encoded ("100%25.png"): the field
            // shows, and the scan reads, the file's own path.
            pathField.text = decodeURIComponent(selectedFile.toString().replace(/^file:\/\//, ""))
            page.scan()
        }
    }

    TVPairConfirmationDialog {
        id: confirmDialog
        onPaired: {
            pairedNow = true
            const component = Qt.createComponent("qrc:/qt/qml/Zuvelo/Widgets/AnimatedSuccessNotification.qml")
            component.createObject(Overlay.overlay, {
                title: page.tr("pairing.success_title"),
                message: page.tr("scanner.success_message"),
                duration: 3000,
                onDismiss: () => { if (page && page.StackView.status === StackView.Active) page.leave() }
            })
        }
        property bool pairedNow: false
        onAboutToShow: pairedNow = false
        // Cancelled: scanning goes on.
        onClosed: if (!pairedNow) { QRScannerController.resumeScanning(); pathField.forceActiveFocus() }
    }

    AppDialog {
        id: failDialog
        objectName: "pairingFailedDialog"
        property string text
        function show(message) { text = message; open() }
        buttons: [failCancel, tryAgain]
        defaultButton: 1
        escapeButton: failCancel
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        title: page.tr("pairing.failed")
        contentItem: Label {
            objectName: "pairingFailedText"
            text: failDialog.text + "\n\n" + page.tr("scanner.try_again_note")
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
        }
        footer: DialogButtons {
            AppButton { variant: "dialog"; id: failCancel; text: page.tr("common.cancel"); onClicked: { failDialog.close(); page.leave() } }
            AppButton {
                id: tryAgain
                variant: "dialog"
                objectName: "tryAgainButton"
                text: page.tr("scanner.try_again")
                onClicked: { failDialog.close(); QRScannerController.resumeScanning(); pathField.forceActiveFocus() }
            }
        }
    }
}
