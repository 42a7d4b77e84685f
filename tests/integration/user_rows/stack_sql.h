#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlDatabase;

namespace zuvelo::testing {

// The stack's database itself, for what a test must arrange or read behind the service's back.
QSqlDatabase stackDatabase();
// Runs one statement (parameters bound in order); answers the first column of the first row.
QVariant stackScalar(const QString& sql, const QVariantList& params = {});

}  // namespace zuvelo::testing
