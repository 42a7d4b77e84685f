import QtQuick
import QtQuick.Controls

// Escape is "back" on the desktop, as the remote's back key is on a TV. A page whose way back is
// not simply the page below (the reset confirmation leads to the sign-in page) offers `goBack()`
// and the key takes that road, as the page's back arrow does; any other page returns to the one
// below it.
Shortcut {
    required property StackView stack
    sequence: "Esc"
    enabled: stack.depth > 1
    onActivated: {
        const page = stack.currentItem
        if (page && typeof page.goBack === "function")
            page.goBack()
        else
            stack.pop()
    }
}
