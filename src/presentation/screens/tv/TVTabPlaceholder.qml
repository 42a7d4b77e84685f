import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// A TV tab that is not built yet: shows its name, takes focus when the shell hands it over, and
// gives focus back to the sidebar on Left or Back.
FocusScope {
    id: tab

    property string title
    property bool shouldHaveFocus: false
    // An entry that already works on a tab still being built (the settings' "Pair TV Device").
    property string actionText
    property string actionNote
    signal returnToSidebar()
    signal actionTriggered()

    function setupFocus() {
        Qt.callLater(() => { if (tab.shouldHaveFocus) body.forceActiveFocus() })
    }

    onShouldHaveFocusChanged: if (shouldHaveFocus) setupFocus()
    Component.onCompleted: if (shouldHaveFocus) setupFocus()

    Rectangle {
        id: body
        objectName: "placeholderBody"
        anchors.fill: parent
        color: AppTheme.pageBackground
        focus: true

        Column {
            anchors.centerIn: parent
            spacing: 12
            Label {
                objectName: "placeholderTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.title
                color: AppTheme.onBackground
                font: AppTheme.headlineMedium
            }
            Label {
                objectName: "placeholderNote"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Localization.tr("common.coming_soon", Localization.language)
                color: AppTheme.secondaryText
                font: AppTheme.bodySmall
            }
            Rectangle {
                objectName: "placeholderAction"
                visible: tab.actionText !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: actionColumn.implicitWidth + 40
                height: actionColumn.implicitHeight + 24
                radius: 10
                color: actionArea.containsMouse ? AppTheme.primaryTint : "transparent"
                // The body holds the keys; the entry shows the ring, as the only thing to act on.
                border.width: body.activeFocus ? 2 : 1
                border.color: body.activeFocus ? AppTheme.primary : AppTheme.divider
                Column {
                    id: actionColumn
                    anchors.centerIn: parent
                    spacing: 2
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: "▦  " + tab.actionText; color: AppTheme.onBackground; font: AppTheme.labelLarge }
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: tab.actionNote; color: AppTheme.secondaryText; font: AppTheme.bodySmall }
                }
                MouseArea {
                    id: actionArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: tab.actionTriggered()
                }
            }
        }

        Keys.onPressed: (event) => {
            if (event.isAutoRepeat)
                return
            if (tab.actionText !== "" && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                tab.actionTriggered()
                event.accepted = true
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                tab.returnToSidebar()
                event.accepted = true
            }
        }
    }
}
