#pragma once
// The editors of a chain's rules and steps share this header: the chain's
// owner and name stand where the schema box stands in the other editors, the
// window is one per rule or step of that chain, and a window whose first
// load fails closes without troubling the chain window that opened it.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"

namespace kx {
class TkxStrEdit;
}

namespace kx::sched {

class TfrmChainPartEditor : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // The chain's owner (the schema box of the frame) and the chain's name.
  TkxComboBox* cmbChainSchema() const { return cmbSchema(); }
  TkxStrEdit* txtChainName = nullptr;
  QString ChainOwnerText() const { return SchemaText(); }
  QString ChainNameText() const;

  void ChangedIsNew() override;

 protected:
  TfrmChainPartEditor(IObjectListWindow* connection, const Kind& kind, const QString& chain, QWidget* parent);
  // BuildFrame, then the chain's owner and name in the header.
  void BuildChainFrame();
  // Start under a guard: a failed first load leaves no window and reaches
  // the caller as nullptr (its loop goes on with the next rule or step).
  static bool StartGuarded(TfrmChainPartEditor* w, const QString& owner, const QString& name, int openMode);
  // The key word of one rule or step of one chain.
  static QString PartKey(const QString& word, const QString& chain);
  // The three binds of the rule and step loads.
  void BindChainPart(db::Query& q, const char* nameParam) const;
  int dbVerEx() const;
  void BeforeStart() override;
  // "BEGIN", the drop text, "END;" when the text is not blank.
  void AppendBlock(QStringList& s, const QString& text) const;
  // The frame's delete road with this editor's question and done message.
  void DeleteWith(const QString& question, const QString& done, const std::function<QString(bool force)>& dropText);

  QString FChain;
};

}  // namespace kx::sched
