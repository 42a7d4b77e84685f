import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Widgets

// A compact chip with the interface language's flag and code; it opens a sheet of the twelve
// languages in their own names. The switch is the localisation layer's: it keeps the choice and
// every open screen re-translates at once. Keys: Return opens, Up/Down move, Return chooses,
// Escape closes without a change and gives the keys back to the chip. The theme's glass button,
// as small as its flag and code.
AppButton {
    id: selector
    objectName: "languageSelector"
    variant: "glass"

    // The language shown; the localisation layer's unless a test sets another.
    property string language: Localization.language
    readonly property alias sheet: sheet

    function _showLanguageDialog() { sheet.open() }

    leftPadding: 12
    rightPadding: 12
    implicitHeight: implicitContentHeight + 16
    onClicked: _showLanguageDialog()

    contentItem: Row {
        spacing: 6
        Text {
            objectName: "chipFlag"
            anchors.verticalCenter: parent.verticalCenter
            text: LanguageTable.flagOf(selector.language)
            textFormat: Text.PlainText
            font.pixelSize: 18
        }
        Text {
            objectName: "chipCode"
            anchors.verticalCenter: parent.verticalCenter
            text: selector.language.toUpperCase()
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "▾"
            color: "white"
            font.pixelSize: 12
        }
    }
    Popup {
        id: sheet
        objectName: "languageSheet"
        parent: Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: parent ? Math.min(parent.width, 520) : 520
        height: parent ? Math.min(parent.height - 40, implicitHeight) : implicitHeight
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 0
        topPadding: 12
        bottomPadding: 16

        enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic } }
        onOpened: {
            languageList.currentIndex = Math.max(0, LanguageTable.indexOf(selector.language))
            languageList.positionViewAtIndex(languageList.currentIndex, ListView.Contain)
            languageList.forceActiveFocus()
        }
        onClosed: selector.forceActiveFocus()

        background: Rectangle {
            color: "#1A1F26"
            radius: 20
            // Square lower corners: the sheet sits on the window's bottom edge.
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: parent.color }
        }

        contentItem: Column {
            spacing: 0
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40; height: 4; radius: 2
                color: Qt.rgba(1, 1, 1, 0.3)
            }
            Item { width: 1; height: 12 }
            Label {
                objectName: "sheetTitle"
                x: 20
                width: parent.width - 40
                text: Localization.tr("settings.language", Localization.language)
                color: "white"
                font.pixelSize: 22
                font.bold: true
            }
            Item { width: 1; height: 12 }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.12) }
            ListView {
                id: languageList
                objectName: "languageList"
                width: parent.width
                height: Math.min(contentHeight, (sheet.parent ? sheet.parent.height - 140 : contentHeight))
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationWraps: false
                model: LanguageTable.languages
                ScrollBar.vertical: ScrollBar { }
                Keys.onPressed: (event) => {
                    if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                                || event.key === Qt.Key_Select)) {
                        selector.choose(model[currentIndex].code)
                        event.accepted = true
                    }
                }
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property bool current: modelData.code === selector.language
                    objectName: "language_" + modelData.code
                    width: languageList.width
                    height: 56
                    focusPolicy: Qt.NoFocus
                    onClicked: selector.choose(modelData.code)
                    background: Rectangle {
                        color: row.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                        FocusRing { radius: parent.radius; shown: languageList.activeFocus && row.ListView.isCurrentItem }
                        radius: 8
                    }
                    contentItem: Item {
                        Text {
                            id: flag
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.flag
                            textFormat: Text.PlainText
                            font.pixelSize: 26
                        }
                        Text {
                            objectName: "languageName"
                            anchors.left: flag.right
                            anchors.leftMargin: 16
                            anchors.right: check.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            // Every name starts at the row's start, whatever its script.
                            horizontalAlignment: Text.AlignLeft
                            color: "white"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 17
                            font.bold: row.current
                            elide: Text.ElideRight
                        }
                        Text {
                            id: check
                            objectName: "checkMark"
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.current
                            text: "✓"
                            color: "#9C6BFF"
                            font.pixelSize: 22
                            font.bold: true
                        }
                    }
                }
            }
        }
    }

    // The layer refuses a code it does not know; the sheet closes either way.
    function choose(code) {
        if (code !== Localization.language)
            Localization.language = code
        sheet.close()
    }
}
