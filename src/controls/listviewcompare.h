#pragma once
// The report lists' number comparison and caption copy, apart from any
// widget so that list models and views share them.
#include <QString>
#include <QStringList>

namespace kx {

// Compares two number texts ("," ignored; no number counts as 0) exactly at
// any size; values within 0.005 of each other compare equal. -1, 0 or 1.
int CompareNumberTexts(const QString& a, const QString& b);

// Puts the selected rows' captions on the clipboard, one a line; empty
// captions at the start add nothing, and nothing replaces the clipboard then.
void CopyCaptionsToClipboard(const QStringList& captions);

}  // namespace kx
