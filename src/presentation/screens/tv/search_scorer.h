#pragma once

#include "domain/entities/channel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace zuvelo {

// The relevance of catalogue items to a typed query, for the TV search. Pure and thread-safe:
// the screen runs it on a worker over a shared handle of the catalogue.
class SearchScorer {
public:
    static constexpr qsizetype kResultLimit = 50;

    // The query lower-cased (not trimmed) and its words: the parts between single spaces, empty
    // parts dropped.
    explicit SearchScorer(const QString& query);

    // name equals the query 1000, starts with it 500, holds it 150; group holds it 50; each word
    // in the name 25, in the group 10. Name and group are compared in lower case.
    int score(const Channel& item) const;
    // The same for plain texts (a missing group is the empty text).
    int score(const QString& name, const QString& group) const;

    // The items scoring 1 or more, highest first (equal scores in catalogue order), at most limit.
    // The lower-cased names and groups of the last catalogue ranked are kept for the next query.
    QList<Channel> rank(const QList<Channel>& items, qsizetype limit = kResultLimit) const;

private:
    // The score for a name and group already lower-cased, as UTF-8.
    int scoreFolded(std::string_view name, std::string_view group) const;

    QString m_query;
    QStringList m_words;
    std::string m_queryBytes;
    std::vector<std::string> m_wordBytes;
};

}  // namespace zuvelo
