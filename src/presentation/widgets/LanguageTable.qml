pragma Singleton
import QtQuick

// The twelve interface languages, in the order every language list shows them: code, flag and
// the language's name in itself.
QtObject {
    readonly property var languages: [
        { code: "en", flag: "🇬🇧", name: "English" }, { code: "es", flag: "🇪🇸", name: "Español" },
        { code: "fr", flag: "🇫🇷", name: "Français" }, { code: "de", flag: "🇩🇪", name: "Deutsch" },
        { code: "it", flag: "🇮🇹", name: "Italiano" }, { code: "pt", flag: "🇵🇹", name: "Português" },
        { code: "ar", flag: "🇸🇦", name: "العربية" }, { code: "hi", flag: "🇮🇳", name: "हिन्दी" },
        { code: "zh", flag: "🇨🇳", name: "中文" }, { code: "ja", flag: "🇯🇵", name: "日本語" },
        { code: "ko", flag: "🇰🇷", name: "한국어" }, { code: "ru", flag: "🇷🇺", name: "Русский" }
    ]
    function indexOf(code) { return languages.findIndex(l => l.code === code) }
    // The flag of a code, or a globe for a language the table does not hold.
    function flagOf(code) {
        const i = indexOf(code)
        return i >= 0 ? languages[i].flag : "🌐"
    }
}
