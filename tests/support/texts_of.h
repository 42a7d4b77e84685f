#pragma once

#include <QStringList>

#include <functional>

// One text field of every record of a list, in list order: textsOf(channels, &Channel::id).
template <typename List, typename Field> QStringList textsOf(const List& records, Field field)
{
    QStringList out;
    for (const auto& record : records)
        out << std::invoke(field, record);
    return out;
}
