import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// "Who's Watching?": one tile per profile and a tile that adds one, with the way to manage
// them below. The arrows move over the tiles; Down from the last row reaches "Manage Profiles".
Page {
    id: page
    objectName: "profileSelectionScreen"
    readonly property var profiles: ProfileController.profiles
    readonly property int columns: ProfileController.selectionColumns(width)
    background: Rectangle { color: AppTheme.pageBackground }
    // Where the keys were when a page opened on top: back from it, they return there.
    property Item returnFocus: grid
    StackView.onActivated: {
        returnFocus.forceActiveFocus(Qt.TabFocusReason)
        console.info("📄 Screen ready:", objectName)
    }

    function activate(index) {
        if (index >= page.profiles.length)
            AppRouter.push("/profile-create")
        else if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()  // who watches is chosen: back to where this was opened
        else
            AppRouter.go("/home")
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: ProfileController.isLoading
        running: visible
    }

    ColumnLayout {
        visible: !ProfileController.isLoading
        anchors.fill: parent
        anchors.margins: 32
        spacing: 24
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            Label { text: "📺"; font.pixelSize: 32 }
            Label {
                text: Localization.tr("profiles.whos_watching", Localization.language)
                font.pixelSize: 30; font.bold: true; color: "white"
            }
        }
        GridView {
            id: grid
            objectName: "profileGrid"
            readonly property real gridWidth: Math.min(page.width - 64, 800)
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: gridWidth
            Layout.fillHeight: true
            clip: true
            cellWidth: gridWidth / page.columns
            cellHeight: (cellWidth - 24) / 0.8 + 24
            model: page.profiles.length + 1
            keyNavigationWraps: false
            highlightFollowsCurrentItem: false
            KeyNavigation.down: manageButton
            onActiveFocusChanged: if (activeFocus) page.returnFocus = grid
            Keys.onReturnPressed: page.activate(currentIndex)
            Keys.onSpacePressed: page.activate(currentIndex)
            delegate: Item {
                id: cell
                required property int index
                readonly property bool isAdd: index >= page.profiles.length
                readonly property var profile: isAdd ? null : page.profiles[index]
                width: grid.cellWidth; height: grid.cellHeight
                Rectangle {
                    objectName: cell.isAdd ? "addProfileCell" : "profileCell"
                    anchors.fill: parent
                    anchors.margins: 12
                    radius: 16
                    color: "transparent"
                    border.width: cell.isAdd ? 1 : 0
                    border.color: "#424242"
                    FocusRing { radius: parent.radius; shown: grid.activeFocus && grid.currentIndex === cell.index }
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        Rectangle {
                            visible: cell.isAdd
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            radius: 12
                            color: "#2A2A2A"
                            Label { anchors.centerIn: parent; text: "+"; font.pixelSize: 56; color: "#BDBDBD" }
                        }
                        ProfileAvatar {
                            visible: !cell.isAdd
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            icon: cell.profile ? cell.profile.avatarIcon : "person"
                            colorCode: cell.profile ? cell.profile.avatarColor : "45B7D1"
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.maximumWidth: parent.width
                            elide: Text.ElideRight
                            text: cell.isAdd ? Localization.tr("profiles.add", Localization.language)
                                             : cell.profile.name
                            textFormat: Text.PlainText
                            color: "white"; font.pixelSize: 16
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { grid.currentIndex = cell.index; page.activate(cell.index) }
                    }
                }
            }
        }
        AppButton {
            id: manageButton
            objectName: "manageProfilesButton"
            variant: "text"
            Layout.alignment: Qt.AlignHCenter
            text: "⚙  " + Localization.tr("profiles.manage", Localization.language)
            KeyNavigation.up: grid
            onActiveFocusChanged: if (activeFocus) page.returnFocus = manageButton
            onClicked: AppRouter.push("/profile-management")
        }
    }
}
