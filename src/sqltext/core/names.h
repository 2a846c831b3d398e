#pragma once
// Forms of an object name for comparing with the data dictionary.
#include <QString>

namespace kx {

// The name between leading double quotes, with doubled quotes reduced to
// one; a name without a leading quote is returned unchanged.
QString UnquoteName(const QString& Name);

// The form of a name typed by the user: a name holding a double quote loses
// every quote and keeps its case; otherwise upper case unless lower-case
// names are in use.
QString ToDictionaryName(const QString& Name, bool UseLowerName);

// The form of a name found by the statement parser: one trailing ";" removed,
// then unquoted when quoted, else upper case.
QString NormalizeParsedName(const QString& Name);

}  // namespace kx
