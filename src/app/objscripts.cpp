// The object list's actions that generate objects' DDL: copying and pasting
// objects, the full-text search, scripts written to files and the source
// history kept on every change.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidgetItem>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objactionlogic.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "app/schemasel.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/printdlg.h"
#include "controls/treeview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/core/names.h"

namespace kx {
namespace {

// A function-local static holds the optional destination dialog. When it is set,
// AskScriptDestination and actScriptExecute call it instead of the built-in save-file and folder
// dialogs.
ScriptOptionDialog& scriptOptionDialog() {
  static ScriptOptionDialog d;
  return d;
}

// The tree node's image index is read from column 0's UserRole data. A null node gives -1, which
// matches none of the image values that actPasteExecute tests.
int imageOfOS(const QTreeWidgetItem* n) { return n ? n->data(0, Qt::UserRole).toInt() : -1; }

// Bytes of a text in the file encoding of the option.
QByteArray encodedOS(const QString& line) {
  // Uses the same GetFileEncoding() that this file uses to decode the script buffers, so the
  // header line of saveSource is encoded the same way.
  return text::encode(line, GetFileEncoding());
}

// The name table configured for a database ("DB=TABLE" pairs), empty when none.
QString nameTableOf(const QString& database) {
  // Takes the first pair whose text before '=' equals the database name exactly; the key is not
  // trimmed but the table part is. eq > 0 skips pairs with no '=' or nothing before it. Example:
  // "ORCL=SCOTT.NAMES" for database "ORCL" gives "SCOTT.NAMES".
  for (const QString& pair : ScriptOption.NameTable) {
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq > 0 && pair.left(eq) == database) return pair.mid(eq + 1).trimmed();
  }
  return QString();
}

// Opens a file by the script output's rule: emptied when overwriting or new,
// else appended to.
void openOutputOS(QFile& f, bool overwrite) {
  // A new file, or any file when overwriting, is opened WriteOnly|Truncate. An existing file kept
  // by the rule is opened ReadWrite|Append, so earlier scripts in it stay.
  const bool create = overwrite || !f.exists();
  if (!f.open(create ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::ReadWrite | QIODevice::Append)))
    throw EFileError(QStringLiteral("ファイルを作成できません: ") + f.fileName() + QStringLiteral("\r\n") + f.errorString());
  // Puts the position at the end in both cases, which is 0 for a truncated file.
  f.seek(f.size());
}

// Creates every missing folder above the file. mkpath also succeeds when the folder already
// exists, so only a real failure throws.
void makeParentOS(const QString& path) {
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir)) throw EFileError(QStringLiteral("フォルダを作成できません: ") + dir);
}

// A path made of the destination text D (a folder with or without a file-name
// prefix) and parts named by the database, kept inside D's folder.
QString underDestinationOS(const QString& dest, const QStringList& parts) {
  // A destination ending in '/' or '\' is a folder with no prefix. Otherwise its last part is a
  // file-name prefix that is glued onto the first path part. Example: "C:/out/x_" with
  // {"SCOTT","TABLE","EMP.SQL"} gives dir "C:/out" and parts {"x_SCOTT","TABLE","EMP.SQL"}.
  QFileInfo fi(dest);
  QString dir, prefix;
  if (dest.endsWith(QLatin1Char('/')) || dest.endsWith(QLatin1Char('\\'))) {
    dir = dest;
  } else {
    dir = fi.path();
    prefix = fi.fileName();
  }
  QStringList clean;
  for (int i = 0; i < parts.size(); ++i) clean << objact::SafeFileNamePart(parts[i]);
  // The prefix is joined to the already cleaned first part and cleaned again. With no parts, the
  // prefix is dropped.
  if (!clean.isEmpty()) clean[0] = objact::SafeFileNamePart(prefix + clean[0]);
  return objact::JoinInside(dir, clean);
}

