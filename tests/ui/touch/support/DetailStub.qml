import QtQuick

// Stands in for a detail page: it keeps what it was opened with.
Rectangle {
    objectName: "detailStub"
    property var channel
    property var movie
    color: "black"
}
