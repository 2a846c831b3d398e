#pragma once
// Small file services: file-name cleaning and numbering, known extensions,
// the text encoding of written files and the WHERE-condition history.
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "platform/text/encoding.h"

namespace kx {

// A file that could not be read or written, or a folder not created.
class EFileError : public std::runtime_error {
 public:
  explicit EFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }
 private:
  QString message_;
};

// Removes / * ? \ : < > " | (not replaced).
QString RemoveInvalidFileChars(const QString& name);

// The name itself when free, else name01.ext .. name99.ext, then name100.ext
// and on: never a name that exists.
QString GetUniqueFileName(const QString& fileName);

// True when the extension of the file-name part (lower-cased) is a known one.
bool IsKnownFileExt(const QString& fileName);

// The encoding of written files chosen by the option Encoding.
text::Encoding GetFileEncoding();
text::Encoding GetFileEncoding(int encodingOption);

// The text as it survives the file encoding: only the ANSI code page loses
// characters; the Unicode encodings keep the text whole.
QString ConvertToFileEncoding(const QString& text);
QString ConvertToFileEncoding(const QString& text, int encodingOption);

// The history file of an object's WHERE conditions inside `folder`
// (schema + "." + object + ".ini", cleaned so it stays in the folder).
QString WhereHistoryFileName(const QString& folder, const QString& schema, const QString& objectName);

// Up to 20 conditions, newest first. The work-files folder (option TempDir)
// is used unless a folder is given. Errors raise EFileError.
void LoadWhereHistory(const QString& schema, const QString& objectName, QStringList& conditions);
void LoadWhereHistory(const QString& folder, const QString& schema, const QString& objectName,
                      QStringList& conditions);
// Writes the list whole: the file holds exactly the first 20 conditions.
void SaveWhereHistory(const QString& schema, const QString& objectName, const QStringList& conditions);
void SaveWhereHistory(const QString& folder, const QString& schema, const QString& objectName,
                      const QStringList& conditions);

}  // namespace kx
