#pragma once

#include <QString>

#include <expected>
#include <utility>

namespace zuvelo {

// What a repository operation returns instead of throwing. A failure has no value equality:
// callers compare messages when they must.
class Failure {
public:
    enum class Kind { Server, Network, Cache, Parse };

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

protected:
    Failure(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

private:
    Kind m_kind;
    QString m_message;
};

// The remote side answered with an error, or anything that fits no other kind.
struct ServerFailure : Failure {
    explicit ServerFailure(QString message) : Failure(Kind::Server, std::move(message)) {}
};
// The transport did not complete the request.
struct NetworkFailure : Failure {
    explicit NetworkFailure(QString message) : Failure(Kind::Network, std::move(message)) {}
};
// A local store operation failed.
struct CacheFailure : Failure {
    explicit CacheFailure(QString message) : Failure(Kind::Cache, std::move(message)) {}
};
// Content arrived but yielded nothing usable.
struct ParseFailure : Failure {
    explicit ParseFailure(QString message) : Failure(Kind::Parse, std::move(message)) {}
};

template <typename T> using Result = std::expected<T, Failure>;

// The success value of an operation that answers nothing.
struct Unit {};

}  // namespace zuvelo
