#pragma once

#include "domain/entities/channel.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    QList<Channel> rank(const QList<Channel>& items, qsizetype limit = kResultLimit) const;

private:
    int scoreAscii(QUtf8StringView name, QUtf8StringView group) const;

    QString m_query;
    QStringList m_words;
    // The query and words as bytes when the query is ASCII: items are then compared on their
    // UTF-8 texts without making a QString of each.
    bool m_ascii = false;
    QByteArray m_queryBytes;
    QList<QByteArray> m_wordBytes;
};

}  // namespace zuvelo
