/*
 * Builds and runs the modal editor for one database's script name table, a table of owner, object
 * name, object type and script name rows. ShowWindow puts a TfrmNameTable in a dialog and calls
 * cmbDBNameSelect. That binds the chosen connection, reads the database's stored entry from
 * ScriptOption.NameTable and loads the rows through Reload and ReloadGrid into the TfraData frame.
 * Editing either name box closes the grid until the next reload. btnCommitClick checks the typed
 * table, can create and fill it, checks its columns with a query, and then writes the entry back
 * for the database.
 */
#include "tools/nametable.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "tools/nametablesql.h"

namespace kx::tools {

namespace {
// A name box that fills its list when it drops down.
class NameTableBox : public TkxComboBox {
 public:
  using TkxComboBox::TkxComboBox;
  // Runs just before the list opens so the list is rebuilt from the server each time; null means
  // no refresh.
  std::function<void()> onDropDown;
  // The refresh runs through ui::guarded before the popup shows, so the popup opens with the fresh
  // items.
  void showPopup() override {
    if (onDropDown) ui::guarded(onDropDown);
    TkxComboBox::showPopup();
  }
};

// Reads the connection window that the selected connection item keeps in its data as an integer;
// gives null for a null box or when no item is selected.
IObjectListWindow* ntLinkOf(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return nullptr;
  return reinterpret_cast<IObjectListWindow*>(combo->currentData().value<quintptr>());
}
}  // namespace

// Lays out a toolbar holding commit, exit, the connection box and the schema and name boxes, with
// the data frame below it. It then wires the handlers and fills the connection list. The owner's
// widget, when there is one, is the form's owner object.
TfrmNameTable::TfrmNameTable(IObjectListWindow* owner, QWidget* parent)
    : TkxForm(owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr, parent) {
  setObjectName(QStringLiteral("frmNameTable"));
  resize(951, 406);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  btnCommit = new QToolButton(tolCmd);
  btnCommit->setObjectName(QStringLiteral("btnCommit"));
  btnCommit->setText(QStringLiteral("登録(&C)"));
  btnCommit->setIcon(app::ActionImage(15));
  btnCommit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnCommit->setMinimumWidth(78);
  // The commit button also drops down the menu holding the initial-data action.
  btnCommit->setPopupMode(QToolButton::MenuButtonPopup);
  popDataGenerate = new QMenu(this);
  mnuInstData = popDataGenerate->addAction(app::ActionImage(39), QStringLiteral("初期データ登録"));
  mnuInstData->setToolTip(QStringLiteral("初期データを登録します。"));
  // Starts disabled; ReloadGrid enables it only once the grid's query is open.
  mnuInstData->setEnabled(false);
  btnCommit->setMenu(popDataGenerate);
  tolCmd->addWidget(btnCommit);
  btnExit = new QToolButton(tolCmd);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnExit->setText(QStringLiteral("終了(&X)"));
  btnExit->setIcon(app::ActionImage(42));
  btnExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnExit->setMinimumWidth(78);
  tolCmd->addWidget(btnExit);
  tolCmd->addSeparator();
  tolCmd->addWidget(new QLabel(QStringLiteral("\u3000データベース "), tolCmd));
  cmbDBName = new QComboBox(tolCmd);
  cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  cmbDBName->setMinimumWidth(200);
  tolCmd->addWidget(cmbDBName);
  auto* pnlName = new QWidget(tolCmd);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  auto* nameRow = new QHBoxLayout(pnlName);
  nameRow->setContentsMargins(8, 0, 0, 0);
  auto* schema = new NameTableBox(pnlName);
  auto* name = new NameTableBox(pnlName);
  cmbSchema = schema;
  cmbName = name;
  cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
  cmbName->setObjectName(QStringLiteral("cmbName"));
  // Both name boxes take typed text and are set to upper case.
  for (TkxComboBox* c : {cmbSchema, cmbName}) {
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    c->setMinimumWidth(160);
  }
  nameRow->addWidget(new QLabel(QStringLiteral("スキーマ"), pnlName));
  nameRow->addWidget(cmbSchema);
  nameRow->addWidget(new QLabel(QStringLiteral("名前"), pnlName));
  nameRow->addWidget(cmbName);
  tolCmd->addWidget(pnlName);
  root->addWidget(tolCmd);
  fraData = new TfraData(this, this);
  fraData->setObjectName(QStringLiteral("fraData"));
  root->addWidget(fraData, 1);

  // Replaces the schema list with the users the owner form reports, while keeping what the user
  // typed. Signals are blocked during the swap, so clear() and addItems() do not fire
  // editTextChanged, which would close the grid.
  schema->onDropDown = [this] {
    QStringList users;
    if (TfrmObject* o = OwnerForm()) o->GetUser(users, true);
    const QString t = cmbSchema->currentText();
    QSignalBlocker b(cmbSchema);
    cmbSchema->clear();
    cmbSchema->addItems(users);
    cmbSchema->setEditText(t);
  };
  // The table list depends on the schema typed at the moment the list drops down, so changing the
  // schema changes what this list offers next time.
  name->onDropDown = [this] {
    QStringList tables;
    if (TfrmObject* o = OwnerForm()) o->GetObject(tables, cmbSchema->currentText().trimmed(), QStringLiteral("TABLE"));
    const QString t = cmbName->currentText();
    QSignalBlocker b(cmbName);
    cmbName->clear();
    cmbName->addItems(tables);
    cmbName->setEditText(t);
  };
  connect(btnCommit, &QToolButton::clicked, this, [this] {
    // A registration ended by a server error shows it; nothing is stored then.
    ui::guarded([this] {
      try {
        btnCommitClick();
      } catch (const db::EDbError& e) {
        AppMessageBox(e.message(), ui::MB_ICONERROR);
      }
    });
  });
  connect(mnuInstData, &QAction::triggered, this, [this] { ui::guarded([this] { mnuInstDataClick(); }); });
  // Choosing a connection rebinds the form and reloads. Typing in either name box only closes the
  // grid, because the rows shown no longer match the names.
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameSelect(); }); });
  connect(cmbSchema, &QComboBox::editTextChanged, this, [this] { cmbSchemaChange(); });
  connect(cmbName, &QComboBox::editTextChanged, this, [this] { cmbSchemaChange(); });

  // CopyConnectionList fills cmbDBName last, after every handler is connected.
  InitForm();
  CreateTaskButton();
  SetFormIcon(45);
  CopyConnectionList(cmbDBName);
}

