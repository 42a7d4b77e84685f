import QtQuick
import QtQuick.Controls

// A profile's avatar: its icon on a rounded tile of its colour. Icons are stored by name; an
// unknown name shows the person icon.
Rectangle {
    id: avatar
    property string icon: "person"
    property string colorCode: "45B7D1"
    property color glyphColor: "#1A1A1A"
    readonly property var glyphs: ({
        "person": "👤", "face": "🙂", "account_circle": "🧑", "child_care": "👶", "elderly": "🧓",
        "family_restroom": "👪", "boy": "👦", "girl": "👧", "man": "👨", "woman": "👩",
        "sports_esports": "🎮", "music_note": "🎵", "movie": "🎬", "tv": "📺", "sports": "⚽"
    })
    implicitWidth: 64; implicitHeight: 64
    radius: width / 5
    color: "#" + colorCode
    Label {
        anchors.centerIn: parent
        text: avatar.glyphs[avatar.icon] || avatar.glyphs["person"]
        textFormat: Text.PlainText
        font.pixelSize: avatar.height * 0.5
        color: avatar.glyphColor
    }
}
