/*
 * Builds the modal options dialog as tabbed pages of controls. Each bound control adds a load and
 * store pair to FBindings that copies one kxOption or SQLFormatOption field. ShowWindow resolves
 * the SQL*Plus path, loads every binding, runs the enable rules, fills the shortcut tree and shows
 * a formatted sample. OK is accepted only after CheckOptionValues passes. Only then does
 * ShowWindow store every binding, apply shortcuts and list-window settings, and refresh
 * keep-alive. On cancel, SQLFormatOption is set back to its snapshot.
 */
#include "tools/optiondlg.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/htmlhelp.h"
#include "common/kxdialogs.h"
#include "common/oraclient.h"
#include "controls/kxedits.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/sqltext.h"
#include "tools/optionlogic.h"

namespace kx::tools {

namespace {

// One row of a page: a caption (may be empty) and its control.
void optRow(QVBoxLayout* l, const QString& label, QWidget* w, const QString& after = QString()) {
  // Puts the caption, the control and an optional trailing label in one row. The stretch keeps
  // them at the left.
  auto* row = new QHBoxLayout;
  if (!label.isEmpty()) row->addWidget(new QLabel(label));
  row->addWidget(w);
  if (!after.isEmpty()) row->addWidget(new QLabel(after));
  row->addStretch(1);
  l->addLayout(row);
}

// Holds object names and tooltips for the object-type buttons, in the same order as
// kObjTypeFields. Index i of both tables belongs to the same button.
const char* const kObjTypeButtons[22][2] = {
    {"btnTable", "テーブル"},         {"btnIndex", "インデックス"},        {"btnView", "ビュー"},
    {"btnJavaS", "JAVAソース"},       {"btnJavaC", "JAVAクラス"},          {"btnJavaR", "JAVAリソース"},
    {"btnProc", "プロシージャ"},      {"btnFunc", "ファンクション"},       {"btnPack", "パッケージ"},
    {"btnPackB", "パッケージボディ"}, {"btnType", "タイプ"},               {"btnTypeB", "タイプボディ"},
    {"btnTrigger", "トリガー"},       {"btnSeq", "シーケンス"},            {"btnCluster", "クラスタ"},
    {"btnSynonym", "シノニム"},       {"btnMView", "マテリアライズドビュー"}, {"btnMViewlog", "マテリアライズドビューログ"},
    {"btnRefresh", "リフレッシュグループ"}, {"btnDBLink", "データベースリンク"}, {"btnLibrary", "ライブラリ"},
    {"btnConst", "制約"},
};

bool TkxOption::* const kObjTypeFields[22] = {
    &TkxOption::ShowTable,   &TkxOption::ShowIndex,   &TkxOption::ShowView,    &TkxOption::ShowJavaS,
    &TkxOption::ShowJavaC,   &TkxOption::ShowJavaR,   &TkxOption::ShowProc,    &TkxOption::ShowFunc,
    &TkxOption::ShowPack,    &TkxOption::ShowPackB,   &TkxOption::ShowType,    &TkxOption::ShowTypeB,
    &TkxOption::ShowTrigger, &TkxOption::ShowSeq,     &TkxOption::ShowCluster, &TkxOption::ShowSynonym,
    &TkxOption::ShowMView,   &TkxOption::ShowMViewlog, &TkxOption::ShowRefresh, &TkxOption::ShowDBLink,
    &TkxOption::ShowLibrary, &TkxOption::ShowConst,
};

// Holds a tree caption and the action object names listed under it on the key page.
struct ShortCutGroup {
  const char* caption;
  QStringList actions;
};

// Gives the group order and action order of the shortcut tree. Names that the main form cannot
// resolve are left out when the tree is built.
const QList<ShortCutGroup>& shortCutGroups() {
  static const QList<ShortCutGroup> g{
      {"ファイルメニュー", {"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "actFileExit"}},
      {"編集メニュー",
       {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete", "actEditSelectAll",
        "actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev", "actEditFindClear", "actEditReplace",
        "actEditJump", "actEditUpperCase", "actEditLowerCase", "actEditHanToZen", "actEditZenToHan", "actEditIndentF",
        "actEditIndentR", "actEditComment", "actEditFormat", "actEditMacroRec", "actEditMacroExec", "actEditMacroSave",
        "actEditMacroLoad", "actEditJumpDefine"}},
      {"オブジェクトリストメニュー",
       {"actNew", "actOpen", "actRename", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop", "actExec",
        "actCompile", "actScript", "actPrint", "actSynonym", "actCross", "actMatrix", "actGrant", "actAnalyze",
        "actComment", "actDelete", "actGrep", "actExport", "actExportdp", "actLoad"}},
      {"表示メニュー", {"actViewSQL", "actViewScript", "actViewField", "actViewTemplate"}},
      {"管理メニュー",
       {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase", "actAdminCDB",
        "actAdminInMemory", "actAdminPerform", "actAdminDustBox", "actAdminExport", "actAdminExportdp", "actAdminImport",
        "actAdminImportdp", "actAdminLoad", "actAdminStatsPack"}},
      {"ツールメニュー",
       {"actToolCommandSetup", "actToolReportSetup", "actViewComp", "actToolIndexAdviser", "actViewSQLCatch",
        "actViewSQLCRUD", "actToolDBTest", "actToolOption", "actToolEditorOption", "actToolScriptOption"}},
  };
  return g;
}

// Leaf items keep their QAction pointer under kActionRole. Group nodes have none, and that is how
// the code tells the two apart.
constexpr int kActionRole = Qt::UserRole + 1;
constexpr int kCodeRole = Qt::UserRole + 2;

}  // namespace

// Each page gets its own vertical layout, which the vbox helper in buildPages reads back.
QWidget* TfrmOption::page(const QString& name, const QString& caption) {
  auto* p = new QWidget;
  p->setObjectName(name);
  new QVBoxLayout(p);
  pagOption->addTab(p, caption);
  return p;
}

// Builds the buttons and all pages; the values are loaded later by LoadOptionValues.
TfrmOption::TfrmOption(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmOption"));
  setWindowTitle(QStringLiteral("オプション"));
  auto* root = new QVBoxLayout(this);
  pagOption = new QTabWidget(this);
  pagOption->setObjectName(QStringLiteral("pagOption"));
  root->addWidget(pagOption, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
  // autoDefault is off, so none of the three buttons becomes the default by taking focus.
  for (QPushButton* b : {btnOk, btnCancel, btnHelp}) {
    b->setMinimumWidth(72);
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  root->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Help opens a fixed help context through THTMLHelp. F1 clicks this button for the whole window.
  connect(btnHelp, &QPushButton::clicked, this, [] {
    THTMLHelp help;
    bool callHelp = true;
    help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 50100, callHelp);
  });
  FHelpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
  FHelpKey->setContext(Qt::WindowShortcut);
  connect(FHelpKey, &QShortcut::activated, btnHelp, &QPushButton::click);
  // The pages are built before the first tab is chosen, so that tab exists.
  buildPages();
  pagOption->setCurrentIndex(0);
  // Wide enough for every page's tab caption.
  resize(800, 640);
}

TfrmOption::~TfrmOption() = default;

void TfrmOption::buildPages() {
  // --- binding helpers -------------------------------------------------------
  auto check = [this](QLayout* l, const char* name, const QString& caption, bool TkxOption::* f) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    l->addWidget(c);
    FBindings << Binding{[c, f] { c->setChecked(kxOption.*f); }, [c, f] { kxOption.*f = c->isChecked(); }};
    return c;
  };
  // Adds a numeric box limited to digits characters and bound to an int field. With digits 3, the
  // width is 16 + 27 = 43.
  auto number = [this](QVBoxLayout* l, const char* name, const QString& label, int TkxOption::* f, int digits,
                       const QString& after = QString()) {
    auto* n = new TkxNumEdit;
    n->setObjectName(QLatin1String(name));
    n->setMaxLength(digits);
    n->setFixedWidth(16 + 9 * digits);
    optRow(l, label, n, after);
    FBindings << Binding{[n, f] { n->SetValueInt(kxOption.*f); }, [n, f] { kxOption.*f = n->ValueInt(); }};
    return n;
  };
  // Adds a group box whose buttons have ids 0..n-1 and are laid out row by row at i / columns, i %
  // columns. For example, 3 items in 1 column take rows 0 to 2. Load checks the button whose id
  // equals get(). Store writes only when a button is checked, so a value that matches no button is
  // kept.
  auto radios = [this](QLayout* l, const char* name, const QString& title, const QStringList& items, int columns,
                       std::function<int()> get, std::function<void(int)> set) {
    auto* box = new QGroupBox(title);
    box->setObjectName(QLatin1String(name));
    auto* g = new QGridLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name) + QStringLiteral("Group"));
    for (int i = 0; i < items.size(); ++i) {
      auto* r = new QRadioButton(items[i], box);
      group->addButton(r, i);
      g->addWidget(r, i / columns, i % columns);
    }
    l->addWidget(box);
    FBindings << Binding{[group, get] {
                           if (QAbstractButton* b = group->button(get())) b->setChecked(true);
                         },
                         [group, set] {
                           if (group->checkedId() >= 0) set(group->checkedId());
                         }};
    return group;
  };
  // The item index is the stored value; for example, Encoding 7 with five items loads as no
  // selection.
  auto drop = [this](QVBoxLayout* l, const char* name, const QString& label, const QStringList& items,
                     std::function<int()> get, std::function<void(int)> set) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    optRow(l, label, c);
    // A stored value the list does not offer stays as it is.
    FBindings << Binding{[c, get] { c->setCurrentIndex(get() < c->count() ? get() : -1); },
                         [c, set] {
                           if (c->currentIndex() >= 0) set(c->currentIndex());
                         }};
    return c;
  };
  // Adds a text box with an optional picker button named btn plus the box's name without its first
  // three letters, so txtFileDir gets btnFileDir. pickFolder overrides folder for the picker
  // alone; txtOracleHome uses a folder picker but stores its text as typed.
  auto textBox = [this](QVBoxLayout* l, const char* name, const QString& label, QString TkxOption::* f, bool folder,
                        const QString& pickerCaption = QString(), int pickFolder = -1) {
    const bool browseFolder = pickFolder < 0 ? folder : pickFolder == 1;
    auto* t = new TkxStrEdit;
    t->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout;
    if (!label.isEmpty()) row->addWidget(new QLabel(label));
    row->addWidget(t, 1);
    if (!pickerCaption.isEmpty()) {
      auto* b = new QToolButton;
      b->setObjectName(QStringLiteral("btn") + QLatin1String(name).mid(3));
      b->setText(QStringLiteral("..."));
      row->addWidget(b);
      connect(b, &QToolButton::clicked, this, [this, t, browseFolder, pickerCaption] {
        QString chosen;
        if (browseFolder) {
          // The folder dialog starts from the box's text only when that text is an existing
          // directory.
          chosen = ui::getExistingDirectory(this, pickerCaption, QFileInfo(t->text()).isDir() ? t->text() : QString());
        } else {
          QString cur = t->text();
          while (cur.endsWith(QLatin1Char('/'))) cur.chop(1);
          // Trailing slashes are removed before the path is used as the start. The SQL*Plus picker
          // filters for executables, and the others filter for Excel files.
          chosen = ui::getOpenFileName(this, pickerCaption, cur,
                                       pickerCaption == QLatin1String("SQL*Plusの選択")
                                           ? QStringLiteral("実行ファイル(*)|*|すべてのファイル(*.*)|*.*")
                                           : ExcelFileFilter + QStringLiteral("|すべてのファイル(*.*)|*.*"));
        }
        if (!chosen.isEmpty()) t->setText(chosen);
      });
    }
    l->addLayout(row);
    // For folder fields the text goes through StoredFolder and the result is also shown in the
    // box, so the stored value and the box agree.
    FBindings << Binding{[t, f] { t->setText(kxOption.*f); },
                         [t, f, folder] {
                           if (folder) t->setText(StoredFolder(t->text()));
                           kxOption.*f = t->text();
                         }};
    return t;
  };
  // Enables the targets only while cond is checked. The rule runs on every toggle, and
  // LoadOptionValues runs it once through FEnablers, since loading may not change the check state.
  auto enableWhile = [this](QAbstractButton* cond, QList<QWidget*> targets) {
    auto apply = [cond, targets] {
      for (QWidget* w : targets) w->setEnabled(cond->isChecked());
    };
    connect(cond, &QAbstractButton::toggled, this, apply);
    FEnablers << apply;
  };
  // Adds a sorted list of font families, a size box and a read-only sample. Clicking a family or
  // finishing a size changes only the sample, and the option fields change only through the
  // binding's store.
  auto fontPicker = [this](QVBoxLayout* l, const char* list, const char* size, const char* sample,
                           QString TkxOption::* nameField, int TkxOption::* sizeField, int digits) {
    auto* row = new QHBoxLayout;
    auto* names = new QListWidget;
    names->setObjectName(QLatin1String(list));
    QStringList fams = QFontDatabase::families();
    fams.sort();
    names->addItems(fams);
    names->setMaximumHeight(110);
    auto* right = new QVBoxLayout;
    auto* n = new TkxNumEdit;
    n->setObjectName(QLatin1String(size));
    n->setMaxLength(digits);
    n->setFixedWidth(50);
    optRow(right, QStringLiteral("サイズ(pt)"), n);
    auto* s = new QPlainTextEdit;
    s->setObjectName(QLatin1String(sample));
    s->setReadOnly(true);
    s->setPlainText(QStringLiteral("ABCxzy\r\nあいう亜井宇"));
    s->setMaximumHeight(70);
    right->addWidget(new QLabel(QStringLiteral("サンプル")));
    right->addWidget(s);
    row->addWidget(names, 1);
    row->addLayout(right, 1);
    l->addLayout(row);
    connect(names, &QListWidget::itemClicked, this, [s](QListWidgetItem* it) {
      QFont f = s->font();
      f.setFamily(it->text());
      s->setFont(f);
    });
    connect(n, &QLineEdit::editingFinished, this, [n, s] {
      QFont f = s->font();
      // A blank size is refilled from the sample's size. A non-number or a value of 0 or below
      // makes the sample 10 pt, but the box keeps its text.
      if (n->text().trimmed().isEmpty()) n->SetValueInt(f.pointSize());
      else {
        bool ok = false;
        const int v = n->text().toInt(&ok);
        f.setPointSize(ok && v > 0 ? v : 10);
        s->setFont(f);
      }
    });
    // Load sizes the sample at 1 pt or more. It selects the stored family only if the list has an
    // exact match, and otherwise clears the selection.
    FBindings << Binding{[names, n, s, nameField, sizeField] {
                           QFont f(kxOption.*nameField);
                           f.setPointSize(std::max(1, kxOption.*sizeField));
                           f.setFixedPitch(true);
                           s->setFont(f);
                           n->SetValueInt(kxOption.*sizeField);
                           const auto hits = names->findItems(kxOption.*nameField, Qt::MatchExactly);
                           names->setCurrentItem(hits.isEmpty() ? nullptr : hits.first());
                           if (hits.isEmpty()) names->clearSelection();
                         },
                         [names, n, nameField, sizeField] {
                           // A name is stored only when the list has a selected entry.
                           if (!names->selectedItems().isEmpty()) kxOption.*nameField = names->selectedItems().first()->text();
                           kxOption.*sizeField = n->ValueInt();
                         }};
  };
  // Gives back the vertical layout that page() installed.
  auto vbox = [](QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); };
  // Adds a titled group box to l and gives back its inner layout.
  auto group = [](QVBoxLayout* l, const char* name, const QString& title) {
    auto* g = new QGroupBox(title);
    g->setObjectName(QLatin1String(name));
    auto* gl = new QVBoxLayout(g);
    l->addWidget(g);
    return gl;
  };

  // --- 1 オブジェクトリスト -----------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabObjectList"), QStringLiteral("オブジェクトリスト")));
    radios(l, "rdoSort", QStringLiteral("ツリー順序"),
           {QStringLiteral("ユーザー → オブジェクトタイプ 順"), QStringLiteral("オブジェクトタイプ → ユーザー 順")}, 2,
           [] { return kxOption.TreeSort; }, [](int v) { kxOption.TreeSort = v; });
    QVBoxLayout* types = group(l, "grpObjType", QStringLiteral("表示するオブジェクトタイプ"));
    auto* grid = new QGridLayout;
    // Lays the 22 type buttons out 11 to a row; for example, i = 13 lands at row 1, column 2.
    // Icons come from consecutive main images starting at 45. The stretch on column 11 keeps the
    // buttons packed at the left.
    for (int i = 0; i < 22; ++i) {
      auto* b = new QToolButton;
      b->setObjectName(QLatin1String(kObjTypeButtons[i][0]));
      b->setToolTip(QString::fromUtf8(kObjTypeButtons[i][1]));
      b->setCheckable(true);
      b->setIcon(app::MainImage(45 + i));
      grid->addWidget(b, i / 11, i % 11);
      bool TkxOption::* f = kObjTypeFields[i];
      FBindings << Binding{[b, f] { b->setChecked(kxOption.*f); }, [b, f] { kxOption.*f = b->isChecked(); }};
    }
    grid->setColumnStretch(11, 1);
    types->addLayout(grid);
    check(l, "chkUserFirst", QStringLiteral("接続ユーザーを一番最初に表示する"), &TkxOption::UserFirst);
    check(l, "chkData", QStringLiteral("オブジェクト固有の詳細情報を表示する"), &TkxOption::TreeData);
    check(l, "chkProgress", QStringLiteral("一覧表示中の途中経過を表示する"), &TkxOption::Progress);
    check(l, "chkRowSelect", QStringLiteral("オブジェクト選択時、行全体を反転する"), &TkxOption::RowSelect);
    check(l, "chkDelErr", QStringLiteral("オブジェクト一括削除時のエラーを無視する"), &TkxOption::DelErr);
    QCheckBox* find = check(l, "chkFind", QStringLiteral("絞り込み検索機能を表示する"), &TkxOption::Find);
    QCheckBox* findAuto = check(l, "chkFindAuto", QStringLiteral("総称検索を行う ( LIKE '%検索値%' )"), &TkxOption::FindAuto);
    // The LIKE-search option only applies while the search panel option is on.
    enableWhile(find, {findAuto});
    check(l, "chkShowFragment", QStringLiteral("断片化の割合を初期表示 (インデックス一覧)"), &TkxOption::ShowFragment);
    l->addStretch(1);
  }
  // --- 2 定義情報 ---------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabDefine"), QStringLiteral("定義情報")));
    l->addWidget(new QLabel(QStringLiteral("各種オブジェクト定義画面の、共通設定を入力します。")));
    drop(l, "cmbOpenMode", QStringLiteral("初期表示タブ"),
         {QStringLiteral("定義情報"), QStringLiteral("ソース情報"), QStringLiteral("データ")},
         [] { return int(kxOption.OpenMode); }, [](int v) { kxOption.OpenMode = TOpenMode(v); });
    check(l, "chkShowDDL", QStringLiteral("定義変更時に実行される DDL 文を表示する"), &TkxOption::ShowDDL);
    check(l, "chkCloseDDL", QStringLiteral("定義変更時にエラーが発生しなかった場合、自動で DDL 実行画面を閉じる"),
          &TkxOption::CloseDDL);
    check(l, "chkBackupData", QStringLiteral("テーブル再作成時に、データ退避テーブルを作成する"), &TkxOption::BackupData);
    check(l, "chkPurgeTable", QStringLiteral("テーブル再作成時の DROP TABLE 文に PURGE オプションを付加する"),
          &TkxOption::PurgeTable);
    check(l, "chkShowStorageSource", QStringLiteral("SQL文に領域情報を含める"), &TkxOption::ShowStorageSource);
    check(l, "chkShowColumnSource", QStringLiteral("SQL文に項目名を含める(VIEW)"), &TkxOption::ShowColumnSource);
    check(l, "chkDefaultAutoQuote",
          QStringLiteral("省略時値に文字列を指定した際、シングルクォーテーションを自動付加する(TABLE)"),
          &TkxOption::DefaultAutoQuote);
    // Both source-saving blocks are built from the same description: before-change and
    // after-change sources each get an on switch, three flags and an output folder.
    struct Src {
      const char *chk, *grp, *dialog, *renum, *head, *dir;
      QString caption;
      bool TkxOption::*on, TkxOption::*dlg, TkxOption::*ren, TkxOption::*hd;
      QString TkxOption::* folder;
    } srcs[] = {
        {"chkBeforeSource", "grpBeforeSource", "chkBeforeSrcDialog", "chkBeforeSrcRenum", "chkBeforeSrcHead",
         "txtBeforeSource", QStringLiteral("変更前のソースを保存する"), &TkxOption::SaveBeforeSrc,
         &TkxOption::SaveBeforeSrcDialog, &TkxOption::SaveBeforeSrcRenum, &TkxOption::SaveBeforeSrcHead,
         &TkxOption::SaveBeforeSrcDir},
        {"chkAfterSource", "grpAfterSource", "chkAfterSrcDialog", "chkAfterSrcRenum", "chkAfterSrcHead",
         "txtAfterSource", QStringLiteral("変更後のソースを保存する"), &TkxOption::SaveAfterSrc,
         &TkxOption::SaveAfterSrcDialog, &TkxOption::SaveAfterSrcRenum, &TkxOption::SaveAfterSrcHead,
         &TkxOption::SaveAfterSrcDir},
    };
    for (const Src& s : srcs) {
      QCheckBox* on = check(l, s.chk, s.caption, s.on);
      QVBoxLayout* g = group(l, s.grp, QString());
      auto* row = new QHBoxLayout;
      QCheckBox* a = check(row, s.dialog, QStringLiteral("ダイアログ表示"), s.dlg);
      QCheckBox* b = check(row, s.renum, QStringLiteral("自動採番"), s.ren);
      QCheckBox* c = check(row, s.head, QStringLiteral("修正履歴"), s.hd);
      row->addStretch(1);
      g->addLayout(row);
      TkxStrEdit* dir = textBox(g, s.dir, QStringLiteral("出力先"), s.folder, true, QStringLiteral("出力先を選択して下さい。"));
      QList<QWidget*> deps{a, b, c, dir};
      // The picker is found by the naming rule of textBox, so it is disabled together with its
      // folder box.
      if (auto* picker = findChild<QToolButton*>(QStringLiteral("btn") + QLatin1String(s.dir).mid(3))) deps << picker;
      enableWhile(on, deps);
    }
    l->addStretch(1);
  }
  // --- 3 SQL実行 ------------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabSQL"), QStringLiteral("SQL実行")));
    QVBoxLayout* exec = group(l, "grpSqlExec", QStringLiteral("SQL実行"));
    number(exec, "txtSQLBuf", QStringLiteral("SQL履歴数"), &TkxOption::SQLBuf, 3);
    check(exec, "chkUsePartial", QStringLiteral("文字選択された範囲のSQLのみを実行する"), &TkxOption::UsePartial);
    QVBoxLayout* cmd = group(exec, "grpSqlPlusCommand", QStringLiteral("SQL*Plusコマンド"));
    auto* op = new QPlainTextEdit;
    op->setObjectName(QStringLiteral("txtSQLPlusOP"));
    // Without the SQL builder's group the command editor takes its room.
    op->setFixedHeight(kxOption.ShowSqlBuilder ? 90 : 90 + 240);
    cmd->addWidget(op);
    // Kept with CR LF line breaks in the option and shown with LF in the editor.
    FBindings << Binding{[op] { op->setPlainText(QString(kxOption.SQLPlusOP).replace(QLatin1String("\r\n"), QLatin1String("\n"))); },
                         [op] { kxOption.SQLPlusOP = op->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")); }};
    QVBoxLayout* builder = group(l, "grpSqlBuilder", QStringLiteral("SQLビルダ"));
    QVBoxLayout* diagram = group(builder, "grpDiagram", QStringLiteral(" ダイアグラム部 "));
    fontPicker(diagram, "lstDiagramFontName", "txtDiagramFontSize", "txtDiagramFontSample", &TkxOption::DiagramFontName,
               &TkxOption::DiagramFontSize, 3);
    QVBoxLayout* grid = group(builder, "grpGrid", QStringLiteral(" グリッド部 "));
    fontPicker(grid, "lstGridFontName", "txtGridFontSize", "txtGridFontSample", &TkxOption::GridFontName,
               &TkxOption::GridFontSize, 3);
    // The builder group is built even when hidden, so its bindings still load and store.
    findChild<QGroupBox*>(QStringLiteral("grpSqlBuilder"))->setVisible(kxOption.ShowSqlBuilder);
    l->addStretch(1);
  }
  // --- 4 データ -------------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabQuery"), QStringLiteral("データ")));
    QVBoxLayout* font = group(l, "grpDataFont", QStringLiteral(" 結果表示 "));
    fontPicker(font, "lstDataFontName", "txtDataFontSize", "txtDataFontSample", &TkxOption::DataFontName,
               &TkxOption::DataFontSize, 3);
    radios(font, "rdoDataShowMode", QStringLiteral("横方向出力時の表示方法"),
           {QStringLiteral("標準"), QStringLiteral("左寄せ"), QStringLiteral("右寄せ")}, 3,
           [] { return kxOption.DataShowMode; }, [](int v) { kxOption.DataShowMode = v; });
    number(font, "txtDataColWidthV", QStringLiteral("縦方向出力時の最大列幅(字数)"), &TkxOption::DataColWidthV, 3);
    number(font, "txtDataColWidthH", QStringLiteral("横方向出力時の列幅(字数)"), &TkxOption::DataColWidthH, 3);
    check(font, "chkDraw100ColOver", QStringLiteral("100列以上表示する際に列幅調整を行う"), &TkxOption::Draw100ColOver);
    number(l, "txtDefTopRecord", QStringLiteral("件数を指定して開く場合の既定レコード件数"), &TkxOption::DefTopRecord, 9);
    check(l, "chkUpdateToCommit", QStringLiteral("データ編集時に自動的に COMMIT する"), &TkxOption::UpdateToCommit);
    check(l, "chkUpdateMode", QStringLiteral("初期状態をデータ編集可能にする"), &TkxOption::UpdateMode);
    check(l, "chkShowNull", QStringLiteral("NULL値を表示する"), &TkxOption::ShowNull);
    check(l, "chkAddStripe", QStringLiteral("グリッドを一行ごとに色分けする"), &TkxOption::AddStripe);
    QVBoxLayout* td = group(l, "grpTableData", QStringLiteral(" テーブル・ビュー・マテリアライズドビューデータ表示 "));
    check(td, "chkShowWhereGrid", QStringLiteral("抽出条件・ソート順設定画面を予め開いておく"), &TkxOption::ShowWhereGrid);
    check(td, "chkWhereAutoQuote", QStringLiteral("抽出条件に文字列を指定した際、シングルクォーテーションを自動付加する"),
          &TkxOption::WhereAutoQuote);
    QVBoxLayout* fmt = group(l, "grpFormat", QStringLiteral("日付型の表示書式"));
    auto* date = new QComboBox;
    date->setObjectName(QStringLiteral("cmbDateFormat"));
    date->setEditable(true);
    date->setMinimumWidth(150);
    // Editable lists: any typed format is stored, not only the offered ones.
    date->addItems({"yy/MM/dd", "yyyy/MM/dd", "MM/dd/yy", "MM/dd/yyyy", "dd/MM/yy", "dd/MM/yyyy"});
    optRow(fmt, QStringLiteral("日付"), date);
    auto* time = new QComboBox;
    time->setObjectName(QStringLiteral("cmbTimeFormat"));
    time->setEditable(true);
    time->setMinimumWidth(150);
    time->addItem(QStringLiteral("HH:mm:ss"));
    optRow(fmt, QStringLiteral("時刻"), time);
    FBindings << Binding{[date, time] {
                           date->setEditText(kxOption.DateFormat);
                           time->setEditText(kxOption.TimeDisplay);
                         },
                         [date, time] {
                           kxOption.DateFormat = date->currentText();
                           kxOption.TimeDisplay = time->currentText();
                           // The server-side time format is derived from the typed display format
                           // through TimeOracleOf.
                           kxOption.TimeOracle = TimeOracleOf(time->currentText());
                         }};
    drop(fmt, "cmbNLSDateFormat", QStringLiteral("NLS_DATE_FORMAT 設定"),
         {QStringLiteral("設定しない"), QStringLiteral("前項で指定した日付と時刻両方の書式をセット"),
          QStringLiteral("前項で指定した日付書式のみをセット")},
         [] { return kxOption.NLSDateFormat; }, [](int v) { kxOption.NLSDateFormat = v; });
  }
  // --- 5 整形出力 (tab hidden) ------------------------------------------------------
  {
    // This page is built and bound but its tab is hidden; its controls still load, store and feed
    // the format sample.
    QWidget* p = page(QStringLiteral("TabFormat"), QStringLiteral("整形出力"));
    QVBoxLayout* l = vbox(p);
    struct F {
      const char* name;
      QString title;
      QStringList items;
      int cols;
      int TSQLFormatOption::* field;
    } fs[] = {
        {"rdoItemReturn", QStringLiteral("項目の改行"), {QStringLiteral("1行ずつ"), QStringLiteral("なし")}, 2,
         &TSQLFormatOption::ItemReturn},
        {"rdoReserveTran", QStringLiteral("予約語の変換"),
         {QStringLiteral("大文字"), QStringLiteral("小文字"), QStringLiteral("変更しない")}, 1, &TSQLFormatOption::ReserveTrans},
        {"rdoItemTran", QStringLiteral("項目の変換"),
         {QStringLiteral("大文字"), QStringLiteral("小文字"), QStringLiteral("変更しない")}, 1, &TSQLFormatOption::ItemTrans},
        {"rdoCommaPos", QStringLiteral("カンマの位置"), {QStringLiteral("行頭"), QStringLiteral("行末")}, 2,
         &TSQLFormatOption::CommaPos},
        {"rdoAndPos", QStringLiteral("AND(OR)の位置"), {QStringLiteral("行頭"), QStringLiteral("行末")}, 2,
         &TSQLFormatOption::AndPos},
        {"rdoReservePos", QStringLiteral("予約語の位置"), {QStringLiteral("右揃え"), QStringLiteral("左揃え")}, 2,
         &TSQLFormatOption::ReservePos},
    };
    for (const F& f : fs) {
      int TSQLFormatOption::* field = f.field;
      QButtonGroup* g = radios(l, f.name, f.title, f.items, f.cols, [field] { return SQLFormatOption.*field; },
                               [field](int v) { SQLFormatOption.*field = v; });
      // Each click on one of these buttons re-formats the sample so the user sees the effect.
      connect(g, &QButtonGroup::idClicked, this, [this] { FormatChange(); });
    }
    auto* indent = new TkxNumEdit;
    indent->setObjectName(QStringLiteral("txtIndent"));
    indent->setMaxLength(2);
    optRow(l, QStringLiteral("インデント"), indent);
    FBindings << Binding{[indent] { indent->SetValueInt(SQLFormatOption.Indent); },
                         [indent] { SQLFormatOption.Indent = indent->ValueInt(); }};
    txtFormat = new QPlainTextEdit;
    txtFormat->setObjectName(QStringLiteral("txtFormat"));
    txtFormat->setReadOnly(true);
    txtFormat->setEnabled(false);
    l->addWidget(txtFormat, 1);
    // Hides the tab while keeping its widgets and bindings.
    pagOption->setTabVisible(pagOption->indexOf(p), false);
  }
  // --- 6 キー操作 ----------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabKey"), QStringLiteral("キー操作")));
    l->addWidget(new QLabel(QStringLiteral("項目を選択し、割り当てたいショートカットキーを入力して下さい。(削除したい場合はSPACEキー)")));
    // The tree is filled by buildShortCuts on each load, not here.
    lstShortCut = new QTreeWidget;
    lstShortCut->setObjectName(QStringLiteral("lstShortCut"));
    lstShortCut->setHeaderLabels({QStringLiteral("機能"), QStringLiteral("ショートカット")});
    lstShortCut->setColumnWidth(0, 380);
    lstShortCut->setIndentation(19);
    lstShortCut->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstShortCut->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The event filter turns keys typed in the tree into shortcuts.
    lstShortCut->installEventFilter(this);
    l->addWidget(lstShortCut, 1);
  }
  // --- 7 外部出力 ----------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabOutput"), QStringLiteral("外部出力")));
    QVBoxLayout* file = group(l, "grpFile", QStringLiteral(" ファイル入出力 "));
    textBox(file, "txtFileDir", QStringLiteral("デフォルトの出力先"), &TkxOption::FileDir, true,
            QStringLiteral("出力先を選択して下さい。"));
    drop(file, "cmbEncoding", QStringLiteral("テキストファイルの形式"),
         {"SHIFT-JIS", "UTF-7", "UTF-8", "UTF-16 (LE)", "UTF-16 (BE)"}, [] { return kxOption.Encoding; },
         [](int v) { kxOption.Encoding = v; });
    QVBoxLayout* excel = group(l, "grpExcel", QStringLiteral(" EXCEL出力 "));
    textBox(excel, "txtExcelDir", QStringLiteral("デフォルトの出力先"), &TkxOption::ExcelDir, true,
            QStringLiteral("出力先を選択して下さい。"));
    auto* modes = new QHBoxLayout;
    excel->addLayout(modes);
    radios(modes, "rdoExcel", QStringLiteral(" 出力方向 "), {QStringLiteral("縦方向"), QStringLiteral("横方向")}, 2,
           [] { return kxOption.ExcelMode; }, [](int v) { kxOption.ExcelMode = v; });
    const QStringList titles{QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない")};
    radios(modes, "rdoExcelTitle", QStringLiteral(" 列タイトル出力 "), titles, 3, [] { return int(kxOption.ExcelTitle); },
           [](int v) { kxOption.ExcelTitle = TTitleMode(v); });
    auto* flags = new QHBoxLayout;
    check(flags, "chkExcelRefresh", QStringLiteral("最新のデータを読み直してから出力する"), &TkxOption::ExcelRefresh);
    check(flags, "chkExcelDialog", QStringLiteral("標準ダイアログを使用する"), &TkxOption::ExcelDialog);
    excel->addLayout(flags);
    QVBoxLayout* form = group(excel, "grpFormFile", QStringLiteral(" フォームファイル名 "));
    textBox(form, "txtFormSQL", QStringLiteral("ＳＱＬ結果"), &TkxOption::ExcelForm, false,
            QStringLiteral("フォームファイルの選択"));
    auto* top = new TkxNumEdit;
    top->setObjectName(QStringLiteral("txtSQLTop"));
    top->setMaxLength(5);
    top->setFixedWidth(60);
    cmbSQLLeft = new QComboBox;
    cmbSQLLeft->setObjectName(QStringLiteral("cmbSQLLeft"));
    cmbSQLLeft->addItems(ExcelColumnItems());
    auto* pos = new QHBoxLayout;
    pos->addWidget(new QLabel(QStringLiteral("開始行")));
    pos->addWidget(top);
    pos->addWidget(new QLabel(QStringLiteral("桁")));
    pos->addWidget(cmbSQLLeft);
    pos->addStretch(1);
    form->addLayout(pos);
    QComboBox* left = cmbSQLLeft;
    // The start row is stored zero-based and shown one-based, so a stored 0 shows as 1. With no
    // column selected, the column is stored as 0.
    FBindings << Binding{[top, left] {
                           top->SetValueInt(kxOption.ExcelTop + 1);
                           left->setCurrentIndex(kxOption.ExcelLeft);
                         },
                         [top, left] {
                           kxOption.ExcelTop = top->ValueInt() - 1;
                           kxOption.ExcelLeft = std::max(0, left->currentIndex());
                         }};
    textBox(form, "txtFormMatrix", QStringLiteral("マトリックス表"), &TkxOption::ExcelFormMatrix, false,
            QStringLiteral("フォームファイルの選択"));
    auto* mrow = new QHBoxLayout;
    form->addLayout(mrow);
    auto* mr = new QVBoxLayout;
    auto* mc = new QVBoxLayout;
    mrow->addLayout(mr);
    mrow->addLayout(mc);
    number(mr, "txtMatrixRow", QStringLiteral("頁行数"), &TkxOption::ExcelMatrixRow, 5);
    number(mc, "txtMatrixCol", QStringLiteral("桁数"), &TkxOption::ExcelMatrixCol, 3);
    QVBoxLayout* clip = group(l, "grpClipBoard", QStringLiteral(" クリップボード出力 "));
    auto* crow = new QHBoxLayout;
    clip->addLayout(crow);
    radios(crow, "rdoPasteColumn", QStringLiteral("項目区切り文字"), {QStringLiteral("タブ"), QStringLiteral("カンマ")}, 2,
           [] { return kxOption.PasteColumn; }, [](int v) { kxOption.PasteColumn = v; });
    radios(crow, "rdoPasteTitle", QStringLiteral(" 列タイトル出力 "), titles, 3, [] { return int(kxOption.PasteTitle); },
           [](int v) { kxOption.PasteTitle = TTitleMode(v); });
    auto* prow = new QHBoxLayout;
    check(prow, "chkPasteDialog", QStringLiteral("出力時に確認ダイアログを表示する"), &TkxOption::PasteDialog);
    check(prow, "chkPasteCompDialog", QStringLiteral("完了時にダイアログを表示する"), &TkxOption::PasteCompDialog);
    clip->addLayout(prow);
  }
  // --- 8 外部出力2 --------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabOutput2"), QStringLiteral("外部出力2")));
    QVBoxLayout* csv = group(l, "grpCSV", QStringLiteral("CSV出力"));
    radios(csv, "rdoCSVTitle", QStringLiteral(" 列タイトル出力 "),
           {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない")}, 3,
           [] { return int(kxOption.CSVTitle); }, [](int v) { kxOption.CSVTitle = TTitleMode(v); });
    radios(csv, "rdoCSVQuotation", QStringLiteral("二重引用符 (\") で値を囲う条件"),
           {QStringLiteral("すべて囲う"), QStringLiteral("文字列型のみ囲う"), QStringLiteral("必要なときのみ囲う")}, 3,
           [] { return kxOption.CSVQuotation; }, [](int v) { kxOption.CSVQuotation = v; });
    check(csv, "chkCSVRefresh", QStringLiteral("最新のデータを読み直してから出力する"), &TkxOption::CSVRefresh);
    drop(csv, "cmbLineBreak", QStringLiteral("改行コード"), {"CR+LF", "LF"}, [] { return kxOption.CSVLineBreak; },
         [](int v) { kxOption.CSVLineBreak = v; });
    textBox(csv, "txtCSVDir", QStringLiteral("デフォルトの出力先"), &TkxOption::CSVDir, true,
            QStringLiteral("出力先を選択して下さい。"));
    l->addStretch(1);
  }
  // --- 9 詳細設定 ----------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabOther"), QStringLiteral("詳細設定")));
    QVBoxLayout* o = group(l, "grpOther", QStringLiteral(" その他設定 "));
    number(o, "txtCrossLevel", QStringLiteral("クロスリファレンス 最大階層"), &TkxOption::CrossLevel, 3);
    number(o, "txtDataGenCommit", QStringLiteral("データ生成ツール コミット件数"), &TkxOption::DataGenCommit, 7,
           QStringLiteral("件ごと"));
    number(o, "txtOutputBuf", QStringLiteral("DBMS_OUTPUT バッファ"), &TkxOption::OutputBuf, 7, QStringLiteral("バイト"));
    number(o, "txtIdxReBuild", QStringLiteral("INDEXの断片化解消閾値設定"), &TkxOption::IdxRebuild, 3, QStringLiteral("％"));
    TkxStrEdit* plan = textBox(o, "txtPlanTable", QStringLiteral("実行計画用テーブル名"), &TkxOption::PlanTable, false);
    // Only when lower-case names are off when the dialog is built are edits to the plan table name
    // raised to upper case, with the cursor kept in place.
    if (!kxOption.UseLowerName)
      connect(plan, &QLineEdit::textEdited, plan, [plan](const QString& t) {
        if (t != t.toUpper()) {
          const int c = plan->cursorPosition();
          plan->setText(t.toUpper());
          plan->setCursorPosition(c);
        }
      });
    textBox(o, "txtPlanTableID", QStringLiteral("実行計画用ステートメントID"), &TkxOption::PlanTableID, false);
    // Stored as typed (no trailing separator added); checked on OK.
    textBox(o, "txtOracleHome", QStringLiteral("ORACLE_HOME"), &TkxOption::OracleHome, false,
            QStringLiteral("ORACLE_HOME を選択して下さい。"), 1);
    o->addWidget(new QLabel(QStringLiteral("※次回起動時から有効になります。空白の場合、ORACLE_HOMEは自動検出されます。")));
    textBox(o, "txtSQLPlus", QStringLiteral("SQL*Plus"), &TkxOption::SQLPlus, false, QStringLiteral("SQL*Plusの選択"));
    check(o, "chkUseLowerLogin", QStringLiteral("小文字を含むユーザー名のログインを可能にする\u3000"), &TkxOption::UseLowerLogin);
    check(o, "chkUseLowerName", QStringLiteral("英小文字のオブジェクト名を使用可能にする"), &TkxOption::UseLowerName);
    check(o, "chkDebugDialog", QStringLiteral("デバッグ実行時に再コンパイルの確認ダイアログを表示する"), &TkxOption::DebugDialog);
    check(o, "chkDebugCompile", QStringLiteral("デバッグ実行時に再コンパイルを行いデバッグ情報を生成する"),
          &TkxOption::DebugCompile);
    // Bound like the others but never shown, so its stored value passes through unchanged.
    check(o, "chkCodeAssist", QStringLiteral("各種エディット時にコード補完を行う"), &TkxOption::CodeAssist)->setVisible(false);
    textBox(o, "txtTempDir", QStringLiteral("作業ファイル作成先"), &TkxOption::TempDir, true,
            QStringLiteral("作業ファイル作成先を選択して下さい。"));
    QVBoxLayout* perf = group(l, "grpPerform", QStringLiteral("パフォーマンス情報の自動保存設定"));
    // The interval and confirmation only apply when the mode's checked id equals pmSave. They are
    // disabled when no button is checked.
    QButtonGroup* mode = radios(perf, "rdoPerformMode", QStringLiteral("自動保存"),
                                {QStringLiteral("DB接続終了時に自動保存を行う"), QStringLiteral("自動保存を行わない")}, 2,
                                [] { return int(kxOption.PerformMode); },
                                [](int v) { kxOption.PerformMode = TPerformMode(v); });
    auto* day = new QSpinBox;
    day->setObjectName(QStringLiteral("spnPerformDay"));
    day->setRange(0, 999);
    optRow(perf, QStringLiteral("自動保存間隔"), day, QStringLiteral("日以上経過"));
    FBindings << Binding{[day] { day->setValue(kxOption.PerformDay); }, [day] { kxOption.PerformDay = day->value(); }};
    QCheckBox* dlg = check(perf, "chkPerformDialog", QStringLiteral("保存時に確認ダイアログを表示する"), &TkxOption::PerformDialog);
    auto apply = [mode, day, dlg] {
      const bool save = mode->checkedId() == pmSave;
      day->setEnabled(save);
      dlg->setEnabled(save);
    };
    connect(mode, &QButtonGroup::idToggled, this, apply);
    FEnablers << apply;
  }
  // --- 10 詳細設定2 --------------------------------------------------------------
  {
    QVBoxLayout* l = vbox(page(QStringLiteral("tabOther2"), QStringLiteral("詳細設定2")));
    QCheckBox* ka = check(l, "chkKAEnabled", QStringLiteral("キープアライブ"), &TkxOption::KeepAliveEnabled);
    QVBoxLayout* kg = group(l, "grpKeepAlive", QString());
    TkxNumEdit* interval = number(kg, "txtKAInterval", QString(), &TkxOption::KeepAliveInterval, 3,
                                  QStringLiteral("秒に1回キープアライブを実行してセッションが切断されないようにする。"));
    QCheckBox* standby = check(kg, "chkKAStandby", QStringLiteral("スタンバイモードを無効にする"), &TkxOption::KeepAliveInvalidStandby);
    auto* n1 = new QLabel(QStringLiteral("※スタンバイ中はキープアライブが実行できません。"));
    auto* n2 = new QLabel(QStringLiteral("\u3000スタンバイによる接続切断を防止する場合はONにしてください。"));
    kg->addWidget(n1);
    kg->addWidget(n2);
    // The interval, standby switch and both notes follow the keep-alive switch.
    enableWhile(ka, {interval, standby, n1, n2});
    check(l, "chkCheckInternet", QStringLiteral("QM Kestrix起動時にインターネットが利用可能かどうかをチェックする"),
          &TkxOption::CheckInternet);
    QVBoxLayout* job = group(l, "grpJobHistry", QStringLiteral("ジョブ履歴の初期検索条件"));
    check(job, "chkJobHistorySchema", QStringLiteral("所有者にログインユーザーを指定する"), &TkxOption::JobHistorySchema);
    auto* jd = new QSpinBox;
    jd->setObjectName(QStringLiteral("spnJobHistoryDay"));
    jd->setRange(0, 999);
    optRow(job, QStringLiteral("ジョブ要求日時"), jd, QStringLiteral("日前まで表示"));
    FBindings << Binding{[jd] { jd->setValue(kxOption.JobHistoryDay); }, [jd] { kxOption.JobHistoryDay = jd->value(); }};
    number(job, "txtJobHistoryRecord", QStringLiteral("表示件数"), &TkxOption::JobHistoryRecord, 9);
    QVBoxLayout* upd = group(l, "grpUpdateMode", QStringLiteral("データグリッドの更新方法"));
    rdoKeyOnly = new QRadioButton(QStringLiteral("Where Key Only"));
    rdoKeyOnly->setObjectName(QStringLiteral("rdoKeyOnly"));
    upd->addWidget(rdoKeyOnly);
    upd->addWidget(new QLabel(QStringLiteral("※更新レコードの検索にキーフィールドを使用します。通常はこちらを選択してください。")));
    rdoAll = new QRadioButton(QStringLiteral("Where All"));
    rdoAll->setObjectName(QStringLiteral("rdoAll"));
    upd->addWidget(rdoAll);
    upd->addWidget(new QLabel(QStringLiteral(
        "※更新レコードの検索にすべてのフィールドを使用します。更新レコードにCHAR型フィールドが\n"
        "含まれていると、連続更新ができないためデータの再読込が必要となる場合があります。\n"
        "更新処理が極端に遅延する場合のみこちらを選択してください。")));
    QRadioButton *keyOnly = rdoKeyOnly, *all = rdoAll;
    // Load checks All only when the stored text is exactly All, and Key Only otherwise. Store
    // derives the text from both buttons through GridUpdateModeStored.
    FBindings << Binding{[keyOnly, all] {
                           (kxOption.GridUpdateMode == QLatin1String("All") ? all : keyOnly)->setChecked(true);
                         },
                         [keyOnly, all] { kxOption.GridUpdateMode = GridUpdateModeStored(keyOnly->isChecked(), all->isChecked()); }};
    l->addStretch(1);
  }
}

