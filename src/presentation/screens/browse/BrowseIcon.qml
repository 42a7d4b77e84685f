import QtQuick

// An icon of the Material Design icon font by name (Debian's fonts-materialdesignicons-webfont).
Text {
    property string name
    readonly property var codes: ({
        "search": "\uF349", "filter": "\uF236", "refresh": "\uF450", "movie": "\uF381", "tv": "\uF502",
        "close": "\uF156", "history": "\uF2DA", "northWest": "\uF05B", "play": "\uF40C", "chevron": "\uF142",
        "star": "\uF4CE", "calendar": "\uF0ED", "az": "\uF4BB", "check": "\uF12C", "error": "\uF028",
        "searchOff": "\uF34A", "live": "\uF002", "sort": "\uF4BF"
    })
    // Icons that point along a row point the other way in a mirrored layout.
    readonly property var mirroredCodes: ({ "chevron": "\uF141" })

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
