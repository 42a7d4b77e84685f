import QtQuick
import QtTest
import Zuvelo.Screens.Welcome
import Zuvelo.Testing.Welcome
import Zuvelo.L10n
import Zuvelo.Theme

// The guest home by keys: "Play" first on the desktop, the table of moves between "Sign In",
// the hero buttons and the two rows, select opening the player with the item, and the layouts
// without films or without channels.
Item {
    id: root
    width: 1280; height: 720
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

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
        function cleanup() {
            root.width = 1280
            Localization.language = "en"
        }

        // The hero's badges, texts and buttons and the rows' headings start at the leading edge,
        // 40 pixels in: the left in English, the right in Arabic (a Latin film name too), and
        // the arrows follow the buttons and cards as they are drawn.
        function test_heroAndHeadingsStartAtTheLeadingEdge_data() {
            return [{ tag: "en 1280", language: "en", width: 1280 }, { tag: "ar 1280", language: "ar", width: 1280 },
                    { tag: "ar 960", language: "ar", width: 960 }]
        }
        function test_heroAndHeadingsStartAtTheLeadingEdge(data) {
            Localization.language = data.language
            root.width = data.width
            open(3, 7)
            const rtl = data.language === "ar"
            compare(root.LayoutMirroring.enabled, rtl)
            tryVerify(() => focused("heroPlay"))
            const leading = (item) => {
                const x = item.mapToItem(root, 0, 0).x
                return rtl ? root.width - x - item.width : x
            }
            for (const name of ["heroBadges", "heroButtons", "channelHeading", "movieHeading"]) {
                const item = find(name)
                const padding = item.leftPadding === undefined ? 0 : rtl ? item.rightPadding : item.leftPadding
                fuzzyCompare(leading(item) + padding, 40, 0.5, name)
            }
            // A wrapped text's lines start at its leading side.
            for (const name of ["heroTitle", "heroOverview"]) {
                const label = find(name)
                fuzzyCompare(leading(label), 40, 0.5, name)
                compare(label.effectiveHorizontalAlignment, rtl ? Text.AlignRight : Text.AlignLeft, name)
            }
            // "Sign In"'s arrow points the reading way: drawn turned round right to left.
            const arrow = findChild(find("signIn"), "buttonGlyph")
            const tail = arrow.mapToItem(root, 0, 0).x, tip = arrow.mapToItem(root, arrow.width, 0).x
            verify(rtl ? tip < tail : tip > tail, "the arrow points the reading way")
            // "Play" leads, "More Info" follows it in the reading direction.
            const play = find("heroPlay"), info = find("heroInfo")
            verify(rtl ? leading(info) > leading(play) + play.width - 1 : info.x > play.x)
            keyClick(rtl ? Qt.Key_Left : Qt.Key_Right)
            verify(focused("heroInfo"))
            keyClick(rtl ? Qt.Key_Right : Qt.Key_Left)
            verify(focused("heroPlay"))
            keyClick(Qt.Key_Down)
            verify(focused("channel_0"))
            const card = find("channel_0")
            fuzzyCompare(leading(card), 40, 0.5, "the first card at the leading edge")
            // On the card, the badge and the name start at its leading edge too.
            const inCard = (item) => {
                const x = item.mapToItem(card, 0, 0).x
                return rtl ? card.width - x - item.width : x
            }
            verify(inCard(findChild(card, "liveBadge")) < 12, "the badge at the card's leading edge")
            compare(findChild(card, "cardName").effectiveHorizontalAlignment, rtl ? Text.AlignRight : Text.AlignLeft)
            keyClick(rtl ? Qt.Key_Left : Qt.Key_Right)
            tryVerify(() => focused("channel_1"))
            verify(leading(find("channel_1")) > leading(find("channel_0")))
        }

        // In a phone-wide window the header's name and "Sign In" never overlap, and "Sign In"
        // stays whole inside the window; a wide one keeps the name.
        function test_headerFitsTheWindow_data() {
            return [{ tag: "fr 360", language: "fr", width: 360 }, { tag: "de 360", language: "de", width: 360 },
                    { tag: "ru 360", language: "ru", width: 360 }, { tag: "ar 360", language: "ar", width: 360 },
                    { tag: "fr 1280", language: "fr", width: 1280, named: true }]
        }
        function test_headerFitsTheWindow(data) {
            Localization.language = data.language
            root.width = data.width
            open(3, 7)
            const header = find("guestHeader")
            const signIn = find("signIn")
            const name = find("guestWordmark")
            const left = (item) => item.mapToItem(header, 0, 0).x
            verify(left(signIn) >= 0 && left(signIn) + signIn.width <= header.width, "Sign In inside the window")
            if (data.named)
                verify(name.visible)
            if (name.visible)
                verify(left(name) + name.width <= left(signIn) || left(signIn) + signIn.width <= left(name),
                       "the name clear of Sign In")
            root.width = 1280
            Localization.language = "en"
        }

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

        // In a narrow window the row scrolls so that the focused card, grown and ringed, stays
        // clear of the window's edges, going right to the last card and back to the first.
        function test_focusedCardStaysClearOfTheEdges_data() {
            return [{ tag: "channels", row: "channel", count: 6 }, { tag: "films", row: "movie", count: 8 }]
        }
        function test_focusedCardStaysClearOfTheEdges(data) {
            root.width = 960
            open(6, 8)
            const clear = (name) => {
                const card = find(name)
                const left = card.mapToItem(root, 0, 0).x
                return left >= 16 && left + card.width <= root.width - 16
            }
            tryVerify(() => focused("heroPlay"))
            keyClick(Qt.Key_Down)
            if (data.row === "movie")
                keyClick(Qt.Key_Down)
            tryVerify(() => focused(data.row + "_0"))
            for (let i = 1; i < data.count; ++i) {
                keyClick(Qt.Key_Right)
                tryVerify(() => focused(data.row + "_" + i))
                tryVerify(() => clear(data.row + "_" + i), 2000, "card " + i + " clear of the edges")
            }
            for (let i = data.count - 2; i >= 0; --i) {
                keyClick(Qt.Key_Left)
                tryVerify(() => focused(data.row + "_" + i))
                tryVerify(() => clear(data.row + "_" + i), 2000, "card " + i + " clear of the edges")
            }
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
            // No blank where the carousel would be: the channels start below the header.
            const heading = () => find("channelHeading").mapToItem(page, 0, 0).y
            const header = find("guestHeader")
            tryVerify(() => heading() >= header.height && heading() < header.height + 40, 1000,
                      "the channels start at " + heading())
            tryVerify(() => focused("channel_0"))     // no "Play": the first card
            // One ring on the focused card, the theme's: no glow of another colour around it.
            const card = find("channel_0")
            const frames = [card].concat(card.children).filter(i => i.visible && i.border !== undefined && i.border.width >= 2)
            compare(frames.length, 0, "a frame beside the tile")
            const ring = findChild(card, "focusRing")
            verify(ring.visible)
            verify(Qt.colorEqual(ring.border.color, AppTheme.focusRing))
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
