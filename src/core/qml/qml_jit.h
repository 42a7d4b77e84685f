#pragma once

namespace zuvelo {

// Runs the QML engines' JavaScript in Qt's interpreter only. Qt 6.4's JIT, which takes over a
// function after a few calls, loses the value of a property assignment (`item.text = value`):
// when the next instruction saves it, a raw machine word lands where the garbage collector
// expects a JavaScript value, and a collection at that moment crashes the process or marks
// memory it does not own. Bindings compiled ahead of time stay native. Call it before the
// first QML engine is created.
void disableQmlJit();

}  // namespace zuvelo
