#include "editors/objects/fileobjeditor.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {

TfrmObjectEditor::Kind TfrmFileObject::kindOf(FileKind k) {
  switch (k) {
    case FileKind::JavaClass: return Kind{QStringLiteral("JAVA CLASS"), QStringLiteral("JAVAC"), otJavaClass};
    case FileKind::JavaResource: return Kind{QStringLiteral("JAVA RESOURCE"), QStringLiteral("JAVAR"), otJavaResource};
    case FileKind::Library: return Kind{QStringLiteral("LIBRARY"), QStringLiteral("LIBRARY"), otLibrary};
    case FileKind::Directory: return Kind{QStringLiteral("DIRECTORY"), QStringLiteral("DIR"), otDirectory};
  }
  return {};
}

TfrmFileObject::TfrmFileObject(FileKind kind, IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, kindOf(kind), parent), FFileKind(kind) {
  BuildFrame();
  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  if (kind == FileKind::JavaClass || kind == FileKind::JavaResource) {
    FcmbDirectory = new TkxComboBox(page);
    FcmbDirectory->setObjectName(QStringLiteral("cmbDirectory"));
    FcmbDirectory->SetEditable(true);
    FcmbDirectory->SetCharCase(ecUpperCase);
    FcmbDirectory->setMaxVisibleItems(20);
    FcmbDirectory->setMinimumWidth(240);
    f->addRow(QStringLiteral("ディレクトリ"), FcmbDirectory);
    WatchChanges(FcmbDirectory);
  }
  FtxtFileName = new TkxStrEdit(page);
  FtxtFileName->setObjectName(kind == FileKind::Directory ? QStringLiteral("txtDir") : QStringLiteral("txtFileName"));
  FtxtFileName->setMinimumWidth(360);
  f->addRow(kind == FileKind::Directory ? QStringLiteral("外部ディレクトリ")
            : kind == FileKind::Library ? QStringLiteral("ファイル名")
                                        : QStringLiteral("ファイル名"),
            FtxtFileName);
  WatchChanges(FtxtFileName);
  if (kind == FileKind::JavaClass) {
    FchkCompile = new TkxCheckBox(QStringLiteral("ロードと同時にコンパイルする"), page);
    FchkCompile->setObjectName(QStringLiteral("chkCompile"));
    f->addRow(QString(), FchkCompile);
    WatchChanges(FchkCompile);
  }
  AddGrantPage();
  if (kind == FileKind::Directory) {
    // A directory belongs to no schema.
    cmbSchema()->setVisible(false);
  }
}

bool TfrmFileObject::managed() const { return OwnerLink() && OwnerLink()->AcsPoint() == 1; }

QString TfrmFileObject::QuerySQL() const {
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  switch (FFileKind) {
    case FileKind::Library: return LibraryQuerySQL(ver, SchemaText(), NameText());
    case FileKind::Directory: return DirectoryQuerySQL(ver, NameText());
    case FileKind::JavaClass:
    case FileKind::JavaResource:
      // The server keeps no record of the file a Java object came from: the
      // object's existence is read, the file is typed again.
      return QStringLiteral("SELECT CAST(NULL AS VARCHAR2(1)) FILE_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND "
                            "OBJECT_NAME = :NAME AND OBJECT_TYPE = ") +
             (FFileKind == FileKind::JavaClass ? QStringLiteral("'JAVA CLASS'") : QStringLiteral("'JAVA RESOURCE'"));
  }
  return {};
}

void TfrmFileObject::BindQuery(db::Query& q) {
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  const QString sql = QuerySQL();
  if (sql.contains(QLatin1String(":OWNER"))) q.paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  if (sql.contains(QLatin1String(":NAME"))) q.paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
  Q_UNUSED(ver);
}

void TfrmFileObject::ShowRow(db::Query& q) { FtxtFileName->setText(q.field(0).asString()); }