// Rebuilds the tree from the main form's current actions, one group node per shortCutGroups entry.
// Action text drops & markers, and the second column shows the present shortcut in native text.
// Without a main form only empty groups appear.
void TfrmOption::buildShortCuts() {
  lstShortCut->clear();
  TfrmMain* m = frmMain();
  for (const ShortCutGroup& g : shortCutGroups()) {
    auto* node = new QTreeWidgetItem(lstShortCut, {QString::fromUtf8(g.caption)});
    for (const QString& name : g.actions) {
      QAction* a = m ? m->Action(name) : nullptr;
      if (!a) continue;
      auto* it = new QTreeWidgetItem(node, {a->text().remove(QLatin1Char('&')), a->shortcut().toString(QKeySequence::NativeText)});
      it->setData(0, kActionRole, QVariant::fromValue(static_cast<QObject*>(a)));
    }
    node->setExpanded(true);
  }
}

// Bindings must load before the enable rules run, since the rules read the check states the loads
// set.
void TfrmOption::LoadOptionValues() {
  for (const Binding& b : FBindings) b.load();
  for (const auto& e : FEnablers) e();
  buildShortCuts();
}

// Only leaf items take keys. Space clears the shortcut, and a key that ShortCutFromKey maps to 0
// is ignored. A shortcut already shown on another leaf is refused with a warning, and the item
// keeps its old text.
void TfrmOption::lstShortCutKeyUp(int qtKey, Qt::KeyboardModifiers mods) {
  QTreeWidgetItem* it = lstShortCut->currentItem();
  if (!it || !it->data(0, kActionRole).isValid()) return;
  if (qtKey == Qt::Key_Space) {
    it->setText(1, QString());
    return;
  }
  const int code = ShortCutFromKey(qtKey, mods);
  if (!code) return;
  const QString text = ShortCutSequence(code).toString(QKeySequence::NativeText);
  for (QTreeWidgetItemIterator i(lstShortCut); *i; ++i)
    if (*i != it && (*i)->data(0, kActionRole).isValid() && (*i)->text(1) == text) {
      AppMessageBoxFmt(QStringLiteral("同じ%sが既に存在しています。"), {QStringLiteral("ショートカット")}, ui::MB_ICONWARNING);
      return;
    }
  it->setText(1, text);
  // The code is kept beside the text, but applyAtOnce sets shortcuts from the text column.
  it->setData(1, kCodeRole, code);
}

