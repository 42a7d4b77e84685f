import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// The one button of every screen. `variant` picks its face:
//   "filled"  the raised button in the accent colour (the primary colour unless `accent` is set);
//   "tonal"   a grey face for a secondary action beside a filled one;
//   "outline" transparent with a thin primary outline;
//   "glass"   a translucent white face over artwork (a hero banner's second button);
//   "text"    no face, the label in the primary colour;
//   "icon"    a round face around a glyph alone (set `tip` to name it);
//   "dialog"  a dialog's footer button: no face until hovered, the label in the surface's text
//             colour, red when `destructive` (an action that cannot be undone);
//   "video"   a round glyph button over video: no face until hovered, the glyph in the video's
//             text colour (the player's bars).
// The focus ring is the theme's, the same on every variant and screen, while the button holds
// the keys. Return, Enter, Select and Space press it once per key press; a click does too, and
// hover lightens the face. `busy` swaps
// the label for a small progress circle and refuses presses while a request runs.
// A caller may replace `contentItem` (an icon drawn by its own font) and keeps the face and ring.
Basic.Button {
    id: button

    property string variant: "filled"
    property string glyph: ""
    property int glyphSize: variant === "icon" ? 20 : 18
    // A glyph that points the way on (an arrow) is drawn turned round when the layout runs right
    // to left; one that names a thing ("▶" for play) keeps its face.
    property bool glyphPointsOn: false
    property string tip: ""
    property bool busy: false
    property bool destructive: false
    // A "video" button alone over the picture (no bar behind it) keeps a dark disc at rest.
    property bool shaded: false
    property bool round: variant === "icon" || variant === "video"
    // Focus makes the button a little larger, for the big buttons over artwork.
    property bool grows: false
    // Whether the ring shows: the button's own focus, unless a scope that keeps the keys for its
    // buttons (a banner) says which one has them.
    property bool showsFocus: activeFocus
    property color accent: AppTheme.primary
    property color outlineColor: AppTheme.primary
    property color contentColor: destructive ? AppTheme.error
                               : variant === "filled" ? AppTheme.onPrimary
                               : variant === "text" ? AppTheme.primary
                               : variant === "video" ? AppTheme.onVideo : AppTheme.onSurface
    // A screen that must see a key before the button (to wake hidden controls, or to move between
    // its own controls) answers true from this function to keep the key from the button; it sets
    // `event.accepted` itself.
    property var keyFilter: null

    readonly property int standardHeight: 48
    readonly property int iconSize: 44

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font: AppTheme.labelLarge
    leftPadding: round ? 0 : 20
    rightPadding: round ? 0 : 20
    topPadding: 0
    bottomPadding: 0
    implicitWidth: round ? iconSize
                         : Math.max(standardHeight, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: round ? iconSize : standardHeight
    opacity: enabled || busy ? 1 : 0.45
    scale: grows && showsFocus ? 1.05 : 1
    Behavior on scale { NumberAnimation { duration: 200 } }
    Accessible.name: text !== "" ? text : tip

    function press() {
        if (enabled && !busy)
            clicked()
    }

    Keys.onPressed: (event) => {
        if (button.keyFilter && button.keyFilter(event))
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                || event.key === Qt.Key_Space) {
            if (!event.isAutoRepeat)
                button.press()
            event.accepted = true
        }
    }
    // A busy button keeps the keys (a TV user's focus stays put) but takes no press: the keys
    // are refused in press(), the pointer here.
    MouseArea {
        anchors.fill: parent
        visible: button.busy
        acceptedButtons: Qt.AllButtons
    }

    contentItem: Item {
        implicitWidth: busyCircle.visible ? busyCircle.width : row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !button.busy
            Text {
                id: glyphText
                objectName: "buttonGlyph"
                visible: button.glyph !== ""
                text: button.glyph
                textFormat: Text.PlainText
                color: button.contentColor
                font.pixelSize: button.glyphSize
                anchors.verticalCenter: parent.verticalCenter
                transform: Scale {
                    origin.x: glyphText.width / 2
                    xScale: button.glyphPointsOn && button.LayoutMirroring.enabled ? -1 : 1
                }
            }
            Text {
                objectName: "buttonText"
                visible: button.text !== ""
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Basic.BusyIndicator {
            id: busyCircle
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 20; height: 20
        }
    }

    background: Rectangle {
        objectName: "buttonFace"
        implicitHeight: button.round ? button.iconSize : button.standardHeight
        radius: button.round ? height / 2 : AppTheme.buttonRadius
        color: {
            const lit = button.down || button.hovered
            switch (button.variant) {
            case "filled": return button.down ? Qt.darker(button.accent, 1.2)
                                              : button.hovered ? Qt.lighter(button.accent, 1.1) : button.accent
            case "tonal": return lit ? "#343B47" : AppTheme.inputFill
            case "glass": return Qt.rgba(1, 1, 1, button.showsFocus || lit ? 0.30 : 0.15)
            case "dialog": return lit ? AppTheme.inputFill : "transparent"
            case "video": return lit ? AppTheme.videoOverlay : button.shaded ? AppTheme.videoScrim : "transparent"
            default: return lit ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
            }
        }
        border.width: button.variant === "outline" ? 1.5 : 0
        border.color: button.outlineColor
    }

    FocusRing {
        radius: button.background.radius
        shown: button.showsFocus
    }

    // The shared tip takes a new text only while it is up, and each showing hands it the text of
    // that moment: a tip changed during the delay (a button pressed as it takes the keys) came up
    // with the old one. A change shows the new text itself, and showing hangs on whether there is
    // a tip rather than on its text, so no second showing brings the old one back.
    readonly property bool tipWanted: tip !== "" && text === "" && (hovered || visualFocus)
    ToolTip.visible: tipWanted
    ToolTip.text: tip
    ToolTip.delay: 500
    onTipChanged: if (tipWanted) ToolTip.show(tip)
}
