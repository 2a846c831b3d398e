#pragma once
// The list index error of the string lists behind the grids and lists.
#include <QString>
#include <stdexcept>

namespace kx {

class EListIndexError : public std::runtime_error {
 public:
  explicit EListIndexError(int index)
      : std::runtime_error(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index).toStdString()),
        index_(index) {}
  int index() const { return index_; }
  QString message() const { return QString::fromStdString(what()); }

 private:
  int index_;
};

}  // namespace kx
