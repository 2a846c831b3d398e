#pragma once
// The workbench's own small documents (report definitions, user commands,
// test-data settings): where they lie, how they are written, and how every
// reader accepts or refuses a file. One framing for all of them:
//   <KXDOC KXDOC-VERSION="2">
//     <CONTENT attributes...>
//       <CHILD attributes.../>
//     </CONTENT>
//   </KXDOC>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kx::kxdoc {

// The messages of a file that cannot be read.
QString ParseMessage();    // not well-formed XML (or not readable at all)
QString VersionMessage();  // another root element, or a version above 2

// An element with attributes (in the order they were set or read) and
// child elements; documents hold no text content.
struct Element {
  QString name;
  QList<QPair<QString, QString>> attributes;
  QList<Element> children;

  Element() = default;
  explicit Element(QString n) : name(std::move(n)) {}
  bool has(const QString& attr) const;
  QString value(const QString& attr) const;  // empty when absent
  // An integer attribute; absent or not a number reads as `fallback`.
  int intValue(const QString& attr, int fallback = 0) const;
  Element& set(const QString& attr, const QString& v);
  Element& set(const QString& attr, int v);
  Element& add(const QString& childName);
};

enum class Status { Ok, ParseError, Unsupported };

struct Document {
  Status status = Status::ParseError;
  double version = 0;
  // Every child of the root named as the content element, in document order.
  QList<Element> contents;
  bool ok() const { return status == Status::Ok; }
  // ParseMessage() or VersionMessage(); empty when ok.
  QString message() const;
  // The first content element; an empty element (all defaults) when none.
  Element first() const { return contents.isEmpty() ? Element() : contents.first(); }
};

// Reads a document. `unreadableVersion` is what an absent or non-numeric
// version counts as (99.9 refuses such a file; the command menu passes 0).
// A document with a DTD is a parse failure, so no entity is ever expanded.
Document Read(const QString& path, const QString& contentName, double unreadableVersion = 99.9);
// Parses document text (the same rules as Read).
Document Parse(const QByteArray& text, const QString& contentName, double unreadableVersion = 99.9);

// The document text the writer produces: no declaration, one element per
// line, two blanks of indentation per level, line breaks inside values as
// character references.
QByteArray Serialize(const Element& content);
// Writes the document to `path`, creating its folder with every missing
// parent and replacing an existing file. False with a message on failure.
bool Write(const QString& path, const Element& content, QString* error);

// Document folders and names, matched without regard to letter case.
// The existing sub-folder of `base` named `name` in any case; empty when none.
QString FindFolder(const QString& base, const QString& name);
// The folder to write into: the existing one in any case, else base + name.
// Ends with "/".
QString WriteFolder(const QString& base, const QString& name);
// Plain, visible files of `folder` whose extension is `ext` (any case).
QStringList List(const QString& folder, const QString& ext);
// The document `name` with extension `ext` in `folder`: the exact name
// first, else one that differs only in case; empty when none.
QString FindFile(const QString& folder, const QString& name, const QString& ext);
// The same over every sub-folder of `base` whose name differs from
// `folderName` only in case: such folders are one document folder.
QStringList ListDocuments(const QString& base, const QString& folderName, const QString& ext);
QString FindDocument(const QString& base, const QString& folderName, const QString& name, const QString& ext);
// The name shown for a document file: its file name without the last
// extension ("a.b.def" -> "a.b").
QString DocumentName(const QString& path);

}  // namespace kx::kxdoc