// The configured name table as it may stand in a statement: names, dots and
// quoted names only.
QString nameTableSqlOS(const QString& table) {
  // The table name is pasted into the SELECT text, because a bind variable cannot stand for a
  // table. The pattern allows one or two dot-joined parts, each a non-empty double-quoted name or
  // a letter followed by letters, digits, _, $ or #. "SCOTT.NAMES" passes; "NAMES;X" throws.
  static const QRegularExpression ok(QStringLiteral("^(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*)(\\.(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*))?$"));
  if (!ok.match(table.trimmed()).hasMatch())
    throw EFileError(QStringLiteral("スクリプト名テーブルの名前が正しくありません: ") + table);
  return table.trimmed();
}

}  // namespace

// Moves the callable into the static; an empty callable makes the built-in dialogs apply again.
void SetScriptOptionDialog(ScriptOptionDialog dialog) { scriptOptionDialog() = std::move(dialog); }

bool AskScriptDestination(TfrmObject* owner, QString& dest, QString& nameTable) {
  // An injected dialog must return true and also leave a non-empty destination.
  if (scriptOptionDialog()) return scriptOptionDialog()(owner, dest, nameTable) && !dest.isEmpty();
  if (ScriptOption.OneScript) {
    dest = ui::getSaveFileName(owner, QStringLiteral("名前を付けて保存"), ScriptOption.Path,
                               QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*)"));
    return !dest.isEmpty();
  }
  dest = ui::getExistingDirectory(owner, QStringLiteral("出力先を選択して下さい。"), ScriptOption.Path);
  if (dest.isEmpty()) return false;
  // The trailing '/' makes underDestinationOS treat the choice as a bare folder with no file-name
  // prefix.
  if (!dest.endsWith(QLatin1Char('/'))) dest += QLatin1Char('/');
  return true;
}

// --- copy and paste ---------------------------------------------------------------------

QString TfrmObject::GetConstraintType(const QString& Owner, const QString& Name) {
  // Owner and name go in as quoted literals. The first row's type is returned, or an empty string
  // when no such constraint exists.
  db::Query& q = OpenSQL(QStringLiteral(" SELECT  CONSTRAINT_TYPE FROM    ALL_CONSTRAINTS WHERE   OWNER             = ") +
                         QuoteLiteral(Owner) + QStringLiteral(" AND     CONSTRAINT_NAME   = ") + QuoteLiteral(Name));
  const QString t = q.eof() ? QString() : q.field(0).asString();
  q.close();
  return t;
}

void TfrmObject::actCopyExecute() {
  // The list is cleared first, so a selection that is rejected entirely leaves nothing to paste.
  CopiedObjects().clear();
  QString clip;
  for (int row : selectedEntries()) {
    const ObjectListItem o = FlstObject->RowObject(row);
    const int t = o.ObjectType;
    if (t == otJavaClass || t == otJavaResource) {
      AppMessageBox(GetObjectTypeName(t) + QStringLiteral("はコピーできません"), ui::MB_OK | ui::MB_ICONWARNING);
      continue;
    }
    // Only check constraints ("C") are copied; any other type, or a constraint that is not found
    // (empty type), is refused with a warning.
    if (t == otConstraint && GetConstraintType(o.Schema, o.ObjectName) != QLatin1String("C")) {
      AppMessageBox(GetObjectTypeName(otConstraint) + QStringLiteral("（チェック制約以外）はコピーできません"),
                    ui::MB_OK | ui::MB_ICONWARNING);
      continue;
    }
    // The clipboard gets the accepted names joined by CRLF. CopiedObjects keeps schema, name and
    // type for actPasteExecute.
    if (!clip.isEmpty()) clip += QStringLiteral("\r\n");
    clip += o.ObjectName;
    CopiedObjects().append(TCopyObjectList{o.Schema, o.ObjectName, t});
  }
  QApplication::clipboard()->setText(clip);
  mnuObjectClick();
}

