import QtQuick
import QtTest
import Zuvelo.Player
import Zuvelo.L10n

Item {
    id: root
    width: 600
    height: 600

    TestCase {
        name: "ResumePlaybackDialog"
        when: windowShown

        Component {
            id: dialog
            ResumePlaybackDialog {}
        }
        SignalSpy { id: answered; signalName: "answered" }

        function open() {
            const d = createTemporaryObject(dialog, root)
            answered.clear()
            answered.target = d
            return d
        }

        function test_noQuestionOutsideTheWatchedBand_data() {
            return [
                { tag: "unknown length", position: 30, total: 0 },
                { tag: "3 of 100 minutes", position: 180, total: 6000 },
                { tag: "96 of 100 minutes", position: 5760, total: 6000 },
            ]
        }
        function test_noQuestionOutsideTheWatchedBand(data) {
            const d = open()
            verify(!d.show(data.position, "Film", data.total))
            verify(!d.visible)
            compare(answered.count, 0)
        }

        function test_eachButtonAnswersOnceAndClosesOnlyTheDialog_data() {
            return [
                { tag: "resume", button: "resumeButton", resume: true },
                { tag: "start over", button: "startOverButton", resume: false },
            ]
        }
        function test_eachButtonAnswersOnceAndClosesOnlyTheDialog(data) {
            const d = open()
            verify(d.show(300, "Film", 6000))
            tryCompare(d, "opened", true)
            compare(findChild(d.contentItem, "watchedPercent").text, "5% watched")
            compare(findChild(d.contentItem, "lastWatched").text, "Last watched: 5m 0s")
            mouseClick(findChild(d.contentItem, data.button))
            // Answered once, after the dialog has gone.
            tryCompare(answered, "count", 1)
            verify(!d.visible)
            compare(answered.signalArguments[0][0], data.resume)
            wait(50)
            compare(answered.count, 1)
        }

        // Keys alone: focus starts on Resume, ringed, the arrows reach Start Over, Return answers
        // with the focused button and Escape keeps the saved place.
        function test_keysAnswer_data() {
            return [
                { tag: "return on resume", keys: [Qt.Key_Return], resume: true },
                { tag: "left then return", keys: [Qt.Key_Left, Qt.Key_Return], resume: false },
                { tag: "tab wraps then return", keys: [Qt.Key_Tab, Qt.Key_Return], resume: false },
                { tag: "escape", keys: [Qt.Key_Escape], resume: true },
            ]
        }
        function test_keysAnswer(data) {
            const d = open()
            verify(d.show(300, "Film", 6000))
            tryCompare(d, "opened", true)
            const resume = findChild(d.contentItem, "resumeButton")
            const startOver = findChild(d.contentItem, "startOverButton")
            tryVerify(() => resume.activeFocus)
            verify(resume.visualFocus)
            // One ring, on the button the keys are on.
            verify(findChild(resume, "focusRing").visible)
            verify(!findChild(startOver, "focusRing").visible)
            for (const key of data.keys)
                keyClick(key)
            tryCompare(answered, "count", 1)
            verify(!d.visible)
            compare(answered.signalArguments[0][0], data.resume)
        }

        // The place reached reads in the chosen language, its units too.
        function test_placeInTheChosenLanguage_data() {
            return [
                { tag: "de", language: "de", position: 300, text: "Zuletzt gesehen: 5 Min. 0 Sek." },
                { tag: "ja", language: "ja", position: 3725, text: "前回の視聴位置: 1時間2分5秒" },
            ]
        }
        function test_placeInTheChosenLanguage(data) {
            const d = open()
            Localization.language = data.language
            verify(d.show(data.position, "Film", data.position * 3))
            tryCompare(d, "opened", true)
            compare(findChild(d.contentItem, "lastWatched").text, data.text)
            Localization.language = "en"
            compare(findChild(d.contentItem, "lastWatched").text.startsWith("Last watched: "), true)
            d.close()
            tryCompare(d, "visible", false)
        }
    }
}
