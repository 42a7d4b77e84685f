.pragma library

// Opens the detail pages, which have no path, on the page stack that shows the given item.

function pageStack(item) {
    for (let p = item; p; p = p.parent) {
        if (p.objectName === "pageStack" || (p.push !== undefined && p.pop !== undefined && p.depth !== undefined))
            return p
    }
    return null
}

function push(item, file, properties) {
    const stack = pageStack(item)
    if (!stack) {
        console.warn("No page stack to open", file)
        return false
    }
    stack.push(Qt.resolvedUrl(file), properties)
    return true
}

function openMovie(item, channel) { return push(item, "MovieDetailScreen.qml", { movie: channel }) }
function openLiveChannel(item, channel) { return push(item, "LiveTVChannelDetailScreen.qml", { channel: channel }) }

function goBack(item) {
    const stack = pageStack(item)
    if (stack && stack.depth > 1)
        stack.pop()
}
