import QtQuick
import Zuvelo.Screens.TV
import "view_reveal.js" as ViewReveal

// What the keys do alike in the tabs where a list (countries, filters, genres) stands beside a
// grid that keeps one focused index: a held arrow runs through the list or the grid, and a key
// after the wheel or a drag took the focused card out of sight brings it back first, as does
// coming back to the grid from a page over the shell.
QtObject {
    id: keys

    // The grid, how many cards it holds in how many columns, and the owner's focused card.
    property GridView grid
    property int count: 0
    property int columns: 1
    property int focusedIndex: 0
    // How far the focused card's look reaches past its card: the room kept free around it.
    property real ringReach: 0
    // The owner's state: whether it has the keys, whether it shows its lists (not a loading
    // view), and the zone that has the keys, by the names the owner gives its zones.
    property bool active: false
    property bool browsing: false
    property string zone
    property string listZone
    property string fieldZone
    property string gridZone: "content"
    // The owner's moves: one step along the list (Up or Down), the keys onto a card of the grid.
    property var stepList: function(direction) {}
    property var focusCard: function(index) {}
    // The focused card as the grid holds it: the owner's index may still count a card removed.
    readonly property int ringedIndex: Math.min(focusedIndex, count - 1)

    // A held arrow, one repeat of it, runs through the list or the grid at the key's repeat rate
    // and stops at their edges: leaving them (for the search field, the list or the sidebar) takes
    // a press of its own, as do Select and Back. In the search field repeats go on to its cursor.
    // Answers whether the repeat was used.
    function held(key) {
        const direction = TVFocus.toDirection(key)
        if (!browsing || direction === TVFocus.None || zone === fieldZone)
            return false
        if (zone === listZone) {
            if (direction === TVFocus.Up || direction === TVFocus.Down)
                stepList(direction)
            return true
        }
        if (count > 0) {
            const next = TVFocus.moveInGrid(focusedIndex, count, columns, direction, true)
            if (next >= 0)
                focusCard(next)
        }
        return true
    }

    // A press in the grid. The wheel or a drag may have taken the focused card out of sight: the
    // first Select or arrow brings it back rather than act on a card the user cannot see.
    // Answers whether it did.
    function bringBack(key) {
        if (!TVFocus.isSelect(key) && TVFocus.toDirection(key) === TVFocus.None)
            return false
        if (count === 0 || ViewReveal.shows(grid, ringedIndex, 16))
            return false
        focusCard(ringedIndex)
        return true
    }

    // The grid's cards grow and shrink with its width (the sidebar's labels fold away beside
    // it, the window is resized): the ringed card in view stays in view, so the next arrow moves
    // on from it. A card the wheel took out of sight stays out of sight.
    property Connections _resize: Connections {
        target: keys.grid
        function onCellHeightChanged() {
            if (!keys._inGrid())
                return
            // Seen by the layout before the change; the cards take their new size after this
            // signal, so the grid is laid out anew once they have.
            if (ViewReveal.shows(keys.grid, keys.ringedIndex, 16))
                Qt.callLater(keys._keepInView)
        }
    }
    function _inGrid() {
        return active && zone === gridZone && count > 0 && grid.visible
    }
    function _keepInView() {
        if (!_inGrid())
            return
        grid.forceLayout()
        ViewReveal.reveal(grid, ringedIndex, ringReach, ringReach - 16)
    }

    // Back from a page over the shell (the player, a detail page): the wheel or a drag may have
    // taken the focused card out of view meanwhile, and its ring with it.
    property Connections _back: Connections {
        target: keys.grid
        function onVisibleChanged() {
            if (keys.grid.visible && keys.zone === keys.gridZone)
                Qt.callLater(keys._keepInView)
        }
    }
}
