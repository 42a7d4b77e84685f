import QtQuick
import QtTest
import Zuvelo.Screens.Welcome
import Zuvelo.Testing.Welcome

// The guest home by keys: "Play" first on the desktop, the table of moves between "Sign In",
// the hero buttons and the two rows, select opening the player with the item, and the layouts
// without films or without channels.
Item {
    id: root
    width: 1280; height: 720

    Component { id: screen; WelcomingGuestScreen { anchors.fill: parent } }

    TestCase {
        name: "GuestHome"
        when: windowShown
        property var page
        function find(name) { return findChild(page, name) }
        function open(channels, movies) {
            WelcomeHooks.reset()
            WelcomeHooks.setGuestRows(channels, movies)
            page = createTemporaryObject(screen, root)
            tryVerify(() => find("guestPage").visible)
        }
        function focused(name) { return find(name) && find(name).activeFocus }

        function test_keysAcrossThePage() {
            open(3, 7)
            tryVerify(() => focused("heroPlay"))
            compare(find("heroList").count, 5)         // at most five films in the carousel
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastMode, "push")
            compare(WelcomeHooks.lastLocation, "/player")
            compare(WelcomeHooks.extraChannelId(), "m0")
            keyClick(Qt.Key_Right)
            verify(focused("heroInfo"))
            keyClick(Qt.Key_Up)
            verify(focused("signIn"))
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastLocation, "/login")
            keyClick(Qt.Key_Down)
            verify(focused("heroPlay"))
            keyClick(Qt.Key_Down)
            verify(focused("channel_0"))
            keyClick(Qt.Key_Right)
            tryVerify(() => focused("channel_1"))
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.extraChannelId(), "c1")
            keyClick(Qt.Key_Down)
            verify(focused("movie_0"))
            tryVerify(() => find("guestPage").contentY > 0)   // the film row scrolls into view
            keyClick(Qt.Key_Right); keyClick(Qt.Key_Right)
            tryVerify(() => focused("movie_2"))
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.extraChannelId(), "m2")
            keyClick(Qt.Key_Down)                      // nothing below: stays
            verify(focused("movie_2"))
            keyClick(Qt.Key_Up)
            verify(focused("channel_0"))
            keyClick(Qt.Key_Up)
            verify(focused("heroPlay"))
            tryCompare(find("guestPage"), "contentY", 0)
        }

        function test_headerOpacityFollowsTheScroll() {
            open(3, 7)
            const header = find("guestHeader")
            compare(header.topOpacity, 0.5)
            find("guestPage").contentY = 79
            verify(header.topOpacity >= 0.99 && header.topOpacity <= 1)
            find("guestPage").contentY = 400
            compare(header.topOpacity, 1)
        }

        function test_withoutFilms() {
            open(2, 0)
            verify(!find("heroList").visible)
            verify(!find("movieRow").visible)
            tryVerify(() => focused("channel_0"))     // no "Play": the first card
            keyClick(Qt.Key_Down)                      // handled, no move
            verify(focused("channel_0"))
            keyClick(Qt.Key_Up)
            verify(focused("signIn"))
        }

        function test_withoutChannels() {
            open(0, 2)
            verify(!find("channelRow").visible)
            tryVerify(() => focused("heroPlay"))
            keyClick(Qt.Key_Down)                      // no channel row: on to the films below
            verify(focused("movie_0"))
            mouseClick(find("movie_1"))
            compare(WelcomeHooks.extraChannelId(), "m1")
            verify(focused("movie_1"))
            keyClick(Qt.Key_Up)                        // no channels: back to the hero
            verify(focused("heroPlay"))
        }
    }
}
