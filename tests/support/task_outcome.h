#pragma once

#include "core/error/exceptions.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <type_traits>
#include <variant>

// QCoro::waitFor cannot carry an exception out of a task (it would wait for ever), so tests wait
// for the task's outcome instead: its value, or the text form of what it threw.
template <typename T> struct TaskOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    QString error;  // the thrown error's text form when value is empty

    bool ok() const { return value.has_value(); }
};

template <typename T> QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value.emplace();
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (const std::exception& e) {
        outcome.error = zuvelo::errorText(e);
    }
    co_return outcome;
}

template <typename T> TaskOutcome<T> outcomeOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(captureOutcome(std::move(task)));
}
