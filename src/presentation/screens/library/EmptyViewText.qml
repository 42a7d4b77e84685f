import QtQuick
import QtQuick.Controls

// A line of an empty view, centred in its column: where a language's line is longer than the
// page is wide, it wraps inside the page.
Label {
    required property real pageWidth
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(implicitWidth, pageWidth - 48)
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
}
