#pragma once
// The built-in list of SQL and PL/SQL reserved words.
#include <QStringList>
#include <QStringView>

namespace kx {

// Appends the built-in words to the list, in their built-in order. Does not
// clear or sort the list.
void SetDefaultReservedWords(QStringList& list);

// Number of built-in words.
int DefaultReservedWordCount();

// True when the word is a built-in reserved word, compared without regard to case.
bool IsDefaultReservedWord(QStringView word);
// The same for a word already in upper case.
bool IsDefaultReservedWordUpper(const QString& upperWord);

}  // namespace kx
