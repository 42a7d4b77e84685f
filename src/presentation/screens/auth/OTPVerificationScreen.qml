import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// The six-digit code sent to an address: the sixth digit verifies at once; "Resend" comes
// after the countdown.
AuthPage {
    id: page
    objectName: "otpVerificationScreen"
    property string email
    property string flow: "signup"
    Component.onCompleted: OTPVerificationController.open(email, flow)
    Component.onDestruction: OTPVerificationController.close()
    firstFocus: code

    Connections {
        target: OTPVerificationController
        function onFailed(message, duration) { page.notice.show(message, "error", duration) }
        function onSucceeded(message) { page.notice.show(message, "success", 4000) }
        function onCodeCleared() { code.text = "" }
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        width: 80; height: 80; radius: 40
        color: Qt.rgba(0, 0.51, 0.61, 0.1)
        Label { anchors.centerIn: parent; text: "✉"; font.pixelSize: 40; color: AppTheme.primary }
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr(OTPVerificationController.signupFlow ? "otp.title_signup" : "otp.title_reset",
                              Localization.language)
        textFormat: Text.PlainText
        font.pixelSize: 28; font.bold: true; color: "white"
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.tr("otp.sent_to", Localization.language) + "\n" + page.email
        textFormat: Text.PlainText
        font.pixelSize: 15; color: AppTheme.secondaryText; lineHeight: 1.5
    }

    // The digits go into one hidden input; the boxes show them, and the box that takes the next
    // digit carries the focused field's border.
    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: boxes.implicitWidth
        implicitHeight: 60
        TextInput {
            id: code
            objectName: "codeInput"
            opacity: 0
            width: 1; height: 1
            focus: true
            enabled: !OTPVerificationController.loading
            maximumLength: 6
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
            onTextChanged: if (text.length === 6) OTPVerificationController.verify(text)
        }
        Row {
            id: boxes
            spacing: 10
            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    objectName: "codeBox_" + index
                    readonly property bool filled: index < code.text.length
                    readonly property bool next: index === code.text.length
                    width: 56; height: 60; radius: 12
                    color: filled ? Qt.rgba(0, 0.51, 0.61, 0.12) : AppTheme.inputFill
                    // The theme's text field look, as on the sign-in fields: the box taking
                    // the next digit has the primary border.
                    border.width: next && code.activeFocus ? AppTheme.focusedBorderWidth : filled ? 1 : 0
                    border.color: AppTheme.primary
                    Label {
                        anchors.centerIn: parent
                        text: parent.filled ? code.text.charAt(parent.index) : (parent.next && code.activeFocus ? "|" : "")
                        textFormat: Text.PlainText
                        color: "white"; font.pixelSize: 24; font.weight: Font.DemiBold
                        scale: parent.filled ? 1 : 0.6
                        Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.InQuad } }
                    }
                }
            }
        }
        MouseArea { anchors.fill: boxes; onClicked: code.forceActiveFocus() }
    }
    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: OTPVerificationController.loading
        running: visible
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Label { text: Localization.tr("otp.not_received", Localization.language); color: AppTheme.secondaryText }
        Label {
            objectName: "resendCountdown"
            visible: !OTPVerificationController.canResend
            text: Localization.tr("otp.resend_in", Localization.language).arg(OTPVerificationController.countdown)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText; opacity: 0.7
        }
        AppButton {
            id: resend
            objectName: "resendButton"
            variant: "text"
            visible: OTPVerificationController.canResend
            enabled: !OTPVerificationController.loading
            font.bold: true
            text: Localization.tr("otp.resend", Localization.language)
            onClicked: OTPVerificationController.resend()
        }
    }
    AppButton {
        variant: "text"
        Layout.alignment: Qt.AlignHCenter
        enabled: !OTPVerificationController.loading
        text: Localization.tr("otp.change_email", Localization.language)
        onClicked: page.back()
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: tips.implicitHeight + 24
        radius: 12
        color: AppTheme.inputFill
        ColumnLayout {
            id: tips
            anchors.fill: parent; anchors.margins: 12
            Label { textFormat: Text.PlainText; text: "💡 " + Localization.tr("otp.tips", Localization.language); font.bold: true; color: "white" }
            Label {
                objectName: "otpTips"
                Layout.fillWidth: true; wrapMode: Text.Wrap
                text: Localization.tr("otp.tips_text", Localization.language).arg(OTPVerificationController.codeLifetimeMinutes)
                textFormat: Text.PlainText
                color: AppTheme.secondaryText; font.pixelSize: 13; lineHeight: 1.5
            }
        }
    }
}
