import QtQuick
import QtQuick.Layouts
import Zuvelo.Theme

// A text button of a form ("Forgot password?", another way to sign in or up): as wide as its
// label and at most the room a layout gives it, where the label wraps onto more lines instead of
// being cut.
AppButton {
    id: link
    variant: "text"
    Layout.fillWidth: true
    Layout.maximumWidth: Math.ceil(implicitWidth)
    implicitHeight: Math.max(standardHeight, implicitContentHeight + 12)
    // A layout first gives the button no width, where the label takes a line per letter, and does
    // not take a height that changes while it arranges itself: it kept that first tall height and
    // drew the link over the rows below. The height is given to it once the label has settled.
    property real settledHeight: standardHeight
    function settle() { settledHeight = implicitHeight }
    onImplicitHeightChanged: Qt.callLater(settle)
    Layout.preferredHeight: settledHeight
    contentItem: Text {
        text: link.text
        textFormat: Text.PlainText
        font: link.font
        color: link.contentColor
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
