#pragma once
// Splits one SQL statement into its kind, items, tables, ORDER BY items and
// the tokens of its conditions. A left-to-right scan, not a grammar.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace kx {

enum TkxSQLType : unsigned char {
  sqltNone = 0,
  sqltSelect = 1,
  sqltInsert = 2,
  sqltUpdate = 3,
  sqltDelete = 4,
  sqltCreateView = 5,
};

// Raised by the statement parser; carries the caller's message unchanged.
class ESQLParseError : public std::runtime_error {
 public:
  explicit ESQLParseError(const QString& msg)
      : std::runtime_error(msg.toStdString()), message_(msg) {}
  const QString& message() const { return message_; }
 private:
  QString message_;
};

// A bad index into a parse list.
class EParseListIndexError : public std::out_of_range {
 public:
  explicit EParseListIndexError(int index);
  const QString& message() const { return message_; }
  int index() const { return index_; }
 private:
  QString message_;
  int index_;
};

struct TkxParseItem {
  QString FObjectName;
  QString FAlias;
};

// A list of (object name, alias) pairs that grows in steps like the class
// library's lists, so capacities are predictable.
class TkxParseList {
 public:
  TkxParseList() = default;
  TkxParseList(const TkxParseList&) = delete;
  TkxParseList& operator=(const TkxParseList&) = delete;

  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  void SetCapacity(int Value);

  int Add(const QString& AObjectName, const QString& AAlias);
  void Insert(int Index, const QString& AObjectName, const QString& AAlias);
  void Delete(int Index);
  void Clear();
  int IndexOf(const QString& AObjectName, const QString& AAlias) const;

  const QString& GetObjectName(int Index) const;
  const QString& GetAlias(int Index) const;
  void SetObjectName(int Index, const QString& Value);
  void SetAlias(int Index, const QString& Value);

 private:
  void Grow();
  void CheckIndex(int Index) const;

  std::vector<TkxParseItem> FList;  // size() == FCapacity
  int FCount = 0;
  int FCapacity = 0;
};

// Parses one statement, appending to the lists given (it never clears
// them). An empty ErrorMessage selects lenient mode. Returns the kind found.
// Raises ESQLParseError carrying ErrorMessage; the lists keep what was added
// before the error.
TkxSQLType ParseSQLStatement(const QString& SQL, TkxParseList& Items, TkxParseList& Tables,
                             TkxParseList& OrderBy, QStringList& Where, QStringList& GroupBy,
                             QStringList& Having, const QString& ErrorMessage, QString& ViewName);

}  // namespace kx
