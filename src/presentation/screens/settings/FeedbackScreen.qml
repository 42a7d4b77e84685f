import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Settings
import "focus_chain.js" as FocusChain

// The feedback form: a type, a subject and a message, checked when sent. After a successful
// send the form empties, the window thanks the user for 3 s and the page closes one second
// later. Up and Down (Tab in the message) move between the controls, Left and Right between the
// type chips; Escape leaves.
FocusScope {
    id: screen
    objectName: "feedbackScreen"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    property string feedbackType: "other"
    property string subjectError
    property string messageError
    readonly property var types: [
        { id: "bug", key: "feedback.type_bug" },
        { id: "feature", key: "feedback.type_feature" },
        { id: "improvement", key: "feedback.type_improvement" },
        { id: "other", key: "feedback.type_other" }
    ]
    readonly property alias subjectField: subjectField
    readonly property alias messageField: messageField
    readonly property alias snackBar: snackBar
    readonly property alias closeTimer: closeTimer

    function close() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
        else
            closed()
    }
    signal closed()

    function selectedChip() {
        return chips.itemAt(types.findIndex(type => type.id === feedbackType))
    }

    function submit() {
        const errors = FeedbackController.validate(subjectField.text, messageField.text)
        subjectError = errors.subject
        messageError = errors.message
        if (subjectError.length > 0)
            subjectField.forceActiveFocus()
        else if (messageError.length > 0)
            messageField.forceActiveFocus()
        FeedbackController.submit(feedbackType, subjectField.text, messageField.text)
    }

    focus: true
    Component.onCompleted: {
        FeedbackController.loadUser()
        Qt.callLater(() => selectedChip().forceActiveFocus())
    }
    Connections {
        target: FeedbackController
        function onSubmitted() {
            // The window's snack bar: the page closes a second later, the thanks stay 3 s.
            const win = screen.Window.window
            if (win && win.showSnack)
                win.showSnack(screen.t("feedback.sent"), true, 3000)
            subjectField.text = ""
            messageField.text = ""
            screen.feedbackType = "other"
            closeTimer.start()
        }
        function onFailed() { snackBar.show(Localization.tr("feedback.failed", Localization.language), "error", 4000) }
    }
    Timer { id: closeTimer; interval: 1000; onTriggered: screen.close() }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            FocusChain.move(screen, event.key === Qt.Key_Up ? -1 : 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape) {
            screen.close()
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: header
        title: screen.t("feedback.title")
        backTip: screen.t("common.go_back")
        onBack: screen.close()
    }

    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: form.height + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            x: Math.max(24, (flick.width - 720) / 2)
            y: 16
            width: Math.min(flick.width - 48, 720)
            spacing: 16

            Rectangle {
                objectName: "introPanel"
                width: parent.width
                height: intro.implicitHeight + 32
                radius: 14
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                Row {
                    id: intro
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    y: 16
                    spacing: 14
                    SettingsIcon { id: introIcon; name: "feedback"; color: AppTheme.primary; font.pixelSize: 36 }
                    // The rest of the panel's width, where the lines wrap: a narrow window cut them.
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: intro.parent.width - 32 - introIcon.width - intro.spacing
                        Label {
                            objectName: "introTitle"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: screen.t("feedback.intro_title")
                            color: "white"; font.bold: true; font.pixelSize: 17
                        }
                        Label {
                            objectName: "introHint"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: screen.t("feedback.intro_hint")
                            color: AppTheme.secondaryText
                        }
                    }
                }
            }

            // The form's labels span its width, so a mirrored (Arabic) form reads them from the right.
            Label {
                objectName: "typeLabel"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: screen.t("feedback.type")
                color: "white"
                font.bold: true
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    id: chips
                    model: screen.types
                    // A chip of one choice: the filled face when chosen.
                    AppButton {
                        id: chip
                        required property var modelData
                        required property int index
                        readonly property bool selected: screen.feedbackType === modelData.id
                        objectName: "chip_" + modelData.id
                        variant: selected ? "filled" : "tonal"
                        implicitHeight: 36
                        leftPadding: 16
                        rightPadding: 16
                        // The row is one stop of Up and Down (the selected chip); Left and Right
                        // move along it.
                        activeFocusOnTab: selected
                        text: screen.t(modelData.key)
                        font.bold: selected
                        onClicked: screen.feedbackType = modelData.id
                        keyFilter: (event) => {
                            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                                screen.selectedChip().forceActiveFocus()
                                FocusChain.move(screen, event.key === Qt.Key_Up ? -1 : 1)
                                event.accepted = true
                                return true
                            }
                            if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                                const back = AppTheme.readingKey(event.key) === Qt.Key_Left
                                const next = chips.itemAt(index + (back ? -1 : 1))
                                if (next)
                                    next.forceActiveFocus()
                                event.accepted = true
                                return true
                            }
                            return false
                        }
                    }
                }
            }

            Rectangle {
                objectName: "accountPanel"
                visible: FeedbackController.userName.length > 0 || FeedbackController.userEmail.length > 0
                width: parent.width
                height: 64
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.04)
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    SettingsIcon { name: "person"; color: AppTheme.primary }
                    Column {
                        Label { anchors.left: parent.left; textFormat: Text.PlainText; visible: text.length > 0; text: FeedbackController.userName; color: "white"; font.bold: true }
                        Label { anchors.left: parent.left; textFormat: Text.PlainText; visible: text.length > 0; text: FeedbackController.userEmail; color: AppTheme.secondaryText; font: AppTheme.bodySmall }
                    }
                }
                SettingsIcon { anchors.right: parent.right; anchors.rightMargin: 14; anchors.verticalCenter: parent.verticalCenter; name: "active"; color: "#4CAF50" }
            }

            Label {
                objectName: "subjectLabel"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: screen.t("feedback.subject")
                color: AppTheme.secondaryText
            }
            AppTextField {
                id: subjectField
                objectName: "subjectField"
                width: parent.width
                activeFocusOnTab: true
                placeholderText: screen.t("feedback.subject_hint")
                hasError: screen.subjectError.length > 0
                onTextChanged: screen.subjectError = ""
            }
            Label {
                objectName: "subjectError"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                visible: screen.subjectError.length > 0
                text: screen.subjectError.length > 0 ? screen.t(screen.subjectError) : ""
                textFormat: Text.PlainText
                color: AppTheme.error
                font: AppTheme.bodySmall
            }

            Label {
                objectName: "messageLabel"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: screen.t("feedback.message")
                color: AppTheme.secondaryText
            }
            ScrollView {
                objectName: "messageBox"
                width: parent.width
                height: 160
                TextArea {
                    id: messageField
                    objectName: "messageField"
                    activeFocusOnTab: true
                    wrapMode: TextEdit.Wrap
                    // The same inset as the subject field above, so both texts start in line.
                    leftPadding: 16; rightPadding: 16; topPadding: 14; bottomPadding: 14
                    color: AppTheme.onSurface
                    font: AppTheme.bodyLarge
                    placeholderText: screen.t("feedback.message_hint")
                    placeholderTextColor: AppTheme.hintText
                    onTextChanged: screen.messageError = ""
                    // Up and Down move the cursor inside; from the first or last line they leave.
                    // The lines are told by the text's own first and last positions, which stand
                    // below the padding like the cursor.
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Tab) {
                            submitButton.forceActiveFocus()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Up && cursorRectangle.y <= positionToRectangle(0).y) {
                            subjectField.forceActiveFocus()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Down && cursorRectangle.y >= positionToRectangle(length).y) {
                            submitButton.forceActiveFocus()
                            event.accepted = true
                        }
                    }
                    background: Rectangle {
                        radius: AppTheme.inputRadius
                        color: AppTheme.inputFill
                        border.width: screen.messageError.length > 0 ? AppTheme.errorBorderWidth
                                    : messageField.activeFocus ? AppTheme.focusedBorderWidth : 0
                        border.color: screen.messageError.length > 0 ? AppTheme.error : AppTheme.primary
                        // As on the text fields, a focus ring beside the red border; inside it,
                        // since the scroll view cuts off what lies outside.
                        Rectangle {
                            objectName: "errorFocusRing"
                            anchors.fill: parent
                            anchors.margins: 3
                            radius: parent.radius - 3
                            color: "transparent"
                            border.width: AppTheme.focusedBorderWidth
                            border.color: AppTheme.primary
                            visible: screen.messageError.length > 0 && messageField.activeFocus
                        }
                    }
                }
            }
            Label {
                objectName: "messageError"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                visible: screen.messageError.length > 0
                text: screen.messageError.length > 0 ? screen.t(screen.messageError) : ""
                textFormat: Text.PlainText
                color: AppTheme.error
                font: AppTheme.bodySmall
            }

            AppButton {
                id: submitButton
                objectName: "submitButton"
                width: parent.width
                activeFocusOnTab: true
                busy: FeedbackController.submitting
                text: screen.t("feedback.submit")
                onClicked: screen.submit()
            }

            Row {
                width: parent.width
                spacing: 10
                SettingsIcon { name: "info"; color: AppTheme.secondaryText; font.pixelSize: 20 }
                Label {
                    width: parent.width - 30
                    wrapMode: Text.Wrap
                    text: screen.t("feedback.note")
                    color: AppTheme.secondaryText
                    font: AppTheme.bodySmall
                }
            }
        }
    }
    // In a short window the send button lies below the edge.
    FocusInView {
        flickable: flick
        content: form
    }

    AppSnackBar { id: snackBar; objectName: "settingsSnackBar" }
}
