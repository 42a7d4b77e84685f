import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Testing
import Zuvelo.Player
import Zuvelo.Testing.Player
import Zuvelo.Theme
import Zuvelo.L10n

// The settings menu with the keys, under the window's Escape (leave the page) as the app has it.
Item {
    id: root
    width: 1280
    height: 720
    property int pagesLeft: 0
    // As the window mirrors the app in Arabic.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Esc"
        onActivated: root.pagesLeft += 1
    }
    Component { id: engineComponent; TestEngine { } }
    Component { id: menuComponent; PlayerSettingsMenu { anchors.fill: parent } }
    SignalSpy { id: closeSpy; signalName: "close" }

    UiTestCase {
        name: "PlayerSettingsMenu"
        when: windowShown

        function open(rate, startsOn) {
            root.pagesLeft = 0
            const engine = createTemporaryObject(engineComponent, root)
            if (rate !== undefined)
                engine.playAt(rate)
            const menu = createTemporaryObject(menuComponent, root, { controller: engine })
            closeSpy.target = menu
            closeSpy.clear()
            const name = startsOn || "speed_1.0x"
            tryVerify(() => focused() && focused().objectName === name, 1000, "the keys start on " + name)
            return menu
        }

        // The keys start on the speed playing, so that Return right away changes nothing; on the
        // first speed when none of them plays.
        function test_theKeysStartOnTheSpeedPlaying_data() {
            return [
                { tag: "1.0", rate: 1.0, startsOn: "speed_1.0x" },
                { tag: "1.5", rate: 1.5, startsOn: "speed_1.5x" },
                { tag: "1.1, not offered", rate: 1.1, startsOn: "speed_0.25x" },
            ]
        }
        function test_theKeysStartOnTheSpeedPlaying(data) {
            const menu = open(data.rate, data.startsOn)
            keyClick(Qt.Key_Return)
            compare(menu.controller.rate, data.tag === "1.1, not offered" ? 0.25 : data.rate)
        }

        // The body scrolls only to show a choice out of view: the second row of speeds keeps the
        // section's title in sight; the last row and back up scroll as far as they must.
        function test_theBodyScrollsOnlyAsFarAsItMust() {
            const menu = open()
            const body = find("settingsBody", menu)
            const title = find("speedSection", menu).children[0]
            keyClick(Qt.Key_Right)                    // 1.25x, on the second row
            compare(focused().objectName, "speed_1.25x")
            compare(body.contentY, 0)
            const seen = (item) => {
                const at = item.mapToItem(body, 0, 0)
                return at.y >= 0 && at.y + item.height <= body.height
            }
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Down)
            verify(focused().objectName.startsWith("aspect_"))
            const aspects = find("aspectSection", menu).choiceItems()
            verify(aspects.every(seen), "the last row's choices in view")
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Up)
            verify(focused().objectName.startsWith("speed_"))
            verify(seen(focused()) && seen(title), "the speeds and their title in view")
        }

        // The speeds wrap onto a second line: Down and Up go between the lines, to the chip
        // nearest the one left, before they leave the section; the same in Arabic, where the
        // lines run from the right.
        function test_downAndUpGoBetweenTheSpeedLines_data() {
            return [
                { tag: "en", language: "en" },
                { tag: "ar", language: "ar" },
            ]
        }
        function test_downAndUpGoBetweenTheSpeedLines(data) {
            Localization.language = data.language
            try {
                open(0.5, "speed_0.5x")
                const walk = [
                    [Qt.Key_Down, "speed_1.5x"], [Qt.Key_Up, "speed_0.5x"], [Qt.Key_Up, "speed_0.5x"],
                    [Qt.Key_Right, data.language === "ar" ? "speed_0.25x" : "speed_0.75x"],
                    [Qt.Key_Down, data.language === "ar" ? "speed_1.25x" : "speed_1.75x"],
                    [Qt.Key_Down, "qualityChoice"], [Qt.Key_Up, "speed_0.5x"],
                ]
                for (const [key, name] of walk) {
                    keyClick(key)
                    compare(focused().objectName, name)
                }
            } finally {
                Localization.language = "en"
            }
        }

        // A choice picked keeps the keys, ringed, and the arrows go on from it.
        function test_aPickedChoiceKeepsTheKeys_data() {
            return [
                { tag: "aspect ratio", downs: 5, rights: 2, picked: "aspect_4:3", nextKey: Qt.Key_Right, next: "aspect_21:9" },
                { tag: "subtitle", downs: 4, rights: 1, picked: "subtitle_1", nextKey: Qt.Key_Left, next: "subtitle_0" },
            ]
        }
        function test_aPickedChoiceKeepsTheKeys(data) {
            const menu = open()
            menu.controller.withSubtitle()
            for (let i = 0; i < data.downs; ++i)
                keyClick(Qt.Key_Down)
            for (let i = 0; i < data.rights; ++i)
                keyClick(Qt.Key_Right)
            compare(focused().objectName, data.picked)
            keyClick(Qt.Key_Return)
            tryVerify(() => find(data.picked, menu) && find(data.picked, menu).selected, 1000, "picked")
            wait(50)
            verify(focused() !== null, "the keys are lost")
            compare(focused().objectName, data.picked)
            verifyThemesRing(focused(), AppTheme, data.picked)
            keyClick(data.nextKey)
            compare(focused().objectName, data.next)
            compare(closeSpy.count, 0)
        }

        // In Arabic each section's title stands at the right, over its first choice.
        function test_sectionTitlesStartAtTheRightInArabic() {
            Localization.language = "ar"
            try {
                verify(root.LayoutMirroring.enabled)
                const menu = open()
                const titles = []
                const walk = (item) => {
                    if (item.objectName === "sectionTitle" && item.visible)
                        titles.push(item)
                    for (let i = 0; i < item.children.length; ++i)
                        walk(item.children[i])
                }
                walk(menu)
                verify(titles.length >= 4, titles.length + " section titles")
                for (const title of titles) {
                    const right = title.mapToItem(title.parent, title.width, 0).x
                    compare(right, title.parent.width, title.text)
                }
            } finally {
                Localization.language = "en"
            }
        }

        function test_escapeClosesTheMenuNotThePage() {
            open()
            keyClick(Qt.Key_Escape)
            compare(closeSpy.count, 1)
            compare(root.pagesLeft, 0)
        }

        // Down and Up move from row to row; the quality's note is a line of its own, lit while
        // it has the keys, nothing over the speeds.
        function test_downWalksTheRows() {
            const menu = open()
            keyClick(Qt.Key_Down)          // the speeds' second line
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "qualityChoice")
            const note = find("sectionNote", find("qualitySection", menu))
            compare(note.opacity, 1)
            wait(100)
            verify(!Array.from(root.Overlay.overlay.children).some((popup) => popup.visible), "a tool tip over the menu")
            const rows = ["audioSection", "subtitleSection", "aspectSection"]
            for (const row of rows) {
                keyClick(Qt.Key_Down)
                let inRow = false
                for (let p = focused(); p; p = p.parent)
                    inRow = inRow || p.objectName === row
                verify(inRow, "Down reached " + row)
            }
            verify(note.opacity < 1)
            // The ratios may wrap too: down their lines, and on the last one Down stays.
            const lines = new Set(find("aspectSection", menu).choiceItems().map((c) => c.y)).size
            for (let i = 0; i < lines; ++i)
                keyClick(Qt.Key_Down)
            verify(focused().objectName.startsWith("aspect_"))
            for (let i = 0; i < lines - 1 + 4; ++i)
                keyClick(Qt.Key_Up)
            compare(focused().objectName, "speed_1.0x")  // the selected speed
        }
    }
}
