import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n

// The sort dialog of the movies and series tabs: one row per choice (a divider where the model
// puts one), the current one in the accent colour with a check mark, and "Close". Arrows and Tab
// move between the rows, Return chooses, Escape closes; a disabled choice cannot be chosen.
AppDialog {
    id: dialog

    property var choices: []  // {option, title, subtitle, icon, enabled}; option -1 is a divider
    property int current: 0
    signal chosen(int option)

    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    padding: 0
    defaultButton: 0
    escapeButton: closeButton
    buttons: {
        const list = []
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            if (row && row.isChoice)
                list.push(row)
        }
        list.push(closeButton)
        return list
    }

    header: Label {
        text: dialog.title
        color: "white"
        font.bold: true
        font.pixelSize: 20
        padding: 20
        bottomPadding: 8
    }

    contentItem: ColumnLayout {
        spacing: 0
        Repeater {
            id: rows
            model: dialog.choices
            delegate: ItemDelegate {
                id: row
                required property var modelData
                readonly property bool isChoice: modelData.option >= 0
                readonly property bool isCurrent: isChoice && modelData.option === dialog.current

                objectName: isChoice ? "sortChoice_" + modelData.option : "sortDivider"
                Layout.fillWidth: true
                enabled: !isChoice || modelData.enabled
                height: implicitHeight
                // A divider is a line with room above and below it.
                implicitHeight: isChoice ? 56 : 17
                focusPolicy: isChoice ? Qt.StrongFocus : Qt.NoFocus
                background: Rectangle {
                    color: row.isChoice && row.hovered ? AppTheme.inputFill : "transparent"
                    FocusRing { radius: parent.radius; shown: row.activeFocus }
                    Rectangle {
                        objectName: "dividerLine"
                        visible: !row.isChoice
                        anchors.verticalCenter: parent.verticalCenter
                        x: 16
                        width: parent.width - 32
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.18)
                    }
                }
                contentItem: RowLayout {
                    visible: row.isChoice
                    spacing: 16
                    // Every row's texts start at one edge, whatever its icon's width.
                    BrowseIcon {
                        Layout.preferredWidth: 28
                        horizontalAlignment: Text.AlignHCenter
                        name: row.modelData.icon || ""
                        color: !row.enabled ? "#616161" : row.isCurrent ? AppTheme.primary : "#BDBDBD"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: row.isChoice ? Localization.tr(row.modelData.title, Localization.language) : ""
                            textFormat: Text.PlainText
                            color: !row.enabled ? "#616161" : row.isCurrent ? AppTheme.primary : "white"
                            font.bold: row.isCurrent
                            font.pixelSize: 16
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            visible: !!row.modelData.subtitle
                            text: visible ? Localization.tr(row.modelData.subtitle, Localization.language) : ""
                            textFormat: Text.PlainText
                            color: "#9E9E9E"
                            font.pixelSize: 12
                        }
                    }
                    BrowseIcon { visible: row.isCurrent; name: "check"; color: AppTheme.primary }
                }
                onClicked: {
                    dialog.chosen(modelData.option)
                    dialog.close()
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        AppButton {
            id: closeButton
            variant: "dialog"
            objectName: "sortClose"
            text: Localization.tr("browse.close", Localization.language)
            onClicked: dialog.close()
        }
    }
}
