import QtQuick
import Zuvelo.Theme

// The scan window over the picture: a centred square of 0.7 × the shorter side with rounded
// corners (a desktop window is wider than high), the rest dimmed, its outline and four corner
// marks in the primary colour. `bottomReserve` keeps the square clear of what the page puts at
// its bottom. A guide only: the whole picture is read.
Canvas {
    id: canvas
    property real bottomReserve: 0
    readonly property real side: 0.7 * Math.min(width, height - bottomReserve)
    readonly property real windowLeft: (width - side) / 2
    readonly property real windowTop: (height - bottomReserve - side) / 2

    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onBottomReserveChanged: requestPaint()

    function roundedWindow(ctx) {
        const r = 12
        ctx.beginPath()
        ctx.moveTo(windowLeft + r, windowTop)
        ctx.arcTo(windowLeft + side, windowTop, windowLeft + side, windowTop + side, r)
        ctx.arcTo(windowLeft + side, windowTop + side, windowLeft, windowTop + side, r)
        ctx.arcTo(windowLeft, windowTop + side, windowLeft, windowTop, r)
        ctx.arcTo(windowLeft, windowTop, windowLeft + side, windowTop, r)
        ctx.closePath()
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = Qt.rgba(0, 0, 0, 0.54)
        ctx.fillRect(0, 0, width, height)
        ctx.globalCompositeOperation = "destination-out"
        roundedWindow(ctx)
        ctx.fill()
        ctx.globalCompositeOperation = "source-over"
        ctx.strokeStyle = AppTheme.primary
        ctx.lineWidth = 3
        roundedWindow(ctx)
        ctx.stroke()
        ctx.lineWidth = 6
        ctx.lineCap = "round"
        const l = 30, right = windowLeft + side, bottom = windowTop + side
        const marks = [[windowLeft, windowTop, 1, 1], [right, windowTop, -1, 1], [windowLeft, bottom, 1, -1], [right, bottom, -1, -1]]
        for (const m of marks) {
            ctx.beginPath()
            ctx.moveTo(m[0] + m[2] * l, m[1])
            ctx.lineTo(m[0], m[1])
            ctx.lineTo(m[0], m[1] + m[3] * l)
            ctx.stroke()
        }
    }
}
