import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Settings
import Zuvelo.Testing.AISettings
import Zuvelo.L10n

// The AI settings page over the real provider (shortened waits), driven by key events only.
Item {
    id: root
    width: 1280
    height: 900

    Component { id: pageComponent; AISettingsScreen { anchors.fill: parent } }

    UiTestCase {
        name: "AISettingsScreen"
        when: windowShown

        function focusedName() { return focused() ? focused().objectName : "" }
        function shown(screen, name) { return find(name, screen).visible }
        function cardValue(screen, key) {
            return find("insightValue", find("insight_" + key, screen)).text
        }
        // The service becomes ready once per run and stays so; the tests may run in any order.
        function bringUpSwitchedOn(screen) {
            if (!AISettingsController.isAvailable) {
                tryVerify(() => focusedName() === "retryButton")
                keyClick(Qt.Key_Return)
            }
            tryVerify(() => AISettingsController.isAvailable)
            if (!AISettingsController.isEnabled) {
                tryVerify(() => focusedName() === "aiSwitch")
                keyClick(Qt.Key_Return)
            }
            verify(AISettingsController.isEnabled)
        }

        function init() {
            Localization.language = "en"
            AIHistoryFeed.setCount(3)
        }

        // Runs first (the functions run by name): the service becomes ready once per run.
        function test_aFirstRunWalksThroughEveryState() {
            const screen = createTemporaryObject(pageComponent, root)
            const status = find("statusText", screen)
            // Unavailable: red, a retry and nothing else to act on.
            verify(!AISettingsController.isAvailable)
            compare(status.text, "AI service unavailable")
            verify(!shown(screen, "aiSwitch"))
            verify(!shown(screen, "analysisCard"))
            verify(!shown(screen, "errorCard"))
            tryVerify(() => focusedName() === "retryButton")
            keyClick(Qt.Key_Return)
            // Connecting: orange, no retry and still no switch; the keys stay on the page.
            compare(status.text, "Connecting to AI service...")
            verify(!shown(screen, "retryButton"))
            verify(!shown(screen, "aiSwitch"))
            tryVerify(() => focusedName() === "backButton")
            // Ready: the keys land on the switch, which starts off.
            tryCompare(status, "text", "AI service ready")
            tryVerify(() => focusedName() === "aiSwitch")
            verify(!find("aiSwitch", screen).checked)
            verify(!shown(screen, "analysisCard"))
            keyClick(Qt.Key_Return)
            verify(AISettingsController.isEnabled)
            verify(shown(screen, "analysisCard"))
            compare(find("historyText", screen).text, "3 items in watch history")
            verify(!shown(screen, "historyHint"))

            // Down reaches the analysis button; Return runs it.
            keyClick(Qt.Key_Down)
            compare(focusedName(), "analyzeButton")
            keyClick(Qt.Key_Return)
            const button = find("analyzeButton", screen)
            tryVerify(() => AISettingsController.isAnalyzing)
            verify(!button.enabled)
            compare(button.text, "Analyzing...")
            verify(shown(screen, "analyzeSpinner"))

            // Results, labelled as sample data, with the green message.
            tryCompare(screen.snackBar, "text", "AI analysis complete!")
            compare(screen.snackBar.color, "#2e7d32")
            verify(!AISettingsController.isAnalyzing)
            verify(shown(screen, "sampleNote"))
            compare(cardValue(screen, "ai.favorite_genres"), "Action, Comedy, Drama")
            compare(cardValue(screen, "ai.content_preferences"), "Actor 1, Actor 2")
            compare(cardValue(screen, "ai.languages"), "N/A")
            compare(cardValue(screen, "ai.viewing_patterns"), "N/A")
            verify(!findChild(screen, "insight_ai.recommendations"))
            verify(!shown(screen, "errorCard"))
            tryVerify(() => focusedName() === "analyzeButton")

            // Switching off hides the analysis but keeps the results and the clear button.
            keyClick(Qt.Key_Up)
            compare(focusedName(), "aiSwitch")
            keyClick(Qt.Key_Return)
            verify(!shown(screen, "analysisCard"))
            verify(shown(screen, "insight_ai.favorite_genres"))
            keyClick(Qt.Key_Return)
            verify(shown(screen, "analysisCard"))

            // Tab walks down to the clear button; Return clears without asking.
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            compare(focusedName(), "clearButton")
            keyClick(Qt.Key_Return)
            tryCompare(screen.snackBar, "text", "AI data cleared")
            verify(!findChild(screen, "insight_ai.favorite_genres"))
            verify(!shown(screen, "clearButton"))
            verify(!shown(screen, "sampleNote"))
            // The keys stay on the page after their button went away.
            tryVerify(() => focusedName() === "analyzeButton")
            compare(AISettingsController.isEnabled, true)
        }

        function test_emptyHistoryCannotBeAnalysed() {
            AIHistoryFeed.setCount(0)
            const screen = createTemporaryObject(pageComponent, root)
            bringUpSwitchedOn(screen)
            compare(find("historyText", screen).text, "No viewing history yet")
            verify(!find("analyzeButton", screen).enabled)
            verify(shown(screen, "historyHint"))
            compare(find("historyHint", screen).text, "Start watching content to enable AI analysis")
            // The disabled button is no stop of the keys.
            keyClick(Qt.Key_Down)
            verify(focusedName() !== "analyzeButton")
            // A first entry enables it at once.
            AIHistoryFeed.setCount(1)
            compare(find("historyText", screen).text, "1 items in watch history")
            verify(find("analyzeButton", screen).enabled)
        }

        // In Arabic the status starts at the right, the switch ends it at the left, and the text
        // between them stays inside the card.
        function test_statusReadsFromTheRightInArabic() {
            Localization.language = "ar"
            const screen = createTemporaryObject(mirroredComponent, root).page
            bringUpSwitchedOn(screen)
            const text = find("statusText", screen)
            const dot = find("statusDot", screen)
            const toggle = find("aiSwitch", screen)
            const row = dot.parent
            verify(text.text.length > 0)
            verify(dot.x + dot.width === row.width, "the dot starts the row at the right")
            verify(text.width > 0)
            verify(text.x + text.width <= dot.x, "the text follows the dot")
            verify(text.x >= toggle.x + toggle.width, "the switch ends the row")
            verify(toggle.x >= 0)
            // The hint under a disabled analysis is upright: no slanted face has Arabic letters.
            AIHistoryFeed.setCount(0)
            verify(find("historyHint", screen).visible)
            verify(!find("historyHint", screen).font.italic)
        }

        // In Arabic the header's title, the section titles and the history line start at the
        // right like the status, and the switch's knob stands at its left when on; in English
        // they start at the left and the knob stands at the right.
        function test_linesStartAtTheLeadingEdge_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_linesStartAtTheLeadingEdge(data) {
            Localization.language = data.language
            const rtl = data.language === "ar"
            const host = createTemporaryObject(rtl ? mirroredComponent : plainComponent, root)
            const screen = host.page
            bringUpSwitchedOn(screen)
            AIHistoryFeed.setCount(3)
            const leading = (item, within) => {
                const x = item.mapToItem(within, 0, 0).x
                return rtl ? within.width - x - item.width : x
            }
            for (const name of ["headerRow", "historyRow", "analysisTitle"]) {
                const item = find(name, screen)
                verify(item.visible, name)
                fuzzyCompare(leading(item, item.parent), 0, 0.5, name)
            }
            compare(find("analysisTitle", screen).effectiveHorizontalAlignment, rtl ? Text.AlignRight : Text.AlignLeft)
            const title = find("headerTitle", screen), subtitle = find("headerSubtitle", screen)
            fuzzyCompare(leading(title, title.parent), 0, 0.5, "the header's title")
            fuzzyCompare(leading(subtitle, subtitle.parent), 0, 0.5, "the header's second line")

            const toggle = find("aiSwitch", screen)
            const knob = find("switchKnob", screen)
            const track = knob.parent
            verify(toggle.checked)
            verify(rtl ? knob.x < track.width / 2 : knob.x > track.width / 2, "the knob at the end when on")
            fuzzyCompare(leading(track, toggle), toggle.leftPadding, 0.5, "the track at the switch's leading side")
            tryVerify(() => focusedName() === "aiSwitch" || focusedName() === "analyzeButton")
            toggle.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(!toggle.checked)
            verify(rtl ? knob.x > track.width / 2 : knob.x < track.width / 2, "the knob at the start when off")
            keyClick(Qt.Key_Return)
            verify(toggle.checked)
        }

        function test_escapeLeavesAndTextsFollowTheLanguage() {
            const screen = createTemporaryObject(pageComponent, root)
            bringUpSwitchedOn(screen)
            Localization.language = "de"
            compare(find("pageTitle", screen).text, "KI-Empfehlungen")
            compare(find("statusText", screen).text, "KI-Dienst bereit")
            const spy = createTemporaryObject(spyComponent, root, { target: screen, signalName: "closed" })
            keyClick(Qt.Key_Escape)
            compare(spy.count, 1)
        }
    }
    Component { id: spyComponent; SignalSpy {} }
    Component {
        id: plainComponent
        Item {
            width: 960
            height: 600
            property alias page: plainPage
            AISettingsScreen { id: plainPage; anchors.fill: parent }
        }
    }
    // As the app's window does in Arabic: the page mirrored.
    Component {
        id: mirroredComponent
        Item {
            width: 960
            height: 600
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            property alias page: mirroredPage
            AISettingsScreen { id: mirroredPage; anchors.fill: parent }
        }
    }
}
