import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import "details_navigation.js" as Nav

// The frame of a detail page: a scrolling page with a header image that shrinks to a bar, a
// back button over it, and a message line. Escape or Back leaves; Up and Down that no control
// uses scroll the page; a control that takes the keys is scrolled into view.
FocusScope {
    id: page
    property alias headerContent: headerArea.data
    default property alias content: body.data
    property real headerHeight: 300
    property string pageTitle
    readonly property alias flickable: flick
    readonly property alias backButton: backButton
    readonly property alias snackBar: snack
    // The control that takes the keys when the page opens or Up leaves the back button.
    property Item firstControl: null

    function t(key) { return Localization.tr(key, Localization.language) }
    function goBack() { Nav.goBack(page) }

    // Scrolls so the item (inside the page) is whole in view, with some room around it.
    function reveal(item) {
        if (!item)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y - 24
        const bottom = top + item.height + 48
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height)
    }
    function inBody(item) {
        for (let p = item; p; p = p.parent) {
            if (p === flick.contentItem)
                return true
        }
        return false
    }
    function scrollBy(dy) {
        flick.contentY = Math.max(0, Math.min(Math.max(0, flick.contentHeight - flick.height), flick.contentY + dy))
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    Flickable {
        id: flick
        objectName: "detailFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height + 1, headerArea.height + body.implicitHeight + 80)
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar { }

        Item {
            id: headerArea
            width: flick.width
            // Pulled past the top, the header grows with the pull.
            height: page.headerHeight + Math.max(0, -flick.contentY)
            y: Math.min(0, flick.contentY)
            clip: true
        }
        Column {
            id: body
            objectName: "detailBody"
            y: page.headerHeight + 16
            x: 16
            width: flick.width - 32
            spacing: 20
        }
    }

    // The collapsed bar, over the page once the header has scrolled away.
    Rectangle {
        objectName: "collapsedBar"
        width: parent.width
        height: 56
        color: AppTheme.pageBackground
        opacity: Math.min(1, Math.max(0, (flick.contentY - page.headerHeight + 112) / 56))
        visible: opacity > 0
        Text {
            objectName: "collapsedTitle"
            anchors.left: parent.left
            anchors.leftMargin: 72
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            // Beside the back button, at the right in Arabic whatever the title's script.
            horizontalAlignment: Text.AlignLeft
            text: page.pageTitle
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 18
            font.bold: true
            elide: Text.ElideRight
        }
    }

    AppButton {
        id: backButton
        objectName: "backButton"
        variant: "glass"
        round: true
        // At the leading edge, pointing back: both mirror in Arabic.
        x: page.LayoutMirroring.enabled ? page.width - width - 12 : 12
        y: 6
        width: 44; height: 44
        glyph: page.LayoutMirroring.enabled ? "\u2192" : "\u2190"
        Accessible.name: page.t("details.back")
        onClicked: page.goBack()
        KeyNavigation.down: page.firstControl
    }

    AppSnackBar { id: snack; objectName: "detailSnackBar"; duration: 2000 }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            page.goBack()
            event.accepted = true
        } else if (event.key === Qt.Key_Down || event.key === Qt.Key_PageDown) {
            page.scrollBy(event.key === Qt.Key_Down ? 120 : flick.height * 0.8)
            event.accepted = true
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_PageUp) {
            if (flick.contentY <= 0 && event.key === Qt.Key_Up) {
                if (backButton.activeFocus && page.firstControl)
                    page.firstControl.forceActiveFocus()
                else
                    backButton.forceActiveFocus()
            } else {
                page.scrollBy(event.key === Qt.Key_Up ? -120 : -flick.height * 0.8)
            }
            event.accepted = true
        }
    }
    // The control that last had the keys, which get them back when the page shows again.
    property Item lastFocused: null
    // Whatever takes the keys is brought into view.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.window ? page.Window.window.activeFocusItem : null
            if (item && (page.inBody(item) || item === backButton))
                page.lastFocused = item
            if (item && page.inBody(item) && item.height < flick.height)
                Qt.callLater(page.reveal, item)
        }
    }
    // Back from the player or another page: the keys return where they were.
    StackView.onActivated: {
        const target = lastFocused && lastFocused.visible && lastFocused.enabled ? lastFocused : firstControl
        if (target)
            target.forceActiveFocus()
        console.info("📄 Screen ready:", objectName)
    }
    Component.onCompleted: if (firstControl) firstControl.forceActiveFocus()
}