TfrmNameTable::~TfrmNameTable() = default;

// Does nothing without an owner. The form's size becomes the dialog's size. The first load runs
// before the dialog opens, and an error in it is handled by ui::guarded instead of stopping the
// dialog.
void TfrmNameTable::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return;
  // Modal: the editor sits in a dialog of the modal seam and closes it.
  QDialog dlg(owner->Widget() ? owner->Widget()->window() : nullptr);
  dlg.setObjectName(QStringLiteral("dlgNameTable"));
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* w = new TfrmNameTable(owner, &dlg);
  lay->addWidget(w);
  dlg.resize(w->size());
  // The exit button rejects the dialog, which ends execDialog.
  QObject::connect(w->btnExit, &QToolButton::clicked, &dlg, &QDialog::reject);
  ui::guarded([w] { w->cmbDBNameSelect(); });
  dlg.setWindowTitle(w->windowTitle());
  // Later title changes, such as those made by each cmbDBNameSelect, carry over to the dialog.
  QObject::connect(w, &QWidget::windowTitleChanged, &dlg, &QWidget::setWindowTitle);
  ui::execDialog(dlg);
  // The size is saved after the dialog closes, whichever way it was closed.
  w->SaveLayout();
}

// Empty when the form has no owner link.
QString TfrmNameTable::DatabaseName() const { return OwnerLink() ? OwnerLink()->DatabaseName() : QString(); }

