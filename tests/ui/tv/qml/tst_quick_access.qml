import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The quick-access overlay above a page stack like the window's: its keys, its categories and
// cards, and the player it opens.
Item {
    id: root
    width: 1280
    height: 720

    FakeTVCatalogue { id: catalogue }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
    }
    // The window's Back, as the app has it.
    Shortcut {
        sequence: "Esc"
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }
    Connections {
        target: TVServices
        function onNavigationRequested(location) { if (location === "/player") stack.push(pageComponent, { objectName: "player" }) }
    }
    Component {
        id: pageComponent
        FocusScope {
            Rectangle { id: inner; objectName: "pageFocus"; anchors.fill: parent; color: "#222222"; focus: true }
        }
    }
    Component { id: overlayComponent; QuickAccessOverlay { animationDuration: 60 } }

    TestCase {
        name: "QuickAccess"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            navigation.clear()
            stack.clear()
            stack.push(pageComponent, { objectName: "shell" })
            stack.forceActiveFocus()
        }

        function cleanup() {
            Localization.language = "en"
        }

        function add(name, group, extra) {
            catalogue.addItem(Object.assign({ name: name, group: group }, extra || {}))
        }

        function openOverlay() {
            const overlay = createTemporaryObject(overlayComponent, root)
            verify(overlay)
            overlay.open()
            tryVerify(() => overlay.opened)
            tryVerify(() => overlay.category(0).activeFocus)
            return overlay
        }

        function cardTitles(overlay) {
            return overlay.model.cards.map(card => card.title)
        }

        // The favourites are the user's, saved through the user library as a favourite button
        // saves them.
        function test_categoriesFilterTheCatalogue() {
            add("Film A", "Films")
            add("Show B", "TV Shows")
            add("Saga C", "Movie Series")
            add("Plain D", "")
            add("Fav E", "News")
            catalogue.toggleFavorite("x4")
            tryCompare(catalogue, "favoriteToggles", 1)
            const overlay = openOverlay()
            compare(cardTitles(overlay), ["Film A", "Saga C"])
            const expected = [["Show B", "Saga C"], ["Film A", "Show B", "Plain D", "Fav E"], ["Fav E"]]
            for (let i = 1; i <= 3; ++i) {
                keyClick(Qt.Key_Down)
                verify(overlay.category(i).activeFocus)
                compare(overlay.model.category, i - 1)  // moving focus selects nothing
                keyClick(Qt.Key_Return)
                compare(overlay.model.category, i)
                compare(cardTitles(overlay), expected[i - 1])
            }
            // The pointer chooses a category as well.
            mouseClick(overlay.category(0))
            compare(overlay.model.category, 0)
        }

        function test_twentyCardsAtMostAndEachTakesFocus() {
            for (let i = 0; i < 35; ++i)
                add("Movie " + i, "Movies")
            const overlay = openOverlay()
            compare(overlay.model.cards.length, 20)
            compare(cardTitles(overlay)[19], "Movie 19")
            keyClick(Qt.Key_Right)
            verify(overlay.card(0).activeFocus)
            keyClick(Qt.Key_Right); keyClick(Qt.Key_Right); keyClick(Qt.Key_Right)
            verify(overlay.card(3).activeFocus)
            for (let row = 1; row < 5; ++row) {
                keyClick(Qt.Key_Down)
                verify(overlay.card(row * 4 + 3).activeFocus)
            }
        }

        // Opened while the catalogue is empty: every category says so, and the grid fills when the
        // catalogue arrives.
        function test_emptyCategoriesFillWhenTheCatalogueArrives() {
            const overlay = openOverlay()
            const text = findChild(overlay.contentItem, "quickEmptyText")
            verify(text.visible)
            compare(text.text, "No Movies Available")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(text.text, "No Series Available")
            add("Series 1", "Series")
            compare(overlay.model.cards.length, 1)
            verify(overlay.visible)
            verify(!text.visible)
            Localization.language = "fr"
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(text.text, "Aucun contenu « Favoris » disponible")
        }

        function test_backKeysCloseAfterTheAnimation_data() {
            return [
                { tag: "escape on a category", key: Qt.Key_Escape, onCard: false },
                { tag: "escape on a card", key: Qt.Key_Escape, onCard: true },
                { tag: "back on a card", key: Qt.Key_Back, onCard: true },
            ]
        }
        function test_backKeysCloseAfterTheAnimation(data) {
            add("Movie", "Movies")
            const overlay = openOverlay()
            if (data.onCard) {
                keyClick(Qt.Key_Right)
                verify(overlay.card(0).activeFocus)
            }
            keyClick(data.key)
            verify(overlay.visible)  // still fading out
            tryVerify(() => !overlay.visible)
            compare(stack.depth, 1)
            tryVerify(() => findChild(stack.currentItem, "pageFocus").activeFocus)
        }

        // A card opens the player above the page at once; the overlay then closes by itself and
        // leaves the player, and a player already open beneath, where they are.
        function test_cardOpensThePlayerAndLeavesItOpen_data() {
            return [{ tag: "from the shell", depth: 1 }, { tag: "over a player", depth: 2 }]
        }
        function test_cardOpensThePlayerAndLeavesItOpen(data) {
            add("Movie", "Movies", { id: "m1" })
            add("Other", "Movies", { id: "m2" })
            if (data.depth === 2)
                stack.push(pageComponent, { objectName: "player" })
            const overlay = openOverlay()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(catalogue.idOf(navigation.signalArguments[0][1]), "m2")
            compare(stack.depth, data.depth + 1)
            keyClick(Qt.Key_Escape)  // during the closing animation
            tryVerify(() => !overlay.visible)
            compare(stack.depth, data.depth + 1)
            tryVerify(() => findChild(stack.currentItem, "pageFocus").activeFocus)
        }

        function test_pointerOpensACard() {
            add("Movie", "Movies", { id: "m1" })
            const overlay = openOverlay()
            mouseClick(overlay.card(0))
            compare(catalogue.idOf(navigation.signalArguments[0][1]), "m1")
            tryVerify(() => !overlay.visible)
        }
    }
}
