import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// The frame of an information page: a bar with a back button and the title above a scrolling
// column. Keys: Tab moves between the back button and the page's own controls; Up/Down,
// Page Up/Down, Home and End scroll; Escape (or the back button) leaves.
FocusScope {
    id: page

    property string title
    default property alias content: column.data
    readonly property alias backButton: bar.backButton
    readonly property alias flickable: flick
    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    // Where the keys go when the page opens; a page of text only gives them to its text, which
    // then shows the ring.
    property Item initialFocus: null
    property bool textOnly: false

    signal closed()
    function close() {
        if (StackView.view && StackView.view.depth > 1 && StackView.view.currentItem === page)
            StackView.view.pop()
        else
            closed()
    }

    function scrollBy(delta) {
        flick.contentY = Math.max(0, Math.min(Math.max(0, flick.contentHeight - flick.height), flick.contentY + delta))
    }
    // Keeps a focused control of the column in view, with room for its ring.
    function reveal(item) {
        const top = item.mapToItem(column, 0, 0).y + column.y
        if (top - 12 < flick.contentY)
            flick.contentY = Math.max(0, top - 12)
        else if (top + item.height + 12 > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, top + item.height + 12 - flick.height)
    }

    function focusInitial() {
        const target = initialFocus ? initialFocus : textOnly ? flick : backButton
        target.forceActiveFocus(Qt.TabFocusReason)
    }
    StackView.onActivated: {
        focusInitial()
        console.info("📄 Screen ready:", objectName)
    }
    Component.onCompleted: if (!StackView.view) focusInitial()

    Keys.onEscapePressed: close()
    Keys.onBackPressed: close()
    Keys.onPressed: (event) => {
        const step = 60
        switch (event.key) {
        case Qt.Key_Up: scrollBy(-step); break
        case Qt.Key_Down: scrollBy(step); break
        case Qt.Key_PageUp: scrollBy(-flick.height * 0.9); break
        case Qt.Key_PageDown: scrollBy(flick.height * 0.9); break
        case Qt.Key_Home: flick.contentY = 0; break
        case Qt.Key_End: scrollBy(flick.contentHeight); break
        default: return
        }
        event.accepted = true
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: bar
        z: 1
        title: page.title
        backTip: page.t("common.go_back")
        onBack: page.close()
    }

    Flickable {
        id: flick
        objectName: "infoFlickable"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.height + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: page.textOnly
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Column {
            id: column
            x: Math.max(16, (flick.width - width) / 2)
            y: 16
            width: Math.min(flick.width - 32, 820)
            spacing: 16
        }
    }
    // The ring of the text when it holds the keys (the arrows scroll it).
    FocusRing {
        objectName: "textFocusRing"
        anchors.fill: flick
        anchors.margins: 4
        radius: 10
        shown: flick.activeFocus
    }
}
