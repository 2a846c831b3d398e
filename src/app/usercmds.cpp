// User-defined commands and Excel reports from the object list: the copies of
// the main window's menus, the command documents and the object list report.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QXmlStreamReader>


#include <map>

#include "app/frmobject.h"
#include "app/usermenus.h"
#include "app/mainwin.h"
#include "app/objactionlogic.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxdoc.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "app/objlistview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

#include "platform/xlsx/xlsxbook.h"

namespace kx {
namespace usercmds_detail {

// Reads a KXDOC document of the per-user data folder: the attributes of the
// first content element and the children below it. `required` names the
// attribute without which the document cannot be used.
struct KxDoc {
  // True only when the document was read, its version was supported and it carried the required
  // attribute; attributes and children are filled only then.
  bool ok = false;
  // Set alone when the version is unsupported, so callers can tell that case from any other read
  // failure.
  bool badVersion = false;
  QXmlStreamAttributes attributes;
  // Each direct child of the content element, as its element name with its attributes, in document
  // order; levels below these are not copied.
  QList<std::pair<QString, QXmlStreamAttributes>> children;
};

// Copies the first content element's attributes and its children's into Qt attribute lists. An
// unsupported version sets only badVersion; any other read failure, or a missing required
// attribute, leaves both flags false.
KxDoc ReadKxDoc(const QString& path, const QString& element, const QString& required) {
  KxDoc doc;
  const kxdoc::Document d = kxdoc::Read(path, element);
  if (d.status == kxdoc::Status::Unsupported) {
    doc.badVersion = true;
    return doc;
  }
  if (!d.ok()) return doc;
  const kxdoc::Element e = d.first();
  if (!e.has(required)) return doc;
  for (const auto& a : e.attributes) doc.attributes.append(a.first, a.second);
  for (const kxdoc::Element& c : e.children) {
    QXmlStreamAttributes attrs;
    for (const auto& a : c.attributes) attrs.append(a.first, a.second);
    doc.children.append({c.name, attrs});
  }
  doc.ok = true;
  return doc;
}

// True for "1" or for "true" in any case, after trimming; any other text, and an absent attribute,
// reads as false.
bool AttrBool(const QXmlStreamAttributes& a, const char* name) {
  const QString v = a.value(QString::fromLatin1(name)).toString().trimmed();
  return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Returns absent only when the attribute is missing; a present value that does not parse as an
// integer, such as "abc", gives 0.
int AttrInt(const QXmlStreamAttributes& a, const char* name, int absent) {
  if (!a.hasAttribute(QString::fromLatin1(name))) return absent;
  bool ok = false;
  const int v = a.value(QString::fromLatin1(name)).toInt(&ok);
  return ok ? v : 0;
}

// Report item keys of the object list report, by their row in the item table.
int ReportItemIndex(const QString& key) {
  if (key == QLatin1String("OBJECTTYPE")) return 4;
  if (key == QLatin1String("SEQ")) return 5;
  if (key == QLatin1String("OBJECTNAME")) return 6;
  if (key == QLatin1String("SCHEMA")) return 7;
  if (key == QLatin1String("CDATE")) return 8;
  if (key == QLatin1String("UDATE")) return 9;
  if (key == QLatin1String("COMMENT")) return 10;
  // Any other key gives -1; RunObjectReport still keeps such items, but they match no case there
  // and write nothing.
  return -1;
}

}  // namespace usercmds_detail

// Mirrors the main window's command menu into this window's menu, copying only the actions above
// the mnuTB1 marker and dropping separators. It clears first, so repeated calls do not pile up
// entries, and it must run after the main menu is rebuilt.
void TfrmObject::SetCommandList() {
  FmnuCommand->clear();
  TfrmMain* m = frmMain();
  if (!m || !m->mnuCommandMenu()) return;
  for (QAction* a : m->mnuCommandMenu()->actions()) {
    if (a == m->mnuTB1()) break;
    if (a->isSeparator()) continue;
    QAction* copy = FmnuCommand->addAction(a->text());
    copy->setShortcut(a->shortcut());
    // The copy carries no data, because UserCommandClick finds the command by the action's text
    // alone.
    connect(copy, &QAction::triggered, this, [this, copy] { ui::guarded([this, copy] { UserCommandClick(copy); }); });
  }
}

// Same copy as SetCommandList, for the report menu up to the mnuTB2 marker.
void TfrmObject::SetReportList() {
  FmnuReport->clear();
  TfrmMain* m = frmMain();
  if (!m || !m->mnuReportMenu()) return;
  for (QAction* a : m->mnuReportMenu()->actions()) {
    if (a == m->mnuTB2()) break;
    if (a->isSeparator()) continue;
    QAction* copy = FmnuReport->addAction(a->text());
    copy->setShortcut(a->shortcut());
    // The data is the report's tag, which ReportClick uses to choose the kind of output, so it has
    // to travel with the copy.
    copy->setData(a->data());
    connect(copy, &QAction::triggered, this, [this, copy] { ui::guarded([this, copy] { ReportClick(copy); }); });
  }
}

void TfrmObject::UserCommandClick(QAction* Sender) {
  if (!Sender || !Sender->isVisible()) return;
  QString name = Sender->text();
  // Strips mnemonic markers, so "&Run" becomes "Run", the name the document is looked up by.
  name.remove(QLatin1Char('&'));
  RunUserCommand(name);
}

void TfrmObject::RunUserCommand(const QString& name) {
  // Found as the Tool menu finds it, so every command it lists can run.
  const QString path = app::FindUserCommandFile(CommonDataFolder(), objact::SafeFileNamePart(name));
  // A missing document, or one without an SQL attribute, ends the command silently through EAbort.
  if (path.isEmpty()) throw EAbort();
  const usercmds_detail::KxDoc doc = usercmds_detail::ReadKxDoc(path, QStringLiteral("USERCMD"), QStringLiteral("SQL"));
  if (!doc.ok) throw EAbort();
  // DIALOG asks for confirmation first, SQLWINDOW hands the text to the SQL window instead of
  // executing it, and ERROR lets a run carry on past database errors.
  const bool dialog = usercmds_detail::AttrBool(doc.attributes, "DIALOG");
  const bool sqlWindow = usercmds_detail::AttrBool(doc.attributes, "SQLWINDOW");
  const bool goOn = usercmds_detail::AttrBool(doc.attributes, "ERROR");
  const QString sql = doc.attributes.value(QStringLiteral("SQL")).toString();
  if (dialog && AppMessageBox(name + QStringLiteral(" を実行しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    throw EAbort();
  ui::WaitCursor wait;
  // Only database errors thrown from here are caught below; any other exception leaves the method.
  auto runText = [&](const QString& text) {
    if (sqlWindow) {
      ObjectListToolCall c;
      c.owner = this;
      c.text = text;
      RunObjectListTool(QStringLiteral("SQLWindow"), c);
    } else {
      ExecuteSQL(text);
    }
  };
  auto errorBox = [](const db::EDbError& e, const QString& text) {
    AppMessageBox(e.message() + QStringLiteral("\r\n\r\n") + text, ui::MB_OK | ui::MB_ICONERROR);
  };
  // Without an ampersand the SQL runs once, whatever is selected; with one it is a template filled
  // from each selected row in turn.
  if (!sql.contains(QLatin1Char('&'))) {
    try {
      runText(sql);
      if (!sqlWindow) AppMessageBox(QStringLiteral("コマンドを実行しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
    } catch (const db::EDbError& e) {
      // With ERROR set, a failed single run ends with the same completion box as a successful one.
      if (goOn) AppMessageBox(QStringLiteral("コマンドを実行しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
      else errorBox(e, sql);
    }
    if (TfrmMain* m = frmMain()) m->SetDefMessage();
    return;
  }
  // A template needs at least one selected object; with none, nothing runs and no message appears.
  if (SelectedObjectCount() == 0) return;
  QStringList failed;
  bool stopped = false;
  // List-change handling stays detached while rows are scrolled to and deselected. The Restore
  // guard reattaches it and resets the status message on every exit, including the early return
  // after an error and any exception.
  FListChangeAttached = false;
  struct Restore {
    TfrmObject* w;
    ~Restore() {
      w->FListChangeAttached = true;
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
    }
  } restore{this};
  // The total is taken once, so progress counts against the starting selection, e.g. 3 of 7.
  const int total = SelectedObjectCount();
  int count = 0;
  int it = nextSelected(-1);
  QSet<int> kept;  // failed entries stay selected and are not visited again
  // Successful rows are deselected, so nextSelected moves past them. Failed rows stay selected and
  // go into kept, and the loop ends when it reaches one of them again or nextSelected returns -1.
  while (it >= 0 && !kept.contains(it)) {
    // Escape stops between objects; objects already run stay done, and no summary box is shown.
    if (ui::IsEscapePressed()) {
      stopped = true;
      break;
    }
    FlstObject->ScrollToRow(it);
    ++count;
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(count, total);
    const QStringList cells = FlstObject->RowTexts(it);
    // The template is filled from the row's cell texts by SubstituteCommand.
    const QString text = objact::SubstituteCommand(sql, cells);
    int next = -1;
    try {
      runText(text);
      FlstObject->SetRowSelected(it, false);
    } catch (const db::EDbError& e) {
      // Without ERROR, the first failure shows the error together with the filled text and ends
      // the run; the Restore guard still reattaches list handling.
      if (!goOn) {
        errorBox(e, text);
        return;
      }
      kept.insert(it);
      failed << FlstObject->RowText(it, 0) + QStringLiteral(": ") + e.message();
    }
    // The search starts after the current row and skips kept rows; landing back on the current row
    // ends the loop.
    next = nextSelected(it);
    while (next >= 0 && kept.contains(next) && next != it) next = nextSelected(next);
    it = next == it ? -1 : next;
  }
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  // The SQL window shows its own results, and a stopped run gets no summary.
  if (sqlWindow || stopped) return;
  // Only a run without failures says it ran; otherwise the failures are named.
  if (failed.isEmpty())
    AppMessageBox(QStringLiteral("コマンドを実行しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  else
    AppMessageBox(QStringLiteral("コマンドを実行しました。次のオブジェクトでエラーが発生しました。\r\n") +
                      failed.join(QStringLiteral("\r\n")),
                  ui::MB_OK | ui::MB_ICONWARNING);
}

// Tag 0 writes the object list report here, tag 1 hands the selection to the per-object tool
// without a save dialog, and any other tag writes one workbook through the tool. ReadReports gives
// 0 or OUTPUTTYPE + 1, so OUTPUTTYPE 1 becomes tag 2, the one-workbook tool.
void TfrmObject::ReportClick(QAction* Sender) {
  if (!Sender || !Sender->isVisible() || SelectedObjectCount() == 0) return;
  QString name = Sender->text();
  name.remove(QLatin1Char('&'));
  const int tag = Sender->data().toInt();
  // The option's extension, lower-cased, is appended when the chosen name lacks a known one; an
  // empty option falls back to .xlsx.
  QString ext = kxOption.ExcelExt.toLower();
  if (ext.isEmpty()) ext = QStringLiteral(".xlsx");
  QString output;
  if (tag == 1) {
    ObjectListToolCall c;
    c.owner = this;
    c.items = SelectedObjects();
    c.text = name;
    RunObjectListTool(QStringLiteral("ReportPerObject"), c);
    return;
  }
  // The proposal is a free file name in the Excel folder, built from SafeFileNamePart of the
  // report name; only its file-name part goes to the dialog.
  const QString proposed = QFileInfo(GetUniqueFileName(kxOption.ExcelDir + objact::SafeFileNamePart(name) + ext)).fileName();
  output = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), kxOption.ExcelDir + proposed,
                               QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*)"));
  // Cancelling the dialog gives an empty name and ends here.
  if (output.isEmpty()) return;
  if (!IsKnownFileExt(output)) output += ext;
  // A name that is only blanks before the extension, such as "  .xlsx", is refused.
  if (QFileInfo(output).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (tag == 0) {
    RunObjectReport(name, output);
  } else {
    ObjectListToolCall c;
    c.owner = this;
    c.items = SelectedObjects();
    // The tool receives the report name and the output path in one text, separated by a line feed.
    c.text = name + QLatin1Char('\n') + output;
    RunObjectListTool(QStringLiteral("ReportOneWorkbook"), c);
  }
  // The folder is remembered only when the calls above return; the per-object kind returns earlier
  // and leaves it unchanged.
  kxOption.ExcelDir = QFileInfo(output).absolutePath() + QLatin1Char('/');
}

// Builds one workbook from the report's XLSDEF document. The objects are sorted and grouped into
// one sheet per type and owner, and each gets its dates and, when asked for, its comment from the
// catalog views. The file is written under a .part name and moved over the output only after
// saving succeeds.
void TfrmObject::RunObjectReport(const QString& reportName, const QString& outputPath) {
  struct Line {
    QString type, owner, name;
  };
  QList<Line> lines;
  // Every selected row is deselected, partitions included, but partitions are left out of the
  // report.
  for (int it : selectedEntries()) {
    const int t = FlstObject->RowImage(it);
    FlstObject->SetRowSelected(it, false);
    if (t == otTablePartition || t == otIndexPartition) continue;
    lines << Line{FlstObject->RowText(it, 2), FlstObject->RowText(it, 1), FlstObject->RowText(it, 0)};
  }
  // Sorting by type, owner and name, without regard to case, puts each sheet's rows next to each
  // other, which the grouping loop below relies on.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    const QString ka = a.type + QLatin1Char(',') + a.owner + QLatin1Char(',') + a.name;
    const QString kb = b.type + QLatin1Char(',') + b.owner + QLatin1Char(',') + b.name;
    return ka.compare(kb, Qt::CaseInsensitive) < 0;
  });
  const QString defPath = CommonDataFolder() + QStringLiteral("xlsdef/") + objact::SafeFileNamePart(reportName) + QStringLiteral(".def");
  const usercmds_detail::KxDoc doc = usercmds_detail::ReadKxDoc(defPath, QStringLiteral("XLSDEF"), QStringLiteral("XLSFILE"));
  if (doc.badVersion) {
    AppMessageBox(QStringLiteral("このバージョンのファイルには対応していません。"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  if (!doc.ok) {
    AppMessageBox(QStringLiteral("指定されたファイルの形式を認識できません。"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // BODYTOP is the first body row. A missing value gives 1, and an unparsable one gives 0, which
  // is raised to 1.
  const int B = std::max(1, usercmds_detail::AttrInt(doc.attributes, "BODYTOP", 1));
  struct Item {
    int row, col, index;
  };
  QList<Item> header, body;
  // R becomes the height of one object's block, the largest BODY row; e.g. BODY items on rows 1
  // and 2 give R = 2.
  int C = 1, R = 1;
  for (const auto& [tag, attrs] : doc.children) {
    const Item item{usercmds_detail::AttrInt(attrs, "ROW", 0), usercmds_detail::AttrInt(attrs, "COL", 0),
                    usercmds_detail::ReportItemIndex(attrs.value(QStringLiteral("NAME")).toString())};
    // Items without a positive ROW and COL, including those lacking either attribute, are dropped;
    // children other than HEADER and BODY are ignored.
    if (item.row < 1 || item.col < 1) continue;
    if (tag == QLatin1String("HEADER")) header << item;
    else if (tag == QLatin1String("BODY")) body << item;
    else continue;
    C = std::max(C, item.col);
    if (tag == QLatin1String("BODY")) R = std::max(R, item.row);
  }
  Q_UNUSED(C);

  QDir().mkpath(QFileInfo(outputPath).absolutePath());
  // Writing to a .part file first keeps an existing output intact until the new workbook has been
  // saved.
  const QString temp = outputPath + QStringLiteral(".part");
  QFile::remove(temp);
  std::unique_ptr<xlsx::WorkbookWriter> wb;
  try {
    wb = xlsx::CreateWorkbookSheets(temp, false);
  } catch (const xlsx::EXlsxError& e) {
    throw EFileError(QStringLiteral("ファイルを作成できません: ") + outputPath + QStringLiteral("\r\n") + e.message());
  }
  QStringList failures;
  int i = 0;
  while (i < lines.size()) {
    // Consecutive lines with the same sanitized type.owner key form one sheet named by that key; j
    // ends one past the last of them.
    const QString sheetKey = RemoveInvalidFileChars(lines[i].type + QLatin1Char('.') + lines[i].owner);
    int j = i;
    while (j < lines.size() && RemoveInvalidFileChars(lines[j].type + QLatin1Char('.') + lines[j].owner) == sheetKey) ++j;
    xlsx::SheetWriter& ws = wb->AddSheet(sheetKey);
    // Item positions count from 1; every value is a text cell.
    auto put = [&](int row1, int col1, const QString& v) {
      if (!v.isEmpty()) ws.WriteText(row1 - 1, col1 - 1, v);
    };
    // The header fills only the object type and the schema; other item keys there write nothing.
    for (const Item& h : header) {
      if (h.index == 4) put(h.row, h.col, lines[i].type);
      if (h.index == 7) put(h.row, h.col, lines[i].owner);
    }
    // k restarts at 0 on each sheet, so the SEQ item numbers objects from 1 on every sheet.
    for (int k = 0; k < j - i; ++k) {
      const Line& l = lines[i + k];
      QString cdate, udate, comment;
      try {
        // TIMESTAMP is text in yyyy-mm-dd:hh24:mi:ss form, so it is turned into a date first; both
        // dates come out as yyyy-mm-dd.
        db::Query& q = OpenSQL(QStringLiteral("SELECT TO_CHAR(CREATED, 'yyyy-mm-dd'), TO_CHAR(TO_DATE(TIMESTAMP, "
                                              "'yyyy-mm-dd:hh24:mi:ss'), 'yyyy-mm-dd') FROM ALL_OBJECTS WHERE OWNER = "
                                              ":OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE"),
                               QStringList{l.owner, l.name, l.type});
        if (!q.eof()) {
          cdate = q.field(0).asString();
          udate = q.field(1).asString();
          // An update date equal to the creation date is left blank.
          if (udate == cdate) udate.clear();
        }
        q.close();
        const int code = GetObjectTypeNo(l.type);
        bool wantsComment = false;
        // The comment query runs only when some BODY item asks for COMMENT, and only for otTable,
        // otView and otMView objects.
        for (const Item& b : body) wantsComment = wantsComment || b.index == 10;
        if (wantsComment && (code == otTable || code == otView || code == otMView)) {
          db::Query& c = OpenSQL(QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND "
                                                "TABLE_NAME = :NAME"),
                                 QStringList{l.owner, l.name});
          if (!c.eof()) comment = c.field(0).asString();
          c.close();
        }
      } catch (const db::EDbError& e) {
        // The error is recorded, and the object is still written with whatever values were read
        // before it.
        failures << l.owner + QLatin1Char('.') + l.name + QStringLiteral(": ") + e.message();
      }
      for (const Item& b : body) {
        // Positions count from 1. With BODYTOP 5, R = 2 and an item on row 2, the third object (k
        // = 2) goes to row 5 + 4 + 2 - 1 = 10, which put writes to zero-based row 9.
        const int row = B + k * R + b.row - 1;
        switch (b.index) {
          case 5: put(row, b.col, QString::number(k + 1)); break;
          case 6: put(row, b.col, l.name); break;
          case 7: put(row, b.col, l.owner); break;
          case 8: put(row, b.col, cdate); break;
          case 9: put(row, b.col, udate); break;
          case 10: put(row, b.col, comment); break;
          default: break;
        }
      }
    }
    i = j;
  }
  // With no lines, e.g. when only partitions were selected, one empty sheet is added so the
  // workbook can still be saved.
  if (lines.isEmpty()) wb->AddSheet(QStringLiteral("Sheet1"));
  try {
    wb->Save();
  } catch (const xlsx::EXlsxError& e) {
    // The writer is released before the partial file is removed.
    wb.reset();
    QFile::remove(temp);
    throw EFileError(QStringLiteral("ファイルを作成できません: ") + outputPath + QStringLiteral("\r\n") + e.message());
  }
  // The old output is removed first, because QFile::rename does not overwrite an existing file.
  QFile::remove(outputPath);
  if (!QFile::rename(temp, outputPath)) throw EFileError(QStringLiteral("ファイルを作成できません: ") + outputPath);
  if (failures.isEmpty())
    AppMessageBox(reportName + QStringLiteral(" の出力が完了しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  else
    AppMessageBox(reportName + QStringLiteral(" の出力で次のオブジェクトが失敗しました。\r\n") + failures.join(QStringLiteral("\r\n")),
                  ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace kx
