/*
 * Turns remote keys and directions into index moves and focus moves for QML. The index functions
 * work on numbers alone and leave applying the result to the caller, while handleDPadKey passes
 * arrows on to moveFocus, which compares item positions in the scene and shifts the active focus
 * itself. Directions come from QML as plain ints and pass through fromInt before use. The class
 * keeps no state of its own between calls.
 */
#include "presentation/screens/tv/tv_focus.h"

#include "core/utils/tv_focus_helper.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuvelo {
namespace {

// Rejects None (-1) and anything above 3, so the cast yields only directions that the switch in
// moveFocus handles.
std::optional<NavigationDirection> fromInt(int direction)
{
    if (direction < 0 || direction > 3)
        return std::nullopt;
    return NavigationDirection(direction);
}

// Walks depth first. A hidden, disabled or excluded child is skipped with its whole subtree, but
// one that is merely no tab stop is still searched, since its descendants may be.
void collectFocusable(QQuickItem* item, QQuickItem* exclude, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || !child->isEnabled() || child == exclude)
            continue;
        if (child->activeFocusOnTab())
            out.append(child);
        collectFocusable(child, exclude, out);
    }
}

}  // namespace

int TVFocus::toDirection(int key) const
{
    const auto direction =
        KeyToDirection::toDirection(KeyToDirection::inReadingOrder(key, QGuiApplication::layoutDirection()));
    return direction ? int(*direction) : None;
}

bool TVFocus::isSelect(int key) const
{
    return KeyToDirection::isSelect(key);
}

int TVFocus::moveInGrid(int index, int count, int columns, int direction, bool exitUp) const
{
    const auto d = fromInt(direction);
    if (!d)
        return index;
    return TVFocusManager::moveInGrid(index, count, columns, *d, exitUp).value_or(-1);
}

int TVFocus::moveInList(int index, int direction, int count) const
{
    const auto d = fromInt(direction);
    return d ? TVFocusManager::navigate1D(index, *d, count).index : index;
}

int TVFocus::columnsFor(qreal width, qreal cell, qreal spacing, int maxColumns) const
{
    // The negated comparisons also catch NaN, and an infinite width must not reach the int
    // conversion below.
    if (!(width > 0) || !(cell > 0) || !std::isfinite(width))
        return 1;
    // The added spacing stands for the gap the last column does not need. With width 980, cell 200
    // and spacing 20 this gives 1000 / 200 = 5 columns; without it, 4.9 would round down to 4.
    const int columns = int(std::floor((width + spacing) / cell));
    // The inner max keeps the upper bound at 1 or more, as std::clamp requires bounds in order.
    return std::clamp(columns, 1, std::max(maxColumns, 1));
}

bool TVFocus::handleDPadKey(QQuickItem* item, int key, bool autoRepeat, const QJSValue& onSelect) const
{
    const auto action = TVFocusHelper::dpadAction(key, true, autoRepeat);
    switch (action.kind) {
    case TVFocusHelper::DPadAction::move:
        // The result is ignored: an arrow counts as used even when no item lies that way.
        moveFocus(item, int(action.direction));
        return true;
    case TVFocusHelper::DPadAction::select:
        if (onSelect.isCallable())
            onSelect.call();
        return true;
    case TVFocusHelper::DPadAction::consume:
        return true;
    case TVFocusHelper::DPadAction::notHandled:
        break;
    }
    return false;
}

bool TVFocus::moveFocus(QQuickItem* item, int direction) const
{
    const auto d = fromInt(direction);
    if (!item || !d)
        return false;
    // Starts at the parent, so an item that is itself a focus scope looks among its neighbours and
    // not inside itself.
    QQuickItem* scope = item->parentItem();
    while (scope && !scope->isFocusScope())
        scope = scope->parentItem();
    if (!scope)
        scope = item->window() ? item->window()->contentItem() : nullptr;
    if (!scope)
        return false;

    QList<QQuickItem*> candidates;
    collectFocusable(scope, item, candidates);
    const QRectF from = item->mapRectToScene(item->boundingRect());
    const QPointF origin = from.center();
    QQuickItem* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QQuickItem* candidate : std::as_const(candidates)) {
        if (item->isAncestorOf(candidate) || candidate->isAncestorOf(item))
            continue;
        const QRectF to = candidate->mapRectToScene(candidate->boundingRect());
        const QPointF c = to.center();
        double along = 0;
        double across = 0;
        switch (*d) {
        case NavigationDirection::up:
            along = origin.y() - c.y();
            across = std::abs(c.x() - origin.x());
            break;
        case NavigationDirection::down:
            along = c.y() - origin.y();
            across = std::abs(c.x() - origin.x());
            break;
        case NavigationDirection::left:
            along = origin.x() - c.x();
            across = std::abs(c.y() - origin.y());
            break;
        case NavigationDirection::right:
            along = c.x() - origin.x();
            across = std::abs(c.y() - origin.y());
            break;
        }
        // Centres must differ by more than half a unit along the direction, which drops items
        // level with the current one.
        if (along <= 0.5)
            continue;                             // not in that direction
        // Sideways distance counts double: an item 100 ahead and in line scores 100, one 40 ahead
        // but 50 aside scores 140 and loses. On a tie the strict comparison keeps the first one
        // collected.
        const double score = along + 2 * across;  // prefer items in line with the current one
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    if (!best)
        return false;
    best->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace zuvelo
