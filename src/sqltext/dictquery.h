#pragma once
// Running the dictionary queries of the text services on a caller's query.
#include <QString>
#include <initializer_list>
#include <utility>

namespace kx {
namespace db {
class Query;
class Param;
}  // namespace db

namespace sqltext {

// A string bind by the client-version rule: ANSI below client 9, wide from 9.
void BindText(db::Param& p, const QString& value);

// Closes the query, sets its text (parameters created from it), binds the
// named values and opens it. Returns whether it returned a row.
bool OpenDictionary(db::Query& q, const QString& sql,
                    std::initializer_list<std::pair<const char*, QString>> binds);

// NLS_LENGTH_SEMANTICS of the session ("BYTE" or "CHAR"); empty when it
// cannot be read.
QString NLSLengthSemantics(db::Query& q);

// The size part of a column type, without brackets.
QString ColumnSizeText(const QString& dataType, const QVariant& dataLength, const QVariant& precision,
                       const QVariant& scale, const QVariant& charLength, const QString& charUsed,
                       const QString& lengthSemantics);

}  // namespace sqltext
}  // namespace kx
