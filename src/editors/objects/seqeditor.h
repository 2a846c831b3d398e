#pragma once
// The sequence editor: definition page over SeqDefinition, ALTER from the
// differences to the loaded definition, a new start value as RESTART on
// servers from 18 (drop, create and grants given back before), the advance
// and restart actions.
#include "editors/tables/editorskeleton.h"
#include "editors/objects/seqddl.h"

class QLabel;

namespace kx {
class TkxCheckBox;
class TkxNumEdit;
}  // namespace kx

namespace kx::objeditors {

class TfrmSeq : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // The window for the object (nullptr when one was already open: it is
  // brought to the front). An empty name opens a new sequence.
  static TfrmSeq* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode);
  // The CREATE script of the sequence, written without a window.
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);

  void actIncExecute();
  void actResetExecute();

  // The definition as the controls hold it.
  SeqDefinition Current() const;
  const SeqDefinition& Loaded() const { return FLoaded; }

  QLabel* pnlCurrent() const { return FpnlCurrent; }
  QLabel* lblLastNo() const { return FlblLastNo; }
  TkxNumEdit* txtLastNo() const { return FtxtLastNo; }
  TkxNumEdit* txtMin() const { return FtxtMin; }
  TkxNumEdit* txtMax() const { return FtxtMax; }
  TkxNumEdit* txtInc() const { return FtxtInc; }
  TkxNumEdit* txtCache() const { return FtxtCache; }
  TkxCheckBox* chkNoMin() const { return FchkNoMin; }
  TkxCheckBox* chkNomax() const { return FchkNomax; }
  TkxCheckBox* chkCycle() const { return FchkCycle; }
  TkxCheckBox* chkOrder() const { return FchkOrder; }
  TkxCheckBox* chkScalable() const { return FchkScalable; }
  TkxCheckBox* chkExtend() const { return FchkExtend; }
  QAction* actInc() const { return FactInc; }
  QAction* actReset() const { return FactReset; }

 protected:
  explicit TfrmSeq(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  bool IsCreate() const override;
  void BuildGrants(QStringList& s) override;
  QString DeleteStatement() const override;
  void IsNewChanged() override;

 private:
  void buildDefine();
  void setDefinition(const SeqDefinition& d);
  void applyBoxStates();
  int dbVer() const;
  QString fullName() const;  // always qualified

  SeqDefinition FLoaded;
  QLabel* FlblCurrent = nullptr;
  QLabel* FpnlCurrent = nullptr;
  QLabel* FlblLastNo = nullptr;
  TkxNumEdit* FtxtLastNo = nullptr;
  TkxNumEdit* FtxtMin = nullptr;
  TkxNumEdit* FtxtMax = nullptr;
  TkxNumEdit* FtxtInc = nullptr;
  TkxNumEdit* FtxtCache = nullptr;
  TkxCheckBox* FchkNoMin = nullptr;
  TkxCheckBox* FchkNomax = nullptr;
  TkxCheckBox* FchkCycle = nullptr;
  TkxCheckBox* FchkOrder = nullptr;
  TkxCheckBox* FchkScalable = nullptr;
  TkxCheckBox* FchkExtend = nullptr;
  QAction* FactInc = nullptr;
  QAction* FactReset = nullptr;
  QWidget* FbtnInc = nullptr;
  QWidget* FbtnReset = nullptr;
};

}  // namespace kx::objeditors
