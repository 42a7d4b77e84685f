import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n

// Tells the user about a newer build. A required update cannot be dismissed: no "Later", no
// closing by Escape/Back or a click outside.
AppDialog {
    id: dialog
    objectName: "updateRequiredDialog"
    property bool isRequired: false
    property string currentVersion
    property string latestVersion
    property string updateMessage
    property string downloadUrl  // empty when the address may not be opened
    signal openFailed(string message)

    function show(result) {
        isRequired = result.isRequired
        currentVersion = result.currentVersion
        latestVersion = result.latestVersion
        updateMessage = result.updateMessage
        downloadUrl = result.downloadUrl
        open()
    }

    buttons: [laterButton, updateNowButton]
    defaultButton: 1
    dismissible: !isRequired
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 480)
    closePolicy: isRequired ? Popup.NoAutoClose : Popup.CloseOnPressOutside
    background: Rectangle { radius: 16; color: AppTheme.surface }

    header: RowLayout {
        spacing: 12
        Label {
            Layout.leftMargin: 24; Layout.topMargin: 20
            text: dialog.isRequired ? "⚠" : "ℹ"
            textFormat: Text.PlainText
            font.pixelSize: 28
            color: dialog.isRequired ? "orange" : "#2196F3"
        }
        Label {
            Layout.topMargin: 20
            text: dialog.isRequired ? Localization.tr("update.required", Localization.language) : Localization.tr("update.available", Localization.language)
            textFormat: Text.PlainText
            font.pixelSize: 20; font.bold: true
            color: AppTheme.onSurface
        }
    }

    contentItem: ScrollView {
        implicitHeight: Math.min(content.implicitHeight, 320)
        ColumnLayout {
            id: content
            width: dialog.availableWidth
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: dialog.updateMessage; wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 16; color: AppTheme.onSurface
            }
            RowLayout {
                Label { text: Localization.tr("update.current", Localization.language); color: "grey" }
                Item { Layout.fillWidth: true }
                Label { textFormat: Text.PlainText; text: dialog.currentVersion; font.weight: Font.DemiBold; color: AppTheme.onSurface }
            }
            RowLayout {
                Label { text: Localization.tr("update.latest", Localization.language); color: "grey" }
                Item { Layout.fillWidth: true }
                Label { textFormat: Text.PlainText; text: dialog.latestVersion; font.weight: Font.DemiBold; color: AppTheme.onSurface }
            }
            Rectangle {
                visible: dialog.isRequired
                Layout.fillWidth: true
                implicitHeight: notice.implicitHeight + 24
                radius: 8
                color: Qt.rgba(1, 0.65, 0, 0.12)
                border.color: "orange"
                Label {
                    id: notice
                    anchors.fill: parent; anchors.margins: 12
                    text: "🔒 " + Localization.tr("update.must", Localization.language)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#E65100"
                }
            }
        }
    }

    footer: DialogButtons {
        AppButton {
            id: laterButton
            variant: "dialog"
            objectName: "laterButton"
            text: Localization.tr("update.later", Localization.language)
            visible: !dialog.isRequired
            onClicked: dialog.reject()
        }
        AppButton {
            id: updateNowButton
            variant: "dialog"
            objectName: "updateNowButton"
            text: "⬇ " + Localization.tr("update.now", Localization.language)
            // Stays open: a required update has nowhere else to go.
            onClicked: {
                if (dialog.downloadUrl === "" || !Qt.openUrlExternally(dialog.downloadUrl))
                    dialog.openFailed(Localization.tr("update.open_failed", Localization.language)
                                      .arg(dialog.downloadUrl || Localization.tr("update.no_safe_address", Localization.language)))
            }
        }
    }
}
