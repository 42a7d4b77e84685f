.pragma library

// The detail pages of one item have no path: they are pushed by their address on the window's
// page stack, above the shell.
function open(from, page, properties) {
    for (let p = from; p; p = p.parent) {
        if (p.objectName === "pageStack") {
            p.push("qrc:/qt/qml/Zuvelo/Screens/Details/" + page + ".qml", properties)
            return true
        }
    }
    console.warn("No page stack to open", page)
    return false
}