void TfrmObject::actPasteExecute() {
  if (CopiedObjects().isEmpty()) return;
  // The guard's destructor restores every script option on any exit, including a cancelled prompt
  // or an exception from RunDdlScript.
  const TScriptOption saved = ScriptOption;
  struct RestoreOptions {
    TScriptOption saved;
    ~RestoreOptions() { ScriptOption = saved; }
  } restore{saved};
  ScriptOption.Insert = false;
  ScriptOption.Owner = 0;

  QString schema;
  QTreeWidgetItem* node = FlstTree->currentItem();
  const int image = imageOfOS(node);
  // The target schema comes from the tree. Images 2 and 3 use the node's own text. Image 1, no
  // node, or the FbtnTree2 layout use the unquoted login user. Any other node uses its parent's
  // text, or the login user at top level.
  if (image == 2 || image == 3) schema = node->text(0);
  else if (image == 1 || !node) schema = UnquoteName(UserName());
  else if (FbtnTree2->isChecked()) schema = UnquoteName(UserName());
  else schema = node->parent() ? node->parent()->text(0) : UnquoteName(UserName());

  // Iterates a copy of the list, taken at this point.
  const QList<TCopyObjectList> objects = CopiedObjects();
  for (const TCopyObjectList& o : objects) {
    QString newName = o.ObjectName;
    bool withIndexes = o.ObjectType == otTable;
    bool withData = o.ObjectType == otTable;
    TCheckList checks;
    if (o.ObjectType == otTable)
      checks << TCheckItem{QStringLiteral("インデックスも含める"), &withIndexes}
             << TCheckItem{QStringLiteral("テーブルデータも含める"), &withData};
    // Cancelling any name prompt abandons this and every later object; objects already pasted
    // stay.
    if (!InputQueryWithChecks(ui::applicationTitle(), QStringLiteral("新規オブジェクト名"), newName, checks)) return;
    if (o.ObjectType != otTable) withIndexes = withData = false;
    ScriptOption.Index = withIndexes;

    QList<QPair<QString, QString>> indexRenames;
    if (withIndexes) {
      QStringList indexes;
      {
        // The table's index names are read in name order, and each gets its own rename prompt. A
        // cancel there also ends the whole paste.
        db::Query& q = OpenSQL(QStringLiteral("SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND "
                                              "TABLE_NAME = :TABLENAME ORDER BY INDEX_NAME"),
                               QStringList{o.Schema, o.ObjectName});
        while (!q.eof()) {
          indexes << q.field(0).asString();
          q.next();
        }
        q.close();
      }
      for (const QString& ix : indexes) {
        QString renamed = ix;
        if (!InputQueryWithChecks(ui::applicationTitle(), QStringLiteral("新規インデックス名"), renamed)) return;
        indexRenames << qMakePair(ix, renamed);
      }
    }

    // The editor's script writer produces the DDL under the new schema and
    // name itself; only the table's index names are changed afterwards.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    OutputScript(o.ObjectType, o.Schema, o.ObjectName, buffer, schema, newName);
    const QString ddl = text::decode(buffer.data(), GetFileEncoding());
    // Splits on CRLF or LF and drops trailing empty lines. An object whose script comes out empty
    // is skipped without running anything.
    QStringList script = ddl.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    while (!script.isEmpty() && script.last().isEmpty()) script.removeLast();
    if (script.isEmpty()) continue;
    // For each line and each rename pair, a "CONSTRAINT old PRIMARY KEY" clause is renamed and the
    // rest of that pair is skipped. Otherwise "INDEX schema.old", with either the source or target
    // schema, becomes "INDEX target.new". When the next line holds "ON source.table", that whole
    // line is replaced by "ON target.newtable".
    if (o.ObjectType == otTable) {
      const QString qS = QuoteName(o.Schema), qN = QuoteName(o.ObjectName);
      const QString qS2 = QuoteName(schema), qN2 = QuoteName(newName);
      for (int i = 0; i < script.size(); ++i)
        for (const auto& [oldIx, newIx] : indexRenames) {
          const QString qOld = QuoteName(oldIx), qNew = QuoteName(newIx);
          const QString pk = QStringLiteral("CONSTRAINT ") + qOld + QStringLiteral(" PRIMARY KEY");
          if (script[i].contains(pk)) {
            script[i].replace(pk, QStringLiteral("CONSTRAINT ") + qNew + QStringLiteral(" PRIMARY KEY"));
            continue;
          }
          for (const QString& s : {qS, qS2}) {
            const QString ixText = QStringLiteral("INDEX ") + s + QLatin1Char('.') + qOld;
            if (!script[i].contains(ixText)) continue;
            script[i].replace(ixText, QStringLiteral("INDEX ") + qS2 + QLatin1Char('.') + qNew);
            if (i + 1 < script.size() && script[i + 1].contains(QStringLiteral("ON ") + qS + QLatin1Char('.') + qN))
              script[i + 1] = QStringLiteral("ON ") + qS2 + QLatin1Char('.') + qN2;
          }
        }
      // With data, the copy is filled by INSERT ... SELECT * from the source table, followed by
      // "/", COMMIT and "/".
      if (withData)
        script << QStringLiteral("INSERT INTO ") + qS2 + QLatin1Char('.') + qN2 + QStringLiteral(" SELECT * FROM ") +
                      qS + QLatin1Char('.') + qN
               << QStringLiteral("/") << QStringLiteral("COMMIT") << QStringLiteral("/");
    }
    // Only database errors are swallowed. Other exceptions leave the loop, and the guard still
    // restores the options.
    try {
      RunDdlScript(this, script, schema, newName);
    } catch (const db::EDbError&) {
      // The execution reports its own errors; the next object follows.
    }
  }
  // Sends a reload both to the active window and to this form; when they are the same window it is
  // sent twice.
  if (QWidget* w = QApplication::activeWindow()) ui::sendMessage(w, ui::WM_RELOAD);
  ui::sendMessage(this, ui::WM_RELOAD);
}