void TfrmFileObject::AfterLoad() {
  if (FcmbDirectory && FcmbDirectory->count() == 0 && SourceMode != smText) {
    if (TfrmObject* o = OwnerForm()) {
      QStringList dirs;
      o->GetDirectory(dirs);
      const QString t = FcmbDirectory->currentText();
      FcmbDirectory->addItems(dirs);
      FcmbDirectory->setCurrentText(t);
    }
  }
}

void TfrmFileObject::BuildCreate(QStringList& s) {
  switch (FFileKind) {
    case FileKind::JavaClass:
      s << JavaClassCreateScript(IsNew(), FchkCompile->isChecked(), SchemaText(), FcmbDirectory->currentText().trimmed(),
                                 FtxtFileName->text());
      break;
    case FileKind::JavaResource:
      s << JavaResourceCreateScript(IsNew(), QualifiedName(), FcmbDirectory->currentText().trimmed(),
                                    FtxtFileName->text());
      break;
    case FileKind::Library: s << LibraryCreateScript(IsNew(), QualifiedName(), FtxtFileName->text()); break;
    case FileKind::Directory: s << DirectoryCreateScript(IsNew(), managed(), NameText(), FtxtFileName->text()); break;
  }
}

void TfrmFileObject::BuildDrop(QStringList&) {}

void TfrmFileObject::CheckInput() {
  if (pagObject()->currentWidget() != tabDefine()) return;
  if (FcmbDirectory && FcmbDirectory->IsNull()) {
    AppMessageBox(QStringLiteral("ディレクトリ名を入力して下さい。"), ui::MB_ICONWARNING);
    FcmbDirectory->setFocus();
    Abort();
  }
  if (FtxtFileName->IsNull() && !(FFileKind == FileKind::Directory && managed())) {
    AppMessageBox(FFileKind == FileKind::Directory ? QStringLiteral("外部ディレクトリ名を入力して下さい。")
                  : FFileKind == FileKind::Library ? QStringLiteral("ファイル名を入力して下さい。")
                                                   : QStringLiteral("外部ファイル名を入力して下さい。"),
                  ui::MB_ICONWARNING);
    FtxtFileName->setFocus();
    Abort();
  }
}

QString TfrmFileObject::DeleteStatement() const {
  switch (FFileKind) {
    case FileKind::JavaClass: return JavaDropStatement(false, SchemaText(), NameText());
    case FileKind::JavaResource: return JavaDropStatement(true, SchemaText(), NameText());
    case FileKind::Library: return LibraryDropStatement(SchemaText(), NameText());
    case FileKind::Directory: return DirectoryDropStatement(NameText());
  }
  return {};
}

void TfrmFileObject::IsNewChanged() {
  // A new library's grant page can be chosen; the Java objects show theirs once they exist.
  const bool grants = !IsNew() || FFileKind == FileKind::Library;
  pagObject()->setTabVisible(pagObject()->indexOf(tabGrant()), grants);
  if (FFileKind == FileKind::Directory) {
    const QString db = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
    if (!IsNew()) setWindowTitle(QStringLiteral("DIRECTORY - ") + NameText() + QStringLiteral(" @ ") + db);
  }
}

TfrmFileObject* TfrmFileObject::Open(FileKind kind, IObjectListWindow* owner, const QString& schema,
                                     const QString& name, int openMode) {
  const QString key = kindOf(kind).captionWord;
  const QString sch = kind == FileKind::Directory ? QStringLiteral("SYS") : schema;
  if (BringForward(key, owner, sch, name)) return nullptr;
  std::unique_ptr<TfrmFileObject> w(new TfrmFileObject(kind, owner));
  // Directories always open on the definition page.
  w->Start(sch, name, kind == FileKind::Directory ? 0 : openMode);
  TfrmFileObject* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmFileObject::GetScript(FileKind kind, IObjectListWindow* owner, const QString& schema, const QString& name,
                               QIODevice& stream) {
  std::unique_ptr<TfrmFileObject> w(new TfrmFileObject(kind, owner));
  w->StartScript(kind == FileKind::Directory ? QStringLiteral("SYS") : schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
