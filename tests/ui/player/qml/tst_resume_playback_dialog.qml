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

        function cleanup() {
            Localization.language = "en"
            root.width = 600
        }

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

        // Whether the item lies wholly inside the other (both in the window's coordinates).
        function inside(item, outer) {
            const a = item.mapToItem(root, 0, 0)
            const b = outer.mapToItem(root, 0, 0)
            return a.x >= b.x - 0.5 && a.x + item.width <= b.x + outer.width + 0.5
                && a.y >= b.y - 0.5 && a.y + item.height <= b.y + outer.height + 0.5
        }

        // In a phone-wide window, in the languages with the longest labels, the dialog lies in
        // the window with the place reached, the share watched and both buttons whole (Resume
        // above Start Over where the two do not fit side by side); the keys and a click still
        // answer. A wide window keeps the buttons in a row.
        function test_buttonsFitAPhoneWideWindow_data() {
            return [
                { tag: "360 fr", width: 360, language: "fr" },
                { tag: "360 de", width: 360, language: "de" },
                { tag: "360 ru", width: 360, language: "ru" },
                { tag: "600 en", width: 600, language: "en" },
            ]
        }
        function test_buttonsFitAPhoneWideWindow(data) {
            Localization.language = data.language
            root.width = data.width
            const d = open()
            verify(d.show(300, "Film", 6000))
            tryCompare(d, "opened", true)
            waitForRendering(d.contentItem)
            verify(inside(d.background, root), "dialog " + d.width + " wide in a window " + root.width + " wide")
            const resume = findChild(d.contentItem, "resumeButton")
            const startOver = findChild(d.contentItem, "startOverButton")
            for (const name of ["lastWatched", "watchedPercent"]) {
                const text = findChild(d.contentItem, name)
                verify(inside(text, d.background), name)
                verify(text.contentWidth <= text.width + 0.5, name + " cut")
            }
            for (const button of [startOver, resume]) {
                verify(inside(button, d.background), button.objectName)
                verify(findChild(button, "buttonText").implicitWidth <= button.width + 0.5, button.objectName + " cut")
            }
            if (data.width >= 600)
                compare(startOver.y, resume.y)
            else if (startOver.y !== resume.y)
                verify(resume.y < startOver.y, "Resume on top")
            tryVerify(() => resume.activeFocus)
            verify(findChild(resume, "focusRing").visible)
            verify(!findChild(startOver, "focusRing").visible)
            keyClick(Qt.Key_Left)
            verify(startOver.activeFocus)
            mouseClick(startOver)
            tryCompare(answered, "count", 1)
            compare(answered.signalArguments[0][0], false)
        }
    }
}