// Does nothing when no connection is selected. Otherwise it makes the selected window the owner
// form, closes the grid and points the frame's query at that connection. The stored entry is then
// read; for example, "\"Ab\".NAMES" splits into schema Ab and name NAMES.
void TfrmNameTable::cmbDBNameSelect() {
  IObjectListWindow* l = ntLinkOf(cmbDBName);
  if (!l) return;
  SetOwnerForm(l);
  fraData->CloseData();
  fraData->qryData->setConnection(&OwnerForm()->dbsMain());
  const auto [schema, name] = SplitNameTableEntry(NameTableOf(ScriptOption.NameTable, DatabaseName()));
  {
    // Signals are blocked so that setting both boxes does not close the grid through
    // cmbSchemaChange before the reload below.
    QSignalBlocker a(cmbSchema), b(cmbName);
    // A blank schema is the session's own user as the server names it.
    cmbSchema->setEditText(schema.isEmpty() ? OwnerForm()->GetMyUserName() : schema);
    cmbName->setEditText(name);
  }
  // The title reads as schema.name @ database from the boxes' final text, so a blank stored schema
  // shows the session user.
  setWindowTitle(QStringLiteral("スクリプト名テーブル編集 - ") + cmbSchema->currentText() + QLatin1Char('.') +
                 cmbName->currentText() + QStringLiteral(" @ ") + DatabaseName());
  SetTaskCaption(cmbName->currentText());
  // An unknown table fails in Reload, so the title still changes even when no rows load.
  Reload(nullptr);
}

// Called on every edit of either name box.
void TfrmNameTable::cmbSchemaChange() {
  fraData->CloseData();
  mnuInstData->setEnabled(false);
}

// Looks the table up in ALL_OBJECTS with the owner and name as bind values. It is true only when a
// row comes back, and the query is closed before returning.
bool TfrmNameTable::TableExists(const QString& owner, const QString& name) {
  db::Query& q = OwnerForm()->OpenSQL(QStringLiteral("SELECT OBJECT_NAME FROM   ALL_OBJECTS WHERE  OBJECT_TYPE = 'TABLE' "
                                                     "AND    OWNER = :OWNER AND    OBJECT_NAME = :OBJECT_NAME"),
                                      QStringList{owner, name});
  const bool found = !q.eof();
  q.close();
  return found;
}

// Does nothing without an owner form. When the typed table is missing, Abort() is called before
// the grid is touched.
void TfrmNameTable::Reload(QObject*) {
  if (!OwnerForm()) return;
  const QString schema = cmbSchema->currentText().trimmed(), name = cmbName->currentText().trimmed();
  if (!TableExists(schema, name)) Abort();
  ReloadGrid();
}

// The grid is closed first. If either box is blank after trimming, the grid stays closed and the
// initial-data action is left as it was.
void TfrmNameTable::ReloadGrid() {
  fraData->CloseData();
  const QString schema = cmbSchema->currentText().trimmed(), name = cmbName->currentText().trimmed();
  if (schema.isEmpty() || name.isEmpty()) return;
  // The frame gets the plain schema.name, but the query uses NameTableEntryText, so each part is
  // quoted there.
  fraData->SetTableName(schema + QLatin1Char('.') + name);
  fraData->SetSQL(NameTableSelectSQL(NameTableEntryText(schema, name)));
  fraData->qryData->setConnection(&OwnerForm()->dbsMain());
  fraData->Prepare();
  fraData->Open();
  // The initial-data action is only offered while rows from an open table are showing.
  mnuInstData->setEnabled(fraData->qryData->active());
}

// Called by the result frame when it wants its rows read again; errors go through ui::guarded.
void TfrmNameTable::RereadResult() { ui::guarded([this] { Reload(nullptr); }); }

