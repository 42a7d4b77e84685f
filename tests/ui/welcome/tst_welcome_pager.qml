import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Welcome
import Zuvelo.Testing.Welcome
import Zuvelo.L10n

// The welcome pager by keys and taps: the loading view, "Skip" and the hint on the first two
// pages only, the two choices marking the pager as seen and leading on.
Item {
    id: root
    width: 1280; height: 720

    Component { id: screen; ImmersiveWelcomeScreen { anchors.fill: parent } }
    Component { id: stackComponent; StackView { anchors.fill: parent } }
    Component { id: otherPage; Item {} }
    // Like the explore view: takes the keys when pushed and leaves on Escape by popping itself.
    Component {
        id: escapingPage
        FocusScope {
            focus: true
            Keys.onEscapePressed: StackView.view.pop()
        }
    }

    TestCase {
        name: "WelcomePager"
        when: windowShown
        property var page
        function find(name) { return findChild(page, name) }
        function open() {
            WelcomeHooks.reset()
            WelcomeHooks.setGuestRows(6, 6)
            page = createTemporaryObject(screen, root)
            tryVerify(() => find("skipButton").visible && find("skipButton").activeFocus)
        }

        function test_keysToTheChoices() {
            open()
            const pager = find("welcomePager")
            verify(find("swipeHint").visible)
            keyClick(Qt.Key_Right)
            tryCompare(pager, "currentIndex", 1)
            verify(find("skipButton").visible)
            keyClick(Qt.Key_Return)                    // "Skip"
            tryCompare(pager, "currentIndex", 2)
            verify(!find("skipButton").visible)
            verify(!find("swipeHint").visible)
            tryVerify(() => find("pagerGetStarted").activeFocus)
            keyClick(Qt.Key_Left)                      // back to page 1: "Skip" returns
            tryCompare(pager, "currentIndex", 1)
            tryVerify(() => find("skipButton").visible && find("skipButton").activeFocus)
            keyClick(Qt.Key_Right)
            tryCompare(pager, "currentIndex", 2)
            tryVerify(() => find("pagerGetStarted").activeFocus)
            keyClick(Qt.Key_Right)
            verify(find("pagerExplore").activeFocus)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastLocation, "/explore")
            compare(WelcomeHooks.extraChannelCount(), 10)
            compare(WelcomeHooks.seenMarks, 1)
            keyClick(Qt.Key_Tab)
            verify(find("pagerGetStarted").activeFocus)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastLocation, "/auth/unified-signup")
            compare(WelcomeHooks.seenMarks, 2)
        }

        // On the first two pages "Skip" is the only control: Tab and Shift+Tab leave the keys and
        // the ring on it, in sight (the choices of the last page are out of sight there), and
        // Return still jumps to the choice.
        function test_tabKeepsTheRingOnSkip() {
            open()
            const pager = find("welcomePager")
            const skip = find("skipButton")
            const ringOnSkip = (what) => {
                const item = page.Window.activeFocusItem
                compare(item, skip, what)
                verify(findChild(skip, "focusRing").visible, what)
                const at = skip.mapToItem(page, 0, 0)
                verify(at.x >= 0 && at.x + skip.width <= page.width && at.y >= 0, what + ": in sight")
            }
            for (const index of [0, 1]) {
                if (index === 1)
                    keyClick(Qt.Key_Right)
                tryCompare(pager, "currentIndex", index)
                tryVerify(() => skip.activeFocus)
                keyClick(Qt.Key_Tab)
                ringOnSkip("Tab on page " + index)
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                ringOnSkip("Shift+Tab on page " + index)
                compare(pager.currentIndex, index)
            }
            keyClick(Qt.Key_Return)
            tryCompare(pager, "currentIndex", 2)
            tryVerify(() => find("pagerGetStarted").activeFocus)
        }

        // In a narrow window the German question of the last page wraps inside the page.
        function test_readyQuestionWrapsInANarrowWindow() {
            Localization.language = "de"
            root.width = 420
            open()
            keyClick(Qt.Key_Return)                    // "Skip"
            tryCompare(find("welcomePager"), "currentIndex", 2)
            // Found by its text, whatever its name.
            const question = Localization.tr("welcome.pager.ready", "de")
            const byText = (item) => {
                if (item.text === question)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = byText(item.children[i])
                    if (found)
                        return found
                }
                return null
            }
            const title = byText(page)
            const left = () => title.mapToItem(page, 0, 0).x
            // Once the page has slid in.
            tryVerify(() => left() >= 0 && left() + title.width <= page.width, 3000, "inside the page")
            verify(title.contentWidth <= title.width + 0.5, "not cut")
            root.width = 1280
            Localization.language = "en"
        }

        // In a phone-wide window every line of the second and last pages stays inside the page
        // and whole: the titles and the choices' lines wrap, the pills stack, the titles of the
        // choices fit their tiles.
        function test_pagesFitAPhoneWideWindow_data() {
            return [{ tag: "fr", language: "fr", next: Qt.Key_Right }, { tag: "de", language: "de", next: Qt.Key_Right },
                    { tag: "ru", language: "ru", next: Qt.Key_Right }, { tag: "ar", language: "ar", next: Qt.Key_Left }]
        }
        function test_pagesFitAPhoneWideWindow(data) {
            Localization.language = data.language
            root.width = 360
            open()
            const pager = find("welcomePager")
            const texts = (item, into) => {
                if (item.visible && typeof item.text === "string" && item.contentWidth !== undefined
                        && item.text.length > 0)
                    into.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    texts(item.children[i], into)
                return into
            }
            for (const index of [1, 2]) {
                if (index === 1)
                    keyClick(data.next)                // the next page in reading order
                else
                    keyClick(Qt.Key_Return)            // "Skip"
                tryCompare(pager, "currentIndex", index)
                const shown = pager.itemAt(index)
                // Once the page has slid in.
                tryVerify(() => Math.abs(shown.mapToItem(page, 0, 0).x) < 0.5, 3000, "page " + index + " in place")
                const lines = texts(shown, [])
                verify(lines.length >= 3)
                for (const line of lines) {
                    const x = line.mapToItem(page, 0, 0).x
                    verify(x >= -0.5 && x + line.width <= page.width + 0.5,
                           "'" + line.text + "' inside the page: " + x + " + " + line.width)
                    verify(line.contentWidth <= line.width + 0.5,
                           "'" + line.text + "' whole: " + line.contentWidth + " in " + line.width)
                }
            }
            for (const name of ["pagerGetStarted", "pagerExplore"]) {
                const tile = find(name)
                for (const line of texts(tile, [])) {
                    const x = line.mapToItem(tile, 0, 0).x
                    verify(x >= 0 && x + line.width <= tile.width, "'" + line.text + "' inside its tile")
                }
            }
            root.width = 1280
            Localization.language = "en"
        }

        // Back from Explore (the page the app pushes over the pager, left by Back), the keys are
        // on "Explore" again, not on "Get Started".
        function test_backFromAChoiceReturnsToIt() {
            WelcomeHooks.reset()
            WelcomeHooks.setGuestRows(6, 6)
            const stack = createTemporaryObject(stackComponent, root)
            page = stack.push(screen, {}, StackView.Immediate)
            tryVerify(() => find("skipButton").activeFocus)
            keyClick(Qt.Key_Return)                    // "Skip"
            tryVerify(() => find("pagerGetStarted").activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastLocation, "/explore")
            stack.push(otherPage, {}, StackView.Immediate)
            stack.pop(StackView.Immediate)
            tryVerify(() => find("pagerExplore").activeFocus)
            verify(!find("pagerGetStarted").activeFocus)
        }

        // Back from Explore with the stack's own transitions, the user presses Left twice without
        // waiting: the first moves to "Get Started" and the second to the selling points. A Left
        // pressed while the page slides back in is not undone when the slide ends.
        function test_keysPressedWhileThePagerReturnsCount_data() {
            return [{ tag: "during the slide", waitForSlide: false },
                    { tag: "after the slide", waitForSlide: true }]
        }
        function test_keysPressedWhileThePagerReturnsCount(data) {
            WelcomeHooks.reset()
            WelcomeHooks.setGuestRows(6, 6)
            const stack = createTemporaryObject(stackComponent, root)
            page = stack.push(screen, {}, StackView.Immediate)
            tryVerify(() => find("skipButton").activeFocus)
            keyClick(Qt.Key_Return)                    // "Skip"
            tryVerify(() => find("pagerGetStarted").activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastLocation, "/explore")
            stack.push(escapingPage)
            tryVerify(() => !stack.busy)
            keyClick(Qt.Key_Escape)
            if (data.waitForSlide)
                tryVerify(() => !stack.busy)
            else
                verify(stack.busy)
            keyClick(Qt.Key_Left)
            wait(500)
            verify(!stack.busy)
            verify(find("pagerGetStarted").activeFocus)
            verify(!find("pagerExplore").activeFocus)
            keyClick(Qt.Key_Left)
            tryCompare(find("welcomePager"), "currentIndex", 1)
            tryVerify(() => find("skipButton").activeFocus)
            verify(!find("pagerGetStarted").activeFocus && !find("pagerExplore").activeFocus)
        }

        function test_tapOnEmptySpaceJumpsToTheChoice() {
            open()
            const pager = find("welcomePager")
            mouseClick(page, 100, page.height / 2)
            tryCompare(pager, "currentIndex", 2)
            mouseClick(page, 100, page.height / 2)   // on page 2 a tap does nothing
            compare(pager.currentIndex, 2)
            compare(WelcomeHooks.calls, 0)
        }
    }
}
