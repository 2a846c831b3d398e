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

}  // namespace sqltext
}  // namespace kx