// --- full-text search -------------------------------------------------------------------

void TfrmObject::actGrepExecute() {
  QString word = FcmbFind->currentText();
  // Mode 0 searches the selection and is the default when rows are selected; otherwise mode 1. The
  // grep dialog may change the word, the mode and the case flag, and an empty word cancels.
  int mode = SelectedObjectCount() == 0 ? 1 : 0;
  bool charCase = false;
  if (!TfrmGrep::ShowWindow(word, mode, charCase) || word.isEmpty()) return;
  struct Candidate {
    QStringList texts;
    int image;
  };
  QList<Candidate> candidates;
  // Each row's texts and image are snapshotted because the list is cleared before the search, and
  // its rows cannot be read afterwards.
  auto copyOf = [this](int row) {
    return Candidate{FlstObject->RowTexts(row), FlstObject->RowImage(row)};
  };
  const bool savedInsert = ScriptOption.Insert;
  ScriptOption.Insert = false;
  ui::WaitCursor wait;
  struct Restore {
    TfrmObject* w;
    bool insert;
    ~Restore() {
      ScriptOption.Insert = insert;
      w->FListChangeAttached = true;
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
    }
  } restore{this, savedInsert};
  if (mode == 0) {
    for (int row : selectedEntries()) candidates << copyOf(row);
  } else {
    // Mode 3 first selects the first top-level tree item. Modes 2 and 3 reload the list with
    // ShowObject(true) before collecting all rows; mode 1 takes the rows as listed.
    if (mode == 3) FlstTree->setCurrentItem(FlstTree->topLevelItem(0));
    if (mode >= 2) ShowObject(true);
    for (int row = 0; row < FlstObject->RowCount(); ++row) candidates << copyOf(row);
  }
  // Returning here leaves the list untouched when there is nothing to search.
  if (candidates.isEmpty()) return;
  FListChangeAttached = false;
  FlstObject->Clear();
  int count = 0;
  for (const Candidate& c : candidates) {
    // Escape stops the search; the list then holds only the matches found so far.
    if (ui::IsEscapePressed()) return;
    ++count;
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(count, int(candidates.size()));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    OutputScript(c.image, c.texts.value(1), c.texts.value(0), buffer);
    QString ddl = text::decode(buffer.data(), GetFileEncoding());
    // Without case sensitivity only the DDL is upper-cased, and the word is compared as the grep
    // dialog returned it.
    if (!charCase) ddl = ddl.toUpper();
    bool match = ddl.contains(word);
    // Java classes and resources also match on their name, column 0.
    if (!match && (c.image == otJavaClass || c.image == otJavaResource))
      match = (charCase ? c.texts.value(0) : c.texts.value(0).toUpper()).contains(word);
    if (!match) continue;
    // Each match is committed at once, so the list fills while the search runs.
    FlstObject->Model()->AddRow(c.image, c.texts);
    FlstObject->Model()->CommitRows();
  }
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  AppMessageBox(QStringLiteral("検索を完了しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// --- scripts to files --------------------------------------------------------------------

void TfrmObject::actScriptExecute() {
  if (SelectedObjectCount() == 0) return;
  QString dest;
  // The configured name table is the default, and an injected dialog may change it.
  QString nameTable = nameTableOf(DatabaseName());
  if (scriptOptionDialog()) {
    if (!scriptOptionDialog()(this, dest, nameTable)) return;
  } else if (ScriptOption.OneScript) {
    dest = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), ScriptOption.Path,
                               QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*)"));
    if (dest.isEmpty()) return;
  } else {
    dest = ui::getExistingDirectory(this, QStringLiteral("出力先を選択して下さい。"), ScriptOption.Path);
    if (dest.isEmpty()) return;
    if (!dest.endsWith(QLatin1Char('/'))) dest += QLatin1Char('/');
  }
  // Catches an injected dialog that returned true with an empty destination.
  if (dest.isEmpty()) return;
  const bool overwrite = ScriptOption.SameName;
  // In one-script mode the file is removed up front when overwriting; every object is then
  // appended to it by openOutputOS(out, false).
  if (ScriptOption.OneScript && (overwrite || !QFile::exists(dest))) QFile::remove(dest);
  // Folders go owner then type, unless FbtnTree2 is down, which gives type then owner.
  const bool usersFirst = !FbtnTree2->isChecked();
  int running = 0;
  const bool finished = selectionLoop(
      [&](int row) {
        ++running;
        const int image = FlstObject->RowImage(row);
        if (image == otTablePartition || image == otIndexPartition) return;
        const QString owner = FlstObject->RowText(row, 1), name = FlstObject->RowText(row, 0),
                      typeName = FlstObject->RowText(row, 2);
        // An index named like a P or U constraint of the same owner is skipped. From 120100 on,
        // the query uses quoted literals instead of binds.
        if (image == otIndex) {
          db::Query& q = FDBVer < 120100
                             ? OpenSQL(QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER "
                                                      "AND CONSTRAINT_NAME = :NAME AND CONSTRAINT_TYPE in ('P', 'U')"),
                                       QStringList{owner, name})
                             : OpenSQL(QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = ") +
                                       QuoteLiteral(owner) + QStringLiteral(" AND CONSTRAINT_NAME = ") +
                                       QuoteLiteral(name) + QStringLiteral(" AND CONSTRAINT_TYPE in ('P', 'U')"));
          const bool backsConstraint = !q.eof();
          q.close();
          if (backsConstraint) return;
        }
        QFile out;
        QString fileName;
        if (ScriptOption.OneScript) {
          out.setFileName(dest);
          makeParentOS(dest);
          openOutputOS(out, false);
        } else {
          // Package and type bodies get "B.SQL" when all files share one folder, for example
          // PKGB.SQL beside PKG.SQL. With Dir, the type folders keep them apart.
          fileName = name + ((image == otPackageBody || image == otTypeBody) && !ScriptOption.Dir
                                 ? QStringLiteral("B.SQL")
                                 : QStringLiteral(".SQL"));
          // A SCRIPT_NAME row in the name table replaces the whole file name. The type text is
          // normalised through GetObjectTypeNo and GetObjectTypeName first.
          if (!nameTable.isEmpty()) {
            db::Query& q = OpenSQL(QStringLiteral("SELECT SCRIPT_NAME FROM ") + nameTableSqlOS(nameTable) +
                                       QStringLiteral(" WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND "
                                                      "OBJECT_TYPE = :OBJECT_TYPE"),
                                   QStringList{owner, name, GetObjectTypeName(GetObjectTypeNo(typeName))});
            if (!q.eof()) fileName = q.field(0).asString();
            q.close();
          }
          QStringList parts;
          // Example: dest "C:/out/", owner SCOTT, type TABLE, name EMP with Dir gives
          // C:/out/SCOTT/TABLE/EMP.SQL; without Dir it gives C:/out/EMP.SQL.
          if (ScriptOption.Dir) parts = usersFirst ? QStringList{owner, typeName} : QStringList{typeName, owner};
          parts << fileName;
          const QString path = underDestinationOS(dest, parts);
          makeParentOS(path);
          out.setFileName(path);
          openOutputOS(out, overwrite);
        }
        // The script type comes from the type text in column 2, not from the row image.
        OutputScript(GetObjectTypeNo(typeName), owner, name, out);
        if (ScriptOption.Grant && image != otMViewLog) {
          // Grants go into the object's own file in GrantMode 0 or in one-script mode. Mode 1
          // writes a file of the same name under a GRANT folder. Any other mode collects them in
          // one _GRANT.SQL per owner or type folder, or directly in the destination.
          if (ScriptOption.GrantMode == 0 || ScriptOption.OneScript) {
            OutputGrant(owner, name, out, image == otDirectory);
          } else {
            QStringList parts;
            bool append = false;
            if (ScriptOption.GrantMode == 1) {
              parts = usersFirst ? QStringList{owner, QStringLiteral("GRANT"), fileName}
                                 : QStringList{QStringLiteral("GRANT"), owner, fileName};
            } else {
              if (ScriptOption.Dir)
                parts = QStringList{usersFirst ? owner : typeName, QStringLiteral("_GRANT.SQL")};
              else
                parts = QStringList{QStringLiteral("_GRANT.SQL")};
              append = running != 1;
            }
            const QString path = underDestinationOS(dest, parts);
            makeParentOS(path);
            QFile g(path);
            // The shared grant file follows the overwrite rule on the first visited row and is
            // appended to after that.
            openOutputOS(g, append ? false : overwrite);
            OutputGrant(owner, name, g, image == otDirectory);
          }
        }
      },
      true);
  // The completion message is shown whatever selectionLoop returns.
  Q_UNUSED(finished);
  AppMessageBox(QStringLiteral("スクリプトが出力されました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// --- printing -------------------------------------------------------------------------------

void TfrmObject::PrintObjectScripts() {
  if (SelectedObjectCount() == 0) return;
  ui::WaitCursor wait;
  TfrmPrint::BeginPrint();
  // The guard ends printing on every exit, including exceptions from OutputScript.
  struct End {
    ~End() { TfrmPrint::EndPrint(); }
  } end;
  selectionLoop(
      [&](int row) {
        const int image = FlstObject->RowImage(row);
        // The same partition and constraint-index skips as the script output apply here.
        if (image == otTablePartition || image == otIndexPartition) return;
        const QString owner = FlstObject->RowText(row, 1), name = FlstObject->RowText(row, 0);
        if (image == otIndex) {
          db::Query& q = FDBVer < 120100
                             ? OpenSQL(QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER "
                                                      "AND CONSTRAINT_NAME = :NAME AND CONSTRAINT_TYPE in ('P', 'U')"),
                                       QStringList{owner, name})
                             : OpenSQL(QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = ") +
                                       QuoteLiteral(owner) + QStringLiteral(" AND CONSTRAINT_NAME = ") +
                                       QuoteLiteral(name) + QStringLiteral(" AND CONSTRAINT_TYPE in ('P', 'U')"));
          const bool backsConstraint = !q.eof();
          q.close();
          if (backsConstraint) return;
        }
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        OutputScript(GetObjectTypeNo(FlstObject->RowText(row, 2)), owner, name, buffer);
        const QString ddl = text::decode(buffer.data(), GetFileEncoding());
        // Each object is printed under "owner.name" with its DDL split into lines.
        TfrmPrint::PrintSource(owner + QLatin1Char('.') + name, ddl.split(QRegularExpression(QStringLiteral("\r\n|\n"))),
                               true);
      },
      true);
}

// --- source history -----------------------------------------------------------------------

void TfrmObject::SaveBeforeSource(const QString& Schema, const QString& ObjectName, int ObjectType) {
  // Both public entry points share saveSource and differ only in which option set, before or
  // after, is used.
  saveSource(Schema, ObjectName, ObjectType, false);
}

void TfrmObject::SaveAfterSource(const QString& Schema, const QString& ObjectName, int ObjectType) {
  saveSource(Schema, ObjectName, ObjectType, true);
}

void TfrmObject::saveSource(const QString& Schema, const QString& ObjectName, int ObjectType, bool after) {
  const TkxOption& o = kxOption;
  // When the option is off, nothing is created on disk.
  if (!(after ? o.SaveAfterSrc : o.SaveBeforeSrc)) return;
  const QString base = after ? o.SaveAfterSrcDir : o.SaveBeforeSrcDir;
  const bool dialog = after ? o.SaveAfterSrcDialog : o.SaveBeforeSrcDialog;
  const bool renum = after ? o.SaveAfterSrcRenum : o.SaveBeforeSrcRenum;
  const bool head = after ? o.SaveAfterSrcHead : o.SaveBeforeSrcHead;
  const QString typeName = GetObjectTypeName(ObjectType);
  // Files go under base/schema/type; an empty schema or type name is left out of the path.
  QStringList folderParts;
  if (!Schema.isEmpty()) folderParts << Schema;
  if (!typeName.isEmpty()) folderParts << typeName;
  const QString folder = folderParts.isEmpty() ? base : objact::JoinInside(base, folderParts);
  if (!QDir().mkpath(folder)) throw EFileError(QStringLiteral("フォルダを作成できません: ") + folder);

  QString name = ObjectName;
  // The same name-table lookup as the script output can replace the file name.
  const QString table = nameTableOf(DatabaseName());
  if (!table.isEmpty()) {
    db::Query& q = OpenSQL(QStringLiteral("SELECT SCRIPT_NAME FROM ") + nameTableSqlOS(table) +
                               QStringLiteral(" WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE = "
                                              ":OBJECT_TYPE"),
                           QStringList{Schema, ObjectName, typeName});
    if (!q.eof()) name = q.field(0).asString();
    q.close();
  }
  name = objact::SafeFileNamePart(name);
  // With renumbering, NumberedSourceFile picks the path. Otherwise name.sql is rewritten each
  // time.
  QString path = renum ? objact::NumberedSourceFile(folder, name)
                       : objact::JoinInside(folder, {name + QStringLiteral(".sql")});
  if (dialog) {
    const QString chosen =
        ui::getSaveFileName(frmMain(), QStringLiteral("名前を付けて保存"), path,
                            QStringLiteral("SQLファイル(*.sql);;テキストファイル(*.txt);;すべてのファイル(*)"));
    // Cancelling the dialog saves nothing. A name without a known extension gets ".sql", so
    // "EMP_old" becomes "EMP_old.sql".
    if (chosen.isEmpty()) return;
    path = IsKnownFileExt(chosen) ? chosen : chosen + QStringLiteral(".sql");
  }
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFileError(QStringLiteral("ファイルを作成できません: ") + path + QStringLiteral("\r\n") + f.errorString());
  // The optional header is "-- ", the local short date and time, a before/after label and CRLF,
  // written ahead of the DDL.
  if (head)
    f.write(encodedOS(QStringLiteral("-- ") + QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                      (after ? QStringLiteral(" 変更後ソース") : QStringLiteral(" 変更前ソース")) +
                      QStringLiteral("\r\n")));
  OutputScript(ObjectType, Schema, ObjectName, f);
  f.close();
}

}  // namespace kx
