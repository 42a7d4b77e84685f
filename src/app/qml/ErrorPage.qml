import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n

// The router's error page: an unknown address or arguments a page cannot take. Its one button
// leads back where the user came from, or to the start when nothing is below it.
Page {
    id: page
    objectName: "errorPage"
    property string message
    readonly property bool canGoBack: page.StackView.view !== null && page.StackView.view.depth > 1
    background: Rectangle { color: AppTheme.pageBackground }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 24
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.message
            textFormat: Text.PlainText
            color: AppTheme.onBackground
            font: AppTheme.bodyLarge
        }
        AppButton {
            id: way
            objectName: "errorPageWayOut"
            Layout.alignment: Qt.AlignHCenter
            focus: true
            text: page.canGoBack ? Localization.tr("common.go_back", Localization.language)
                                 : Localization.tr("sidebar.home", Localization.language)
            onClicked: page.canGoBack ? page.StackView.view.pop() : AppRouter.go("/")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
    // The button rings only for a keyboard reason; the keys land on it as the page slides in.
    StackView.onActivating: way.forceActiveFocus(Qt.TabFocusReason)
}
