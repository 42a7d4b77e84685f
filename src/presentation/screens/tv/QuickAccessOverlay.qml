import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n

// A modal panel for starting an item without leaving the current screen: four categories over
// the whole catalogue, the first 20 items of the selected one as cards. Choosing a card opens the
// player above the current page and then closes the panel, leaving the player open.
Popup {
    id: overlay
    objectName: "quickAccessOverlay"

    readonly property alias model: quickModel
    readonly property alias categoryColumn: categoryColumn
    readonly property alias cardGrid: cardGrid
    property int animationDuration: 300

    readonly property var categories: [
        { key: "quick.movies", icon: "🎬" },
        { key: "quick.series", icon: "📺" },
        { key: "quick.live", icon: "📡" },
        { key: "quick.favorites", icon: "♥" }
    ]

    function category(index) { return categoryRepeater.itemAt(index) }
    function card(index) { return cardRepeater.itemAt(index) }

    // Plays the closing animation, then removes the panel.
    function dismiss() { close() }

    function isBackKey(key) { return key === Qt.Key_Escape || key === Qt.Key_Back }

    function choose(index) {
        dismiss()
        quickModel.open(index)
    }

    parent: Overlay.overlay
    x: 80
    y: 60
    width: parent ? parent.width - 160 : 0
    height: parent ? parent.height - 120 : 0
    modal: true
    focus: true
    padding: 0
    // Escape and Back close through the panel's own handler, with the animation.
    closePolicy: Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.75) }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: overlay.animationDuration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "y"; from: 60 - 0.2 * overlay.height; to: 60; duration: overlay.animationDuration; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: overlay.animationDuration; easing.type: Easing.InCubic }
            NumberAnimation { property: "y"; from: 60; to: 60 - 0.2 * overlay.height; duration: overlay.animationDuration; easing.type: Easing.InCubic }
        }
    }

    // Where the keys were before; they go back there on closing unless that page is now hidden
    // (a player opened from here stays in front with the keys).
    property Item returnFocus: null

    onAboutToShow: {
        returnFocus = panel.Window.activeFocusItem
        quickModel.category = QuickAccessModel.Movies
        Qt.callLater(() => { if (overlay.visible) overlay.category(0).forceActiveFocus() })
    }
    onClosed: {
        let target = returnFocus
        returnFocus = null
        // A page opened meanwhile (the player) is in front of the one the keys came from: they go
        // to the page in front.
        let stackView = target
        while (stackView && !(stackView.currentItem !== undefined && stackView.depth !== undefined))
            stackView = stackView.parent
        const front = stackView ? stackView.currentItem : null
        let inFront = false
        for (let item = target; item && !inFront; item = item.parent)
            inFront = item === front
        if (front && !inFront)
            target = front
        if (target)
            target.forceActiveFocus()
    }

    QuickAccessModel { id: quickModel }

    background: Rectangle {
        color: Qt.rgba(0.06, 0.06, 0.06, 0.97)
        radius: 16
        border.width: 3
        border.color: AppTheme.primary
    }

    contentItem: FocusScope {
        id: panel
        focus: true

        // Escape and Back belong to the panel while it is open: no window shortcut (the page
        // stack's Back among them) sees them, so the page beneath stays as it is.
        Keys.onShortcutOverride: (event) => { event.accepted = overlay.isBackKey(event.key) }
        Keys.onPressed: (event) => {
            if (overlay.isBackKey(event.key)) {
                overlay.dismiss()
                event.accepted = true
            }
        }

        Row {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            height: 40
            spacing: 12
            Text { text: "⚡"; color: AppTheme.primary; font.pixelSize: 26; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: titleText
                objectName: "quickAccessTitle"
                text: Localization.tr("quick.title", Localization.language)
                color: "white"
                font.pixelSize: 26
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: header.width - 38 - titleText.width - hint.width - 3 * header.spacing; height: 1 }
            Text {
                id: hint
                text: Localization.tr("quick.hint", Localization.language)
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Column {
            id: categoryColumn
            anchors.left: parent.left
            anchors.leftMargin: 20
            y: header.y + header.height + 16
            width: 200
            spacing: 8

            Repeater {
                id: categoryRepeater
                model: overlay.categories

                FocusableWidget {
                    id: entry
                    required property int index
                    required property var modelData
                    readonly property bool chosen: quickModel.category === index
                    objectName: "quickCategory" + index
                    width: 200
                    height: 52
                    radius: 8
                    onSelected: quickModel.category = index
                    // Before the wrapper's own handler, which consumes the back keys.
                    Keys.onEscapePressed: overlay.dismiss()
                    Keys.onBackPressed: overlay.dismiss()

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: entry.chosen ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.06)
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.left: parent.left
                            anchors.leftMargin: 14
                            spacing: 12
                            Text {
                                text: entry.modelData.icon
                                textFormat: Text.PlainText
                                color: entry.chosen ? "black" : "grey"
                                font.pixelSize: 20
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: Localization.tr(entry.modelData.key, Localization.language)
                                textFormat: Text.PlainText
                                color: entry.chosen ? "black" : "white"
                                font.pixelSize: 16
                                font.bold: entry.chosen
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }

        Item {
            id: contentArea
            anchors.left: categoryColumn.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 20
            y: categoryColumn.y
            height: footer.y - y - 12
            clip: true

            Column {
                objectName: "quickEmpty"
                anchors.centerIn: parent
                visible: quickModel.cards.length === 0
                spacing: 10
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "📥"; font.pixelSize: 48; color: "grey" }
                Text {
                    objectName: "quickEmptyText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Localization.tr("quick.empty", Localization.language)
                          .arg(Localization.tr(overlay.categories[quickModel.category].key, Localization.language))
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 18
                }
            }

            // Four columns; a cell is 0.7 as wide as it is high.
            Flickable {
                id: cardScroll
                anchors.fill: parent
                anchors.margins: 20
                contentHeight: cardGrid.height
                boundsBehavior: Flickable.StopAtBounds
                visible: quickModel.cards.length > 0
                // Scroll to keep the focused card in view.
                function ensureVisible(item) {
                    const top = item.y
                    const bottom = item.y + item.height
                    if (top < contentY)
                        contentY = top
                    else if (bottom > contentY + height)
                        contentY = bottom - height
                }

                Grid {
                    id: cardGrid
                    objectName: "quickGrid"
                    columns: 4
                    spacing: 16
                    readonly property real cellWidth: (cardScroll.width - 3 * spacing) / 4
                    readonly property real cellHeight: cellWidth / 0.7

                    Repeater {
                        id: cardRepeater
                        model: quickModel.cards

                        FocusableWidget {
                            id: cardItem
                            required property int index
                            required property var modelData
                            objectName: "quickCard" + index
                            width: cardGrid.cellWidth
                            height: cardGrid.cellHeight
                            radius: 8
                            onSelected: overlay.choose(index)
                            Keys.onEscapePressed: overlay.dismiss()
                            Keys.onBackPressed: overlay.dismiss()
                            onActiveFocusChanged: if (activeFocus) cardScroll.ensureVisible(cardItem)

                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 3
                                radius: 6
                                color: "#1E1E1E"
                                clip: true
                                readonly property bool canLoad: /^https?:\/\/[^\s/]+/i.test(cardItem.modelData.logo)
                                Image {
                                    id: logo
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.top: parent.top
                                    anchors.bottom: name.top
                                    anchors.margins: 6
                                    source: parent.canLoad ? cardItem.modelData.logo : ""
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                    visible: status === Image.Ready
                                }
                                Text {
                                    anchors.centerIn: logo
                                    visible: logo.status !== Image.Ready
                                    text: "🎬"
                                    font.pixelSize: 36
                                    color: "grey"
                                }
                                Text {
                                    id: name
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    anchors.margins: 6
                                    text: cardItem.modelData.title
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font.pixelSize: 13
                                    horizontalAlignment: Text.AlignHCenter
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }

        Row {
            id: footer
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 40
            Repeater {
                model: [{ icon: "⎋", key: "quick.back_hint" }, { icon: "✥", key: "quick.navigate_hint" },
                        { icon: "⏎", key: "quick.select_hint" }]
                Row {
                    required property var modelData
                    spacing: 8
                    Text { textFormat: Text.PlainText; text: parent.modelData.icon; color: Qt.rgba(1, 1, 1, 0.5); font.pixelSize: 16 }
                    Text {
                        text: Localization.tr(parent.modelData.key, Localization.language)
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.5)
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}
