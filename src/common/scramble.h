#pragma once
// Hides stored passwords from casual reading (not encryption): the saved
// connections, the connection list file and the tool options keep passwords
// in this form.
#include <QByteArray>
#include <QString>

namespace kx {

// Password bytes (CP932) to a text of table characters only; empty gives empty.
QString ScramblePassword(const QByteArray& password);
// Back to the bytes. Texts from older versions (blank padding) lose leading
// and trailing blanks as they always did; texts written now keep them.
// Too short or undecodable texts give an empty password or some bytes, never an error.
QByteArray UnscramblePassword(const QString& scrambled);

// The same for password text, through the ANSI code page; a password the
// code page cannot hold is kept as UTF-8 with a mark, so nothing is lost.
QString ScramblePasswordText(const QString& password);
QString UnscramblePasswordText(const QString& scrambled);

}  // namespace kx
