import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// A compact language control: the current language's code, opening the list of the twelve
// languages in their own names. Works with the keys alone (Enter opens, arrows move, Escape
// closes).
ToolButton {
    id: selector
    readonly property var names: ({
        "en": "English", "es": "Español", "fr": "Français", "de": "Deutsch", "it": "Italiano",
        "pt": "Português", "ar": "العربية", "hi": "हिन्दी", "zh": "中文", "ja": "日本語",
        "ko": "한국어", "ru": "Русский"
    })

    text: "🌐 " + Localization.language.toUpperCase()
    font: AppTheme.labelLarge
    focusPolicy: Qt.StrongFocus
    onClicked: menu.open()
    Keys.onReturnPressed: menu.open()

    Menu {
        id: menu
        objectName: "languageMenu"
        y: selector.height
        Repeater {
            model: Localization.supportedLanguages
            MenuItem {
                required property string modelData
                text: selector.names[modelData] || modelData
                checkable: true
                checked: Localization.language === modelData
                onTriggered: Localization.language = modelData
            }
        }
    }
}
