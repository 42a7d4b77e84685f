import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Welcome
import Zuvelo.Theme

// The welcome's choices wear the theme's one ring while they hold the keys, whatever their face
// (a chosen chip, a card, the accent tile), and no frame once the keys have left.
Item {
    id: root
    width: 800; height: 400

    Component { id: chip; SelectChip { text: "English" } }
    Component { id: tile; WelcomeTile { title: "Get Started"; line: "Pair this TV" } }
    Item { id: elsewhere; focus: true }

    UiTestCase {
        name: "WelcomeFocusRings"
        when: windowShown

        function test_focusedChoiceWearsTheThemesRing_data() {
            return [
                { tag: "chip", component: chip, properties: {} },
                { tag: "chosen chip", component: chip, properties: { selected: true } },
                { tag: "card", component: chip, properties: { card: true, glyph: "⚽" } },
                { tag: "chosen card", component: chip, properties: { card: true, glyph: "⚽", selected: true } },
                { tag: "tile", component: tile, properties: {} },
                { tag: "accent tile", component: tile, properties: { accent: true } },
            ]
        }
        function test_focusedChoiceWearsTheThemesRing(data) {
            const control = createTemporaryObject(data.component, root, data.properties)
            control.forceActiveFocus(Qt.TabFocusReason)
            verifyThemesRing(control, AppTheme, data.tag)
            elsewhere.forceActiveFocus()
            compare(framesShown(control).length, 0, data.tag + ": a frame without the keys")
        }
    }
}
