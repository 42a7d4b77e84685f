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
}
