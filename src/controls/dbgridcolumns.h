#pragma once
// The column settings of the data grids: order, widths, visibility, titles,
// pick lists. Kept by field name so they outlive a reopened query and can be
// saved to a file and read back after a restart.
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

class QIODevice;

namespace kx {

// A grid operation that cannot be carried out (also a column file that cannot
// be read).
class EInvalidGridOperation : public std::runtime_error {
 public:
  explicit EInvalidGridOperation(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum class TDBGridColumnsState { csDefault, csCustomized };

struct TColumn {
  QString FieldName;
  QString TitleCaption;  // empty: the field name
  int Width = -1;        // -1: the grid's default
  bool Visible = true;
  bool ReadOnly = false;
  QStringList PickList;
  int DropDownRows = 7;
  TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;

  QString Caption() const { return TitleCaption.isEmpty() ? FieldName : TitleCaption; }
  bool operator==(const TColumn&) const = default;
};

class TDBGridColumns {
 public:
  int Count() const { return int(cols_.size()); }
  bool IsEmpty() const { return cols_.isEmpty(); }
  // Empty: the grid shows the query's fields as they come.
  TDBGridColumnsState State() const {
    return cols_.isEmpty() ? TDBGridColumnsState::csDefault : TDBGridColumnsState::csCustomized;
  }
  TColumn& GetColumn(int i) { return cols_[i]; }
  const TColumn& GetColumn(int i) const { return cols_[i]; }
  void SetColumn(int i, const TColumn& c) { cols_[i] = c; }
  // Adds a column for the field; an existing column of that name is returned
  // instead, so a field never gets two columns.
  TColumn& Add(const QString& fieldName);
  void Clear() { cols_.clear(); }
  void Move(int from, int to);
  // By field name, without regard to case (Oracle names); -1 when absent.
  int IndexOf(const QString& fieldName) const;
  const TColumn* Find(const QString& fieldName) const;
  void RestoreDefaults();
  bool operator==(const TDBGridColumns&) const = default;

  // Reading checks the whole text first and leaves the columns untouched when
  // it is not a column file; EInvalidGridOperation says why.
  void SaveToStream(QIODevice& out) const;
  void LoadFromStream(QIODevice& in);
  void SaveToFile(const QString& path) const;
  void LoadFromFile(const QString& path);

 private:
  QVector<TColumn> cols_;
};

}  // namespace kx
