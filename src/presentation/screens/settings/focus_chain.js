.pragma library

// The controls under `root` that Up and Down move through: visible, enabled and reachable with
// Tab, in the order of the item tree (top to bottom in these screens' columns).
function focusables(root) {
    const found = []
    const walk = (item) => {
        if (!item || !item.visible)
            return
        if (item.activeFocusOnTab && item.enabled)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            walk(item.children[i])
    }
    walk(root)
    return found
}

// Moves focus one control up (step -1) or down (step 1), stopping at the ends. Answers whether
// focus moved.
function move(root, step) {
    const items = focusables(root)
    const current = items.findIndex(item => item.activeFocus)
    const next = current < 0 ? 0 : Math.max(0, Math.min(items.length - 1, current + step))
    if (items.length === 0 || next === current)
        return false
    items[next].forceActiveFocus(Qt.TabFocusReason)
    return true
}

function focusFirst(root) {
    const items = focusables(root)
    if (items.length > 0)
        items[0].forceActiveFocus(Qt.TabFocusReason)
}
