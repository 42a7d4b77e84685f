import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// The modal dialog of the theme, usable with the keys alone: it takes focus when it opens (on
// `defaultButton`), the arrows and Tab move between `buttons`, Return/Enter/Select press the
// focused one, Escape/Back dismiss it (press `escapeButton`, or reject()) unless `dismissible` is
// false, and on closing focus goes back to the item that had it. The veil darkens the page.
// The keys come through the item that has them, from the moment the dialog shows (its opening
// animation included), so they work whether or not a window manager ever activated the window.
Dialog {
    id: dialog

    property var buttons: []
    property int defaultButton: 0
    property Item escapeButton: null
    property bool dismissible: true
    // A form's fields take the arrows, Tab, Return and Space themselves: set false, and the
    // dialog keeps only Escape/Back and giving focus back.
    property bool keysMoveButtons: true
    property Item focusBeforeOpening: null
    // From the moment it shows until it starts to close (animations included).
    property bool answering: false

    readonly property var usableButtons: {
        const list = []
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i] && buttons[i].visible && buttons[i].enabled)
                list.push(buttons[i])
        }
        return list
    }

    function focusedButtonIndex() {
        return usableButtons.findIndex(button => button.activeFocus)
    }

    function focusButton(index) {
        const count = usableButtons.length
        if (count === 0)
            return
        const button = usableButtons[((index % count) + count) % count]
        button.forceActiveFocus(Qt.TabFocusReason)
        console.debug("💬 Dialog " + objectName + ": keys on " + button.objectName)
    }

    function moveFocus(step) {
        const current = focusedButtonIndex()
        focusButton(current < 0 ? Math.max(0, Math.min(defaultButton, usableButtons.length - 1)) : current + step)
    }

    function pressFocused() {
        const current = focusedButtonIndex()
        const button = current >= 0 ? usableButtons[current] : buttons[defaultButton]
        if (button && button.visible && button.enabled)
            button.clicked()
    }

    function dismiss() {
        if (!dismissible)
            return
        if (escapeButton)
            escapeButton.clicked()
        else
            reject()
    }

    modal: true
    focus: true
    // Escape is handled below, so a dialog that must be answered can refuse it.
    closePolicy: Popup.NoAutoClose
    Overlay.modal: Rectangle { color: AppTheme.modalVeil }
    // Dark like the pages, so the style's light defaults do not leave light text on light grey.
    background: Rectangle { color: AppTheme.surface; radius: 16 }
    // The title on the dialog's one surface: the style's title has a band of another shade.
    header: Label {
        objectName: "dialogTitle"
        text: dialog.title
        visible: dialog.title !== ""
        textFormat: Text.PlainText
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
        color: AppTheme.onSurface
    }
    palette.window: AppTheme.surface
    palette.windowText: AppTheme.onSurface
    palette.text: AppTheme.onSurface
    palette.button: AppTheme.inputFill
    palette.buttonText: AppTheme.onSurface
    palette.highlight: AppTheme.primary

    function holds(item) {
        for (let node = item; node; node = node.parent) {
            if (node === dialog.contentItem.parent)
                return true
        }
        return false
    }

    // Whether the item lies in a popup of the window's overlay (another dialog, a menu).
    function inPopup(item) {
        const overlay = parent ? parent.Overlay.overlay : null
        for (let node = item; node && overlay; node = node.parent) {
            if (node.parent === overlay)
                return true
        }
        return false
    }

    // A page behind that takes focus while the dialog is open (its own first focus at the end
    // of a transition) would leave the keys on nothing the user sees: the dialog takes focus
    // back, and gives it on closing to the item the page chose. Another popup keeps the focus
    // it took (a pairing link's question opened over this one): taking it back would start the
    // two taking it from each other on every turn of the event loop; the one on top gives it
    // back as it closes.
    function reclaimFocus() {
        if (!answering || activeFocus)
            return
        const window = parent ? parent.Window.window : null
        const taker = window ? window.activeFocusItem : null
        if (taker && !holds(taker) && inPopup(taker))
            return
        if (taker && !holds(taker))
            focusBeforeOpening = taker
        focusButton(defaultButton)
    }

    // The first button takes the keys as the dialog shows, not only once its opening animation
    // is over, and keeps them if the arrows moved on meanwhile; a dialog that puts them in a
    // field of its own when it has opened keeps that.
    function takeFocus() {
        if (!answering || focusedButtonIndex() >= 0)
            return
        const window = parent ? parent.Window.window : null
        const focused = window ? window.activeFocusItem : null
        if (!focused || focused === contentItem.parent || !holds(focused))
            focusButton(defaultButton)
    }

    onAboutToShow: {
        focusBeforeOpening = parent ? parent.Window.activeFocusItem : null
        answering = true
    }
    onAboutToHide: answering = false
    onVisibleChanged: {
        if (!visible)
            return
        takeFocus()
        // Again once the popup has put focus on itself as it shows.
        Qt.callLater(takeFocus)
    }
    onOpened: takeFocus()
    onActiveFocusChanged: if (answering && !activeFocus) Qt.callLater(reclaimFocus)
    onClosed: {
        console.debug("💬 Dialog " + objectName + " closed")
        const previous = focusBeforeOpening
        focusBeforeOpening = null
        if (previous && previous.visible)
            previous.forceActiveFocus()
    }

    function handleKey(key, modifiers) {
        if (!answering)
            return false
        if (key === Qt.Key_Escape || key === Qt.Key_Back) {
            dismiss()
            return true
        }
        if (!keysMoveButtons)
            return false
        const back = key === Qt.Key_Backtab || (key === Qt.Key_Tab && (modifiers & Qt.ShiftModifier))
        if (key === Qt.Key_Up || back)
            moveFocus(-1)
        else if (key === Qt.Key_Down || key === Qt.Key_Tab)
            moveFocus(1)
        // Left and Right follow the buttons as they are drawn: a mirrored (right-to-left) dialog
        // shows them in the reverse order.
        else if (key === Qt.Key_Left)
            moveFocus(mirrored ? 1 : -1)
        else if (key === Qt.Key_Right)
            moveFocus(mirrored ? -1 : 1)
        else if (key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select || key === Qt.Key_Space)
            pressFocused()
        else
            return false
        return true
    }

    // The popup's own item: every key unused inside the dialog passes it.
    KeyFilter {
        item: dialog.contentItem ? dialog.contentItem.parent : null
        handler: (key, modifiers) => dialog.handleKey(key, modifiers)
    }
}
