#pragma once
// One entry of the object list: the row's texts kept in one string and the
// object type code as a plain integer, the icon looked up when painted.
// A list of 100,000 objects must not carry a variant per cell.
#include <QByteArray>
#include <QTreeWidgetItem>

namespace kx {

class TObjectListItem : public QTreeWidgetItem {
 public:
  static constexpr int ItemType = QTreeWidgetItem::UserType + 20;
  explicit TObjectListItem(int image = -1) : QTreeWidgetItem(ItemType), image_(image) {}

  QVariant data(int column, int role) const override;
  void setData(int column, int role, const QVariant& value) override;
  QTreeWidgetItem* clone() const override;

  // Replaces every text at once (caption first); faster than setText per cell.
  void SetTexts(const QStringList& texts);
  QStringList Texts() const;
  int ImageIndex() const { return image_; }
  // The number of cells held; the base item's column count stays 0, so no
  // per-column storage is kept (the list sorts through its compare hook).
  int CellCount() const { return cells_; }

 private:
  QString cell(int column) const;
  void setCell(int column, const QString& text);

  int image_;
  quint16 cells_ = 0;
  QByteArray texts_;  // the cells in UTF-8, joined by the unit separator
};

}  // namespace kx
