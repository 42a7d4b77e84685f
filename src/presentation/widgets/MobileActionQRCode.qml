import QtQuick
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Widgets

// A card that sends the user to the phone: an icon, a title, a subtitle, the QR code of `qrData`
// on a white tile, and a caption. It has no controls.
Rectangle {
    id: card
    objectName: "mobileActionQRCode"
    property string title
    property string subtitle
    property string qrData  // the text the code holds (a link)
    property string icon: "▦"
    property color accent: AppTheme.primary
    property real size: 120
    readonly property alias qrVersion: qr.version

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40
    radius: 8
    color: "#1E252E"
    border.width: 2
    border.color: card.accent

    // The glow in the accent colour.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -6
        z: -1
        radius: card.radius + 6
        color: "transparent"
        border.width: 6
        border.color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.25)
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 8
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: card.icon
            textFormat: Text.PlainText
            color: card.accent
            font.pixelSize: 28
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: card.title
            textFormat: Text.PlainText
            color: "white"
            font.bold: true
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: card.subtitle
            textFormat: Text.PlainText
            color: "#9E9E9E"
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            implicitWidth: card.size + 16
            implicitHeight: card.size + 16
            radius: 12
            color: "white"
            QrCode {
                id: qr
                objectName: "qrCode"
                anchors.centerIn: parent
                width: card.size
                height: card.size
                text: card.qrData
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            implicitWidth: caption.implicitWidth + 24
            implicitHeight: caption.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.15)
            Text {
                id: caption
                anchors.centerIn: parent
                text: "📱 " + Localization.tr("pairing.scan_with_camera", Localization.language)
                textFormat: Text.PlainText
                color: card.accent
                font.pixelSize: 12
            }
        }
    }
}
