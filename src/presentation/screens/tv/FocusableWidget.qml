import QtQuick
import Zuvelo.Theme
import Zuvelo.Screens.TV

// A focusable wrapper: draws its content, a border in the focus colour while it has focus, runs
// selected() on a tap or Select/Enter, and moves focus spatially on the arrow keys.
Item {
    id: root

    default property alias content: holder.data
    // The theme's ring unless a caller asks for another.
    property color focusColor: AppTheme.focusRing
    property int borderWidth: AppTheme.focusRingWidth
    property real radius: 8
    readonly property bool focused: activeFocus

    signal selected()

    activeFocusOnTab: true
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    FocusRing {
        radius: root.radius
        shown: root.focused
        border.width: root.borderWidth
        border.color: root.focusColor
    }

    TapHandler { onTapped: root.selected() }

    Keys.onPressed: (event) => {
        event.accepted = TVFocus.handleDPadKey(root, event.key, event.isAutoRepeat, () => root.selected())
    }
}
