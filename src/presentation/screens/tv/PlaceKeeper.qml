import QtQuick

// Keeps the user's place in an item view whose keyed list model is reset under it (a reloaded
// catalogue, a regrouped list): the scroll position, and the focused item, found again by its
// key. Lists that only grow or refresh their items are updated in place by the model itself.
QtObject {
    id: keeper

    // The ListView or GridView, and its KeyedListModel.
    property Item view
    property var model
    // The owner's focused index; moved() tells it where that item went.
    property int focusedIndex: 0
    signal moved(int index)

    property string _key
    property real _contentY: 0
    property real _originY: 0

    property Connections _watch: Connections {
        target: keeper.model
        function onAboutToBeReplaced() {
            keeper._key = keeper.model.keyAt(keeper.focusedIndex)
            keeper._contentY = keeper.view.contentY
            keeper._originY = keeper.view.originY
        }
        function onReplaced() {
            const view = keeper.view
            // The same distance from the content's start (a reset lays the content out afresh, from
            // another origin).
            const top = view.originY - view.topMargin
            const bottom = Math.max(top, view.originY + view.contentHeight + view.bottomMargin - view.height)
            const wanted = keeper._contentY - keeper._originY + view.originY
            view.contentY = Math.max(top, Math.min(wanted, bottom))
            const index = keeper._key.length > 0 ? keeper.model.indexOfKey(keeper._key) : -1
            if (index >= 0 && index !== keeper.focusedIndex) {
                keeper.moved(index)
                view.positionViewAtIndex(index, GridView.Contain)
            }
        }
    }
}
