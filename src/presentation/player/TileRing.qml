import QtQuick
import Zuvelo.Theme

// The focus ring of a tile in the rows beneath the player, laid over its picture: a box's own
// border is drawn beneath its children, where the picture would hide it.
Rectangle {
    anchors.fill: parent
    radius: parent.radius
    color: "transparent"
    border.color: AppTheme.primary
    border.width: 3
}
