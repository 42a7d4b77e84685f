import QtQuick

// An icon of the Material Design icon font by name (Debian's fonts-materialdesignicons-webfont).
Text {
    property string name
    readonly property var codes: ({
        "person": "\uF004", "email": "\uF1EE", "phone": "\uF3F2", "flag": "\uF23B", "edit": "\uF3EB",
        "active": "\uF5E0", "pending": "\uF150", "calendar": "\uF0ED", "devices": "\uF121",
        "tv": "\uF502", "tablet": "\uF4F6", "web": "\uF59F", "computer": "\uF379", "info": "\uF2FD",
        "logout": "\uF343", "language": "\uF5CA", "play": "\uF40C", "refresh": "\uF450",
        "link": "\uF337", "telegram": "\uF48A", "warning": "\uF02A", "error": "\uF5D6",
        "chevron": "\uF142", "more": "\uF1D9", "delete": "\uF1C0", "check": "\uF12C",
        "settings": "\uF493", "back": "\uF04D", "feedback": "\uF189", "title": "\uF5F4",
        "brain": "\uF335", "sparkle": "\uF068", "genres": "\uF230", "category": "\uF495",
        "trending": "\uF535", "stars": "\uF4CF"
    })
    // Icons that point along a row point the other way in a mirrored layout.
    readonly property var mirroredCodes: ({ "chevron": "\uF141", "back": "\uF054" })

    FontLoader {
        id: iconFont
        source: "file:///usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"
    }
    text: (LayoutMirroring.enabled && mirroredCodes[name]) || codes[name] || ""
    textFormat: Text.PlainText
    font.family: iconFont.name
    font.pixelSize: 24
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
}
