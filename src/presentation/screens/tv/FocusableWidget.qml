import QtQuick
import Zuvelo.Theme
import Zuvelo.Screens.TV

// A focusable wrapper: draws its content, a border in the focus colour while it has focus, runs
// selected() on a tap or Select/Enter, and moves focus spatially on the arrow keys.
Item {
    id: root

    default property alias content: holder.data
    property color focusColor: AppTheme.primary
    property int borderWidth: 2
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

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: root.radius
        visible: root.focused
        border.width: root.borderWidth
        border.color: root.focusColor
    }

    TapHandler { onTapped: root.selected() }

    Keys.onPressed: (event) => {
        event.accepted = TVFocus.handleDPadKey(root, event.key, event.isAutoRepeat, () => root.selected())
    }
}
