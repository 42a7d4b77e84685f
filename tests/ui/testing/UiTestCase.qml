import QtQuick
import QtTest

// A TestCase with the look-ups every screen test needs.
TestCase {
    // The item called `name` below `from`. A list, a loader or a stack brings its items a frame
    // or more after the change that asks for them (later still on a busy machine), so this waits
    // for it and fails the test if it never comes. An absence is checked at once with findChild.
    function find(name, from) {
        tryVerify(() => findChild(from, name) !== null, 5000, name)
        return findChild(from, name)
    }

    // The item the keys go to now, or null.
    function focused() { return Window.window ? Window.window.activeFocusItem : null }

    // An item's rectangle in the coordinates of `to`.
    function rectIn(item, to) {
        const at = item.mapToItem(to, 0, 0)
        return Qt.rect(at.x, at.y, item.width, item.height)
    }
    // Whether two items share any area (touching edges do not count).
    function overlaps(a, b) {
        const r = rectIn(a, null), s = rectIn(b, null)
        return r.x < s.x + s.width - 0.5 && s.x < r.x + r.width - 0.5
            && r.y < s.y + s.height - 0.5 && s.y < r.y + r.height - 0.5
    }
    // Whether the item lies wholly inside the other.
    function inside(item, outer) {
        const a = rectIn(item, null), b = rectIn(outer, null)
        return a.x >= b.x - 0.5 && a.x + a.width <= b.x + b.width + 0.5
            && a.y >= b.y - 0.5 && a.y + a.height <= b.y + b.height + 0.5
    }

    // The frames drawn on and inside an item: every visible rectangle with a border of two pixels
    // or more (a ring, a glow drawn as a thick soft border). A focused control shows one: its ring.
    function framesShown(item) {
        const found = []
        const walk = (at) => {
            if (!at.visible || at.opacity <= 0)
                return
            if (at.border !== undefined && at.border.width >= 2)
                found.push(at)
            for (let i = 0; i < at.children.length; ++i)
                walk(at.children[i])
        }
        walk(item)
        return found
    }
    // Fails unless the item shows one frame, the focus ring of `theme` (the AppTheme singleton,
    // passed in since not every test loads the theme) with its dark hairline inside: a look of
    // the control's own in the ring's colour and width does not pass.
    function verifyThemesRing(item, theme, what) {
        const frames = framesShown(item)
        compare(frames.length, 1, what + ": one frame, not " + frames.length)
        compare(frames[0].border.width, theme.focusRingWidth, what)
        verify(Qt.colorEqual(frames[0].border.color, theme.focusRing), what + ": " + frames[0].border.color)
        const edge = frames[0].children[0]
        verify(edge !== undefined && edge.border !== undefined && Qt.colorEqual(edge.border.color, theme.focusRingEdge),
               what + ": no hairline inside the ring")
    }
}
