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
    signal returnToSidebar()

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
        }

        Keys.onPressed: (event) => {
            if (event.isAutoRepeat)
                return
            if (event.key === Qt.Key_Left || event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                tab.returnToSidebar()
                event.accepted = true
            }
        }
    }
}