// The check box starts unticked, which limits the fill to the session user's own objects unless
// the user ticks it. The fill is skipped when the user declines.
bool TfrmNameTable::InitialFill() {
  bool all = false;
  if (MessageBoxWithChecks(QStringLiteral("初期データを登録しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                           {{QStringLiteral("全オブジェクトを登録する(非チェック時は所有オブジェクトのみ)"), &all}}) !=
      ui::IDYES)
    return false;
  // Runs the PL/SQL block returned by NameTableFillBlock for the trimmed schema and name.
  OwnerForm()->ExecuteSQL(NameTableFillBlock(cmbSchema->currentText().trimmed(), cmbName->currentText().trimmed(), all),
                          false);
  return true;
}

void TfrmNameTable::mnuInstDataClick() {
  if (!OwnerForm()) return;
  InitialFill();
  // Reloads whether or not the fill ran.
  Reload(nullptr);
}

// Checks that both boxes are filled, name first, warning and moving focus to the empty box. It
// then finds the real table, offers to create it if it is missing, checks its columns with a query
// and stores the entry for the database.
void TfrmNameTable::btnCommitClick() {
  if (!OwnerForm()) return;
  if (cmbName->IsNull()) {
    AppMessageBox(QStringLiteral("名前を入力して下さい。"), ui::MB_ICONWARNING);
    cmbName->setFocus();
    Abort();
  }
  if (cmbSchema->IsNull()) {
    AppMessageBox(QStringLiteral("スキーマ名を入力して下さい。"), ui::MB_ICONWARNING);
    cmbSchema->setFocus();
    Abort();
  }
  const QString schema = cmbSchema->currentText().trimmed(), name = cmbName->currentText().trimmed();
  // PUBLIC is matched exactly against the trimmed upper-case text and is handled as a public
  // synonym instead of a schema.
  const bool isPublic = schema == QLatin1String("PUBLIC");
  TfrmObject* o = OwnerForm();
  // Any error ends the registration with its message; nothing is stored then.
  QString owner = schema, table = name;
  // For PUBLIC the synonym is looked up in DBA_SYNONYMS in DBA mode and in ALL_SYNONYMS otherwise.
  // A missing synonym leaves the owner and table empty, so the existence check below fails.
  if (isPublic) {
    db::Query& q = o->OpenSQL(
        o->DBAMODE() ? QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM DBA_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME")
                     : QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME"),
        QStringList{schema, name});
    owner = q.eof() ? QString() : q.field(0).asString();
    table = q.eof() ? QString() : q.field(1).asString();
    q.close();
  }
  // A missing table behind a PUBLIC synonym is only reported. A missing table in a real schema can
  // be created, and is then offered the initial fill; declining either question ends the commit
  // with nothing stored.
  if (!TableExists(owner, table)) {
    if (isPublic) {
      AppMessageBox(QStringLiteral("テーブルが見つかりません。"), ui::MB_ICONWARNING);
      return;
    }
    if (AppMessageBox(QStringLiteral("テーブルが見つかりません。新規作成しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) !=
        ui::IDYES)
      return;
    o->ExecuteSQL(NameTableCreateSQL(schema, name));
    InitialFill();
  }
  // Selects the four expected columns to check the table's shape. PUBLIC is queried by its bare
  // quoted name, so the server resolves the synonym.
  try {
    db::Query& q = o->OpenSQL(NameTableSelectSQL(isPublic ? QuoteName(name) : NameTableEntryText(schema, name)));
    q.close();
  } catch (const db::EDbError& e) {
    // A server error containing ORA-00904 is shown as a layout mismatch and ends the commit with
    // nothing stored. Any other server error is rethrown to the click handler, which shows it.
    if (e.message().contains(QLatin1String("ORA-00904"))) {
      AppMessageBox(QStringLiteral("テーブルレイアウトが一致しません。"), ui::MB_ICONWARNING);
      return;
    }
    throw;
  }
  // Rows are only shown for a real schema; a PUBLIC registration leaves the grid as it was.
  if (!isPublic) ReloadGrid();
  // The entry is always stored as quoted schema.name, PUBLIC included, and it replaces any earlier
  // entry for the database.
  SetNameTableOf(ScriptOption.NameTable, DatabaseName(), NameTableEntryText(schema, name));
}

// When the connection list changes, it is copied again. If no connection is selected afterwards,
// the editor closes.
void TfrmNameTable::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  if (cmbDBName->currentIndex() < 0) close();
}

// Restores the size from the NAMETABLE key under the product key, keeping the current width or
// height for any value that is missing. Nothing happens if the key cannot be opened.
void TfrmNameTable::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\NAMETABLE"), true)) return;
  resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmNameTable::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\NAMETABLE"), true)) return;
  // A maximized or minimized size is not saved, but the key is still closed.
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

}  // namespace kx::tools
