import QtQuick

// Gives a tab's short list of filter entries (genres, years) its entries, in place. A changed list
// (a count, a new entry) is a whole new model, which a ListView lays out afresh from the top: the
// keeper reads the list's place first, finds the focused entry again by its key and keeps it where
// it is seen, the list scrolling by the entries that came in above it. The view gets its model from
// show() only, never by a binding.
QtObject {
    id: keeper

    property ListView view
    // Every entry's height, the list having no spacing.
    property real entryHeight: 48
    // An entry's key: the same entry of the next list has the same key.
    property var keyOf: (entry) => entry
    // The list's own scroll animation (on contentY), if any: a running scroll counts at its end.
    property PropertyAnimation scroll: null

    // The keys as last shown (a copy: it must still hold the old list when a new one comes).
    property var _shownKeys: []

    // Shows `entries`; `focusedIndex` is the focused entry among the ones shown so far. Returns
    // the focused entry's index in the new list, or the nearest index when it is gone; the view's
    // currentIndex follows.
    function show(entries, focusedIndex) {
        const key = _shownKeys[focusedIndex]
        const found = key !== undefined ? entries.findIndex(entry => keyOf(entry) === key) : -1
        const index = found >= 0 ? found : Math.max(0, Math.min(focusedIndex, entries.length - 1))
        const y = (scroll && scroll.running ? scroll.to : view.contentY) + (index - focusedIndex) * entryHeight
        if (scroll)
            scroll.stop()
        view.model = entries
        _shownKeys = entries.map(entry => keyOf(entry))
        view.currentIndex = index
        const top = view.originY
        view.contentY = Math.max(top, Math.min(y, top + Math.max(0, view.contentHeight - view.height)))
        return index
    }
}
