#pragma once
// The report lists' number comparison, apart from any widget so that list
// models can sort by it.
#include <QString>

namespace kx {

// Compares two number texts ("," ignored; no number counts as 0) exactly at
// any size; values within 0.005 of each other compare equal. -1, 0 or 1.
int CompareNumberTexts(const QString& a, const QString& b);

}  // namespace kx