// While the tree has focus the F1 shortcut is off, so F1 can be assigned instead of opening help.
bool TfrmOption::eventFilter(QObject* o, QEvent* e) {
  if (o == lstShortCut && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
    if (FHelpKey) FHelpKey->setEnabled(e->type() == QEvent::FocusOut);
    return false;
  }
  if (o == lstShortCut && (e->type() == QEvent::KeyRelease || e->type() == QEvent::KeyPress)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Releases assign the shortcut, except auto-repeated ones, so holding a key assigns once.
    if (e->type() == QEvent::KeyRelease) {
      if (!k->isAutoRepeat()) lstShortCutKeyUp(k->key(), k->modifiers());
      return true;
    }
    // Arrows still move through the list; every other key is a shortcut.
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown)
      return false;
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// Copies the page's indent and checked radio ids into SQLFormatOption, formats FSampleSQL into the
// sample box and then restores the saved record. So only OK and the binding store change the
// option.
void TfrmOption::FormatChange() {
  const TSQLFormatOption keep = SQLFormatOption;
  // Write the page's values, format the sample, put the record back.
  if (auto* indent = control<TkxNumEdit>(QStringLiteral("txtIndent"))) SQLFormatOption.Indent = indent->ValueInt();
  struct R {
    const char* name;
    int TSQLFormatOption::* field;
  } rs[] = {{"rdoItemReturnGroup", &TSQLFormatOption::ItemReturn},   {"rdoReserveTranGroup", &TSQLFormatOption::ReserveTrans},
            {"rdoItemTranGroup", &TSQLFormatOption::ItemTrans},     {"rdoCommaPosGroup", &TSQLFormatOption::CommaPos},
            {"rdoAndPosGroup", &TSQLFormatOption::AndPos},         {"rdoReservePosGroup", &TSQLFormatOption::ReservePos}};
  for (const R& r : rs)
    if (auto* g = findChild<QButtonGroup*>(QLatin1String(r.name)); g && g->checkedId() >= 0) SQLFormatOption.*r.field = g->checkedId();
  txtFormat->setPlainText(FormatSQL(FSampleSQL));
  SQLFormatOption = keep;
  // The comma and AND position groups apply only when items go one per line (id 0).
  if (auto* g = findChild<QButtonGroup*>(QStringLiteral("rdoItemReturnGroup"))) {
    const bool oneByOne = g->checkedId() == 0;
    for (const char* n : {"rdoCommaPos", "rdoAndPos"})
      if (auto* box = findChild<QGroupBox*>(QLatin1String(n))) box->setEnabled(oneByOne);
  }
}

// Reads the checked fields from the named controls, with 0 or empty text when a control is
// missing, and runs CheckOptionValues on them. On failure it shows the failing tab, warns and
// focuses the named control; nothing is stored here either way.
void TfrmOption::btnOkClick() {
  auto num = [this](const char* name) {
    auto* n = control<TkxNumEdit>(QLatin1String(name));
    return n ? n->ValueInt() : 0;
  };
  auto txt = [this](const char* name) {
    auto* t = control<TkxStrEdit>(QLatin1String(name));
    return t ? t->text() : QString();
  };
  OptionCheckValues v;
  v.dataFontSize = num("txtDataFontSize");
  v.diagramFontSize = num("txtDiagramFontSize");
  v.gridFontSize = num("txtGridFontSize");
  v.defTopRecord = num("txtDefTopRecord");
  v.sqlTop = num("txtSQLTop");
  v.matrixRow = num("txtMatrixRow");
  v.matrixCol = num("txtMatrixCol");
  v.outputBuf = num("txtOutputBuf");
  v.idxRebuild = num("txtIdxReBuild");
  v.oracleHome = txt("txtOracleHome");
  v.sqlPlus = txt("txtSQLPlus");
  const OptionCheckFailure f = CheckOptionValues(v);
  if (f.failed()) {
    for (int i = 0; i < pagOption->count(); ++i)
      if (pagOption->tabText(i) == f.page) pagOption->setCurrentIndex(i);
    AppMessageBox(f.message, ui::MB_ICONWARNING);
    if (QWidget* w = findChild<QWidget*>(f.box)) w->setFocus();
    return;
  }
  accept();
}

// The tree order before storing is kept so applyAtOnce can tell whether it changed.
void TfrmOption::StoreOptionValues() {
  const int before = kxOption.TreeSort;
  for (const Binding& b : FBindings) b.store();
  applyAtOnce(before);
}

// Gives each listed action the shortcut shown in its row; an empty cell gives an empty shortcut.
// Open object lists are then updated: tree order only when TreeSort changed, and the search panel
// and row selection always.
void TfrmOption::applyAtOnce(int treeSortBefore) {
  for (QTreeWidgetItemIterator i(lstShortCut); *i; ++i) {
    auto* a = qobject_cast<QAction*>((*i)->data(0, kActionRole).value<QObject*>());
    if (a) a->setShortcut(QKeySequence((*i)->text(1), QKeySequence::NativeText));
  }
  TfrmMain* m = frmMain();
  if (m) m->SetShortCut();
  const QList<TfrmObject*> lists = TfrmObject::Instances();
  for (int i = lists.size() - 1; i >= 0; --i) {
    TfrmObject* o = lists[i];
    if (kxOption.TreeSort != treeSortBefore) {
      QToolButton* b = kxOption.TreeSort == 0 ? o->btnTree1() : o->btnTree2();
      if (b) b->setChecked(true);
      o->ShowTree();
    }
    if (o->pnlFind()) o->pnlFind()->setVisible(kxOption.Find);
    if (QWidget* lw = o->ObjectListWidget())
      if (auto* view = qobject_cast<QAbstractItemView*>(lw))
        view->setSelectionBehavior(kxOption.RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  }
}

// Rewrites the SQL*Plus option through ProgramPathFor with the Oracle home directory, before the
// page shows it.
void TfrmOption::GetProgramPath() { kxOption.SQLPlus = ProgramPathFor(kxOption.SQLPlus, OracleHomeDir); }

// Returns true when the options were accepted and stored. The format snapshot is taken after
// loading, so Cancel puts SQLFormatOption back to the value it had on opening.
bool TfrmOption::ShowWindow() {
  TfrmOption d(frmMain());
  GetProgramPath();
  d.LoadOptionValues();
  d.FFormatSnapshot = SQLFormatOption;
  d.FSampleSQL = QStringLiteral(
      "/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 WHERE S01.COL01 = "
      "S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 IS NOT NULL ORDER BY COL1, COL2 DESC; "
      "END;");
  // Shows the sample formatted with the loaded settings before the dialog opens.
  d.FormatChange();
  d.btnOk->setFocus();
  if (ui::execDialog(d) == QDialog::Accepted) {
    d.StoreOptionValues();
    // Stored options include the keep-alive fields, so every open object list applies them again.
    for (TfrmObject* o : TfrmObject::Instances()) o->SetOptionKeepAlive();
    return true;
  }
  SQLFormatOption = d.FFormatSnapshot;
  return false;
}

}  // namespace kx::tools
