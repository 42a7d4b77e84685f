import QtQuick

// Stands in for the film's detail page: it keeps what it was opened with.
Rectangle {
    objectName: "detailStub"
    property var movie
    color: "black"
}
