/*
 * Shared groundwork of the chain rule and step editors, on top of the object editor frame. The
 * constructor's key word (kind word plus chain) is the same key Open passes to BringForward, so a
 * second open of the same part finds the first window. BuildChainFrame adds the chain name beside
 * the owner box. The other helpers bind the load query, wrap generated text in blocks and run a
 * confirmed drop. Subclasses build the frame in their constructors and reach Start through
 * StartGuarded.
 */
#include "scheduler/windows/chainparteditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/jobeditlogic.h"

namespace kx::sched {

TfrmChainPartEditor::TfrmChainPartEditor(IObjectListWindow* connection, const Kind& kind, const QString& chain,
                                         QWidget* parent)
    : TfrmObjectEditor(connection, kind, parent), FChain(chain) {
  // Matches the key that Open builds with PartKey, so each part of each chain has its own key.
  FKeyWord = PartKey(kind.captionWord, chain);
}

QString TfrmChainPartEditor::PartKey(const QString& word, const QString& chain) {
  // The separator character keeps the kind word and the chain name apart within the key.
  return word + QLatin1Char('\x1e') + chain;
}

void TfrmChainPartEditor::BuildChainFrame() {
  BuildFrame();
  QWidget* header = pnlName();
  // The schema label is found by its caption; if no label matches, nothing is renamed.
  for (QLabel* l : header->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("スキーマ")) {
      l->setText(QStringLiteral("チェーン所有者"));
      l->setObjectName(QStringLiteral("lblChainOwner"));
    }
  txtChainName = new TkxStrEdit(header);
  txtChainName->setObjectName(QStringLiteral("txtChainName"));
  txtChainName->setMinimumWidth(140);
  txtChainName->setReadOnly(true);
  txtChainName->setText(FChain);
  // The chain name is inserted only into a horizontal header layout, though the read-only edit is
  // created either way. Label and edit go right after the owner box; if that box is not in the
  // layout, indexOf gives -1 and they go first.
  if (auto* l = qobject_cast<QHBoxLayout*>(header->layout())) {
    auto* label = new QLabel(QStringLiteral("チェーン名"), header);
    label->setObjectName(QStringLiteral("lblChainName"));
    const int at = l->indexOf(cmbSchema()) + 1;
    l->insertWidget(at, label);
    l->insertWidget(at + 1, txtChainName);
  }
}

QString TfrmChainPartEditor::ChainNameText() const { return txtChainName->text().trimmed(); }

// 0 when the window has no owner link.
int TfrmChainPartEditor::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

void TfrmChainPartEditor::BeforeStart() {
  // The owner is the chain's: never chosen here.
  cmbSchema()->setEnabled(false);
  txtChainName->setEnabled(false);
}

void TfrmChainPartEditor::ChangedIsNew() {
  TfrmObjectEditor::ChangedIsNew();
  // The script page is not offered: a rule or step is edited on its definition.
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
  if (IsNew()) return;
  // An existing part's title reads kind - owner.chain.name @ database; a new part keeps its title.
  const QString db = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
  setWindowTitle(FKind.captionWord + QStringLiteral(" - ") + ChainOwnerText() + QLatin1Char('.') + ChainNameText() +
                 QLatin1Char('.') + NameText() + QStringLiteral(" @ ") + db);
}

bool TfrmChainPartEditor::StartGuarded(TfrmChainPartEditor* w, const QString& owner, const QString& name,
                                       int openMode) {
  // Set to true only when Start returned without throwing.
  bool started = false;
  // The load's own message has been shown; the error is not passed on.
  ui::guarded([&] {
    w->Start(owner, name, openMode);
    started = true;
  });
  return started;
}

void TfrmChainPartEditor::BindChainPart(db::Query& q, const char* nameParam) const {
  q.paramByName(QStringLiteral("OWNER")).setAsWideString(ChainOwnerText());
  q.paramByName(QStringLiteral("CHAIN_NAME")).setAsWideString(ChainNameText());
  q.paramByName(QLatin1String(nameParam)).setAsWideString(NameText());
}

void TfrmChainPartEditor::AppendBlock(QStringList& s, const QString& text) const {
  // Blank text adds nothing, so no empty BEGIN … END; block is sent.
  if (TrimWhite(text).isEmpty()) return;
  s << QStringLiteral("BEGIN") << ScriptLines(text) << QStringLiteral("END;");
}

void TfrmChainPartEditor::DeleteWith(const QString& question, const QString& done,
                                     const std::function<QString(bool)>& dropText) {
  if (IsNew()) return;
  // FORCE stays off unless ticked, and the question defaults to No.
  bool force = false;
  if (MessageBoxWithChecks(question, ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("FORCE オプション"), &force}}) != ui::IDYES)
    return;
  {
    // The wait cursor lasts only through the execution, ending before the done message appears.
    ui::WaitCursor wait;
    QStringList s;
    AppendBlock(s, dropText(force));
    OwnerLink()->ExecuteSQL(s.join(QStringLiteral("\r\n")));
  }
  AppMessageBox(done, ui::MB_ICONINFORMATION);
  SetModified(false);
  actExitExecute();
}

}  // namespace kx::sched
