pragma Singleton
import QtQuick

// Where the window's snack bar is, for the pages' bars to hand their messages to.
QtObject {
    property Item bar: null
}
