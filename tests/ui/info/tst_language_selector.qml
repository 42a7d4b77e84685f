import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Widgets
import Zuvelo.L10n

// The language chip and its sheet: the twelve languages in their order, the current one checked,
// a run-time switch by keys or by click, and a sheet dismissed without a change.
Item {
    id: root
    width: 900; height: 700

    Button { id: before; text: "before" }
    LanguageSelector { id: selector; x: 700; y: 20 }
    LanguageSelector { id: unknown; language: "sw"; x: 500; y: 20 }

    TestCase {
        name: "LanguageSelector"
        when: windowShown

        function init() {
            Localization.language = "en"
            selector.forceActiveFocus()
        }
        function cleanup() {
            selector.sheet.close()
            tryCompare(selector.sheet, "visible", false)
            Localization.language = "en"
        }
        function rows() {
            const list = findChild(selector.sheet.contentItem, "languageList")
            const found = []
            for (let i = 0; i < list.count; ++i) {
                list.currentIndex = i
                found.push(list.currentItem)
            }
            return found
        }
        function openByKeys() {
            keyClick(Qt.Key_Return)
            tryCompare(selector.sheet, "opened", true)
        }

        function test_chipShowsTheCurrentLanguage() {
            compare(findChild(selector, "chipFlag").text, "🇬🇧")
            compare(findChild(selector, "chipCode").text, "EN")
            // A language the table does not hold: a globe and its own code.
            compare(findChild(unknown, "chipFlag").text, "🌐")
            compare(findChild(unknown, "chipCode").text, "SW")
        }

        function test_sheetListsTheTwelveInOrderWithTheCurrentChecked() {
            openByKeys()
            const list = findChild(selector.sheet.contentItem, "languageList")
            verify(list.activeFocus, "the sheet takes the keys")
            compare(findChild(selector.sheet.contentItem, "sheetTitle").text, "Language")
            const names = rows().map(r => findChild(r, "languageName").text)
            compare(names, ["English", "Español", "Français", "Deutsch", "Italiano", "Português", "العربية",
                            "हिन्दी", "中文", "日本語", "한국어", "Русский"])
            const checked = rows().filter(r => findChild(r, "checkMark").visible).map(r => r.objectName)
            compare(checked, ["language_en"])
            verify(findChild(rows()[0], "languageName").font.bold)
            verify(!findChild(rows()[1], "languageName").font.bold)
        }

        function test_unknownCurrentLanguageChecksNoRow() {
            unknown.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(unknown.sheet, "opened", true)
            const list = findChild(unknown.sheet.contentItem, "languageList")
            for (let i = 0; i < list.count; ++i) {
                list.currentIndex = i
                verify(!findChild(list.currentItem, "checkMark").visible, list.currentItem.objectName)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(unknown.sheet, "visible", false)
        }

        function test_choosingArabicByKeysSwitchesAtOnce() {
            openByKeys()
            for (let i = 0; i < 6; ++i)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(Localization.language, "ar")
            tryCompare(selector.sheet, "visible", false)
            compare(findChild(selector, "chipFlag").text, "🇸🇦")
            compare(findChild(selector, "chipCode").text, "AR")
            compare(Localization.tr("settings.language", Localization.language), "اللغة")
            verify(selector.activeFocus, "the keys come back to the chip")
        }

        function test_choosingByClick() {
            mouseClick(selector)
            tryCompare(selector.sheet, "opened", true)
            const row = rows()[9]
            mouseClick(row)
            compare(Localization.language, "ja")
            tryCompare(selector.sheet, "visible", false)
        }

        function test_currentLanguageOrDismissalChangesNothing() {
            let changes = 0
            const count = () => changes++
            Localization.languageChanged.connect(count)
            openByKeys()
            keyClick(Qt.Key_Return)  // English, already current
            tryCompare(selector.sheet, "visible", false)
            openByKeys()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Escape)
            tryCompare(selector.sheet, "visible", false)
            openByKeys()
            mouseClick(root, 5, 5)  // outside the sheet, which sits on the bottom edge
            tryCompare(selector.sheet, "visible", false)
            Localization.languageChanged.disconnect(count)
            compare(changes, 0)
            compare(Localization.language, "en")
            verify(selector.activeFocus)
        }
    }
}
