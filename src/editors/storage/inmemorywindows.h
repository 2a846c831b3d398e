#pragma once
// The In-Memory frame (table, materialized view, tablespace and partition
// In-Memory settings) and the dialog for one partition or subpartition.
//
// Hosts: construct with the host window; on load ShowData(TABLE / MVIEW /
// TABLESPACE, schema, name, "", "", an unused record, isNew) and clear the
// window's Modified; for CREATE set IsNewObj and IsForce to true around
// GetSource; for ALTER call GetSource last with IsNewObj false; at compile
// Check(); after a successful run SetSave(true) and reload. The table host
// hands its column grid through SetColumnSource.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "editors/storage/inmemoryclause.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace kx {

class TkxForm;
class TkxCheckBox;
class TkxComboBox;
class TkxNumEdit;
class TkxStringGrid;

class TfraInMemory : public QWidget {
  Q_OBJECT
 public:
  explicit TfraInMemory(TkxForm* host, QWidget* parent = nullptr);
  ~TfraInMemory() override;

  void ShowData(TObjectType type, const QString& schema, const QString& objName, const QString& ptName,
                const QString& subPtName, const GTIMPTInf& imInf, bool newObj);
  void GetSource(QStringList& s);
  // Warns, focuses and aborts silently on a faulty column row.
  void Check();
  bool IsChange();
  void SetSave(bool value);
  void SetIsForce(bool value);
  void SetIsNewObj(bool value);
  void SetIsDropCreate(bool value);
  // Whether the host window's source page is active (for the re-create warning).
  void SetSourcePageActive(std::function<bool()> f);
  // The table host's column rows: name, type, length, required ("1"),
  // default, comment; its empty entry row left out.
  void SetColumnSource(std::function<QList<QStringList>()> f);
  // Schema and name as the host window shows them now (inline mode).
  void SetNameSource(std::function<void(QString& schema, QString& name)> f);

  // The state as the controls stand (for hosts and tests).
  const InMemoryClauseModel& Model();
  GTIMPTInf DialogResult();

  TkxCheckBox* chkTBLUse() const;
  TkxCheckBox* chkCOLUse() const;
  TkxComboBox* cmbTBLComp() const;
  TkxComboBox* cmbTBLPriority() const;
  TkxComboBox* cmbTBLDistribute() const;
  TkxComboBox* cmbTBLDuplicate() const;
  TkxComboBox* cmbAllComp() const;
  TkxStringGrid* grdColumn() const;
  QGroupBox* grpSize() const;
  QGroupBox* grpColumn() const;
  QLabel* lblGrant() const;
  QPushButton* btnAllSelect() const;
  QPushButton* btnAllRelease() const;
  QPushButton* btnAllComp() const;
  QPushButton* btnCalcSize() const;
  TkxNumEdit* txtDataLen() const;
  TkxNumEdit* txtRecCnt() const;
  QLabel* lblImSize() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

class TfrmInmemory {
 public:
  // Dialog "frmInmemory" ("IM列ストアの設定") for one partition (subPtName
  // empty) or subpartition. On OK `imInf` takes the settings and the clause.
  static bool ShowWindow(TkxForm* owner, int callObjType, const QString& schema, const QString& objName,
                         const QString& ptName, const QString& subPtName, bool newObj, GTIMPTInf& imInf);
};

}  // namespace kx
