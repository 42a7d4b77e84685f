.pragma library

// Scrolls an item view (ListView or GridView) so the item at `index` shows whole, with `above`
// pixels free above its cell and `below` pixels free below it where the content allows: a focused
// card grows past its cell (scale, ring, glow), and positionViewAtIndex alone would put the cell
// flush with the view's edge, where the clip cuts that look off.
function reveal(view, index, above, below) {
    view.positionViewAtIndex(index, 4 /* ItemView.Contain */)
    const item = view.itemAtIndex(index)
    if (!item)
        return
    const first = view.originY - view.topMargin
    const last = Math.max(first, view.originY + view.contentHeight + view.bottomMargin - view.height)
    let y = view.contentY
    // The first row shows with all that heads it (the header, the top margin), as when the view
    // opened, where that leaves the item whole in view.
    const head = view.itemAtIndex(0)
    if (head && item.y === head.y && item.y + item.height + below - first <= view.height)
        y = first
    else if (item.y - above < y)
        y = item.y - above
    else if (item.y + item.height + below > y + view.height)
        y = item.y + item.height + below - view.height
    // Whole pixels, as the view lays its rows out: a later relayout then leaves the place as it is.
    view.contentY = Math.max(first, Math.min(Math.round(y), last))
}

// Whether the user sees the item at `index`: at least half of it (less the `spacing` its cell
// keeps below it), or of the view where the item is taller. The wheel or a drag can take it out of
// sight while the keys stay on it.
function shows(view, index, spacing) {
    const item = view.itemAtIndex(index)
    if (!item)
        return false
    const height = item.height - spacing
    const top = Math.max(item.y, view.contentY)
    const bottom = Math.min(item.y + height, view.contentY + view.height)
    return bottom - top >= Math.min(height, view.height) / 2
}
