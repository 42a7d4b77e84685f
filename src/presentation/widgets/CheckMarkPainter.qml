import QtQuick

// A tick that draws itself as `progress` goes from 0 to 1: first the short stroke, then the long
// one, with round caps.
Canvas {
    id: canvas
    property real progress: 0
    property color color: "#00829B"

    onProgressChanged: requestPaint()
    onColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (progress <= 0)
            return
        const w = width, h = height
        const ax = 0.25 * w, ay = 0.5 * h
        const bx = 0.45 * w, by = 0.7 * h
        const cx = 0.75 * w, cy = 0.3 * h
        ctx.strokeStyle = color
        ctx.lineWidth = 4
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        ctx.moveTo(ax, ay)
        if (progress <= 0.5) {
            const t = progress * 2
            ctx.lineTo(ax + (bx - ax) * t, ay + (by - ay) * t)
        } else {
            const t = progress * 2 - 1
            ctx.lineTo(bx, by)
            ctx.lineTo(bx + (cx - bx) * t, by + (cy - by) * t)
        }
        ctx.stroke()
    }
}
