// The main window's actions, menus, tool bars and the enabling of commands.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/apphooks.h"
#include "app/images.h"
#include "app/mainwin_p.h"
#include "app/objectlink.h"
#include "app/workspacepane.h"
#include "common/kxcommondata.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {

// One row of an action table. The name becomes the action's object name and its key in the actions
// map. An image of -1 means no icon. An empty tip, status or shortcut means none is given.
struct ActionDef {
  const char* name;
  const char* category;
  const char* caption;
  const char* tip;
  const char* status;
  const char* shortcut;
  int image;
};

// Every command of the main menu, the tool bars and the editor popup.
const ActionDef kActions[] = {
    // ファイル
    {"actDBCommit", "ファイル", "コミット(&C)", "COMMIT", "現在継続中のトランザクション操作を確定します。", "", 15},
    {"actDBRollback", "ファイル", "ロールバック(&R)", "ROLLBACK", "現在継続中のトランザクション操作を取り消します。", "", 16},
    {"actDBLogon", "ファイル", "データベース接続(&L)", "データベース接続", "データベースに接続します。", "", 13},
    {"actDBLogoff", "ファイル", "データベース切断(&D)", "データベース切断", "データベースから切断します。", "", 14},
    {"actFileExit", "ファイル", "終了(&X)", "終了", "アプリケーションを終了します。", "", -1},
    // 表示
    {"actViewSQL", "表示", "SQL実行(&S)", "SQL実行", "SQL実行画面を開きます。", "Ctrl+S", 10},
    {"actViewScript", "表示", "スクリプト実行", "スクリプト実行", "スクリプト実行画面を開きます。", "", 11},
    {"actViewField", "表示", "表・列", "表・列", "表・列選択画面を開きます。", "Ctrl+T", 12},
    {"actViewTemplate", "表示", "SQLテンプレート", "SQLテンプレート", "SQLテンプレートを開きます。", "Ctrl+J", 157},
    {"actViewComp", "表示", "オブジェクト比較(&C)", "オブジェクト比較", "オブジェクト比較画面を開きます。", "", 119},
    {"actViewSQLCatch", "表示", "SQLキャッチ(&T)", "SQLキャッチ", "データベースで実行されているSQL文を監視します。", "", 105},
    {"actViewSQLCRUD", "表示", "テーブルアクセス表(&A)", "テーブルアクセス表", "", "", 106},
    {"actViewSQLMonitor", "表示", "リアルタイムSQLモニタ(&R)", "リアルタイムSQLモニタ", "データベースで実行されているSQL文をリアルタイム監視します。", "", 176},
    // 管理
    {"actAdminUser", "管理", "ユーザー情報(&U)", "ユーザー情報", "ユーザー情報を表示します。", "", 3},
    {"actAdminStorage", "管理", "表領域情報(&T)", "表領域情報", "表領域情報を表示します。", "", 69},
    {"actAdminSession", "管理", "セッション情報(&S)", "セッション情報", "セッション情報を表示します。", "", 5},
    {"actAdminLock", "管理", "ロック情報(&L)", "ロック情報", "ロック情報を表示します。", "", 6},
    {"actAdminJob", "管理", "ジョブ情報(&J)", "ジョブ情報", "ジョブ情報を表示します。", "", 160},
    {"actAdminDatabase", "管理", "データベース情報(&D)", "データベース情報", "データベースの設定情報を表示します。", "", 1},
    {"actAdminCDB", "管理", "コンテナDB情報(&C)", "コンテナデータベース情報", "コンテナデータベース操作画面を開きます。", "", 126},
    {"actAdminInMemory", "管理", "インメモリ情報(&M)", "インメモリ情報", "インメモリ情報画面を開きます。", "", 131},
    {"actAdminPerform", "管理", "パフォーマンス情報(&Q)", "パフォーマンス情報", "データベースの状態を表示します。", "", 107},
    {"actAdminDustBox", "管理", "ごみ箱(&R)", "ごみ箱", "データベースにあるごみ箱の管理を行います。", "", 111},
    {"actAdminExport", "管理", "エクスポート(&E)", "エクスポート", "エクスポート操作画面を開きます。", "", 7},
    {"actAdminExportdp", "管理", "エクスポート DataPump(&F)", "エクスポート", "エクスポート DataPump操作画面を開きます。", "", 124},
    {"actAdminImport", "管理", "インポート(&I)", "インポート", "インポート操作画面を開きます。", "", 8},
    {"actAdminImportdp", "管理", "インポート DataPump(&J)", "インポート", "インポート DataPump操作画面を開きます。", "", 125},
    {"actAdminLoad", "管理", "ロード(&O)", "ロード", "SQL*Loader操作画面を開きます。", "", 9},
    {"actAdminStatsPack", "管理", "STATSPACK(&P)", "", "", "", 116},
    // ツール
    {"actToolCommandSetup", "ツール", "ユーザー定義コマンドの登録(&M)", "ユーザー定義コマンドの登録", "ユーザー定義コマンドの登録画面を開きます。", "", -1},
    {"actToolReportSetup", "ツール", "レポート定義の登録(&R)", "レポート定義の登録", "レポート定義の登録画面を開きます。", "", -1},
    {"actToolIndexAdviser", "ツール", "インデックスアドバイザ(&I)", "", "インデックスアドバイザ画面を開きます。", "", 120},
    {"actToolDBTest", "ツール", "DB負荷テスト(&D)", "", "", "", -1},
    {"actToolOption", "ツール", "オプション(&P)...", "オプション", "アプリケーションの環境設定を行います。", "", 150},
    {"actToolEditorOption", "ツール", "エディタオプション(&E)...", "エディタオプション", "エディタの環境設定を行います。", "", 142},
    {"actToolScriptOption", "ツール", "スクリプト出力オプション(&S)...", "スクリプト出力オプション", "スクリプト出力の設定を行います。", "", -1},
    {"actToolSQLPlus", "ツール", "ORACLE SQL*Plus(&O)", "", "", "", -1},
    // ウィンドウ
    {"actWindowCascade", "ウィンドウ", "重ねて表示(&C)", "重ねて表示", "ウィンドウを重ねて表示します。", "", 25},
    {"actWindowTileH", "ウィンドウ", "上下に並べて表示(&H)", "上下に並べる", "ウィンドウを垂直方向に並べます。", "", 26},
    {"actWindowTileV", "ウィンドウ", "左右に並べて表示(&V)", "左右に並べる", "ウィンドウを水平方向に並べます。", "", 27},
    {"actWindowMinimizeAll", "ウィンドウ", "全てを最小化(&M)", "最小化", "ウィンドウを最小化します。", "", -1},
    {"actWindowArrange", "ウィンドウ", "アイコンの整列(&A)", "アイコンの整列", "ウィンドウアイコンを整列します。", "", -1},
    {"actWindowClose", "ウィンドウ", "閉じる(&L)", "閉じる", "ウィンドウを閉じます。", "", -1},
    // ヘルプ
    {"actHelp", "ヘルプ", "QM Kestrix ヘルプ(&C)", "QM Kestrix ヘルプ(&C)", "ヘルプファイルを開きます。", "", -1},
    {"actHelpHomePageTop", "ヘルプ", "QM Kestrix ホームページ(&P)", "QM Kestrix ホームページ", "QM Kestrix ホームページを開きます。", "", -1},
    {"actHelpHomePageFAQ", "ヘルプ", "QM Kestrix FAQ(&F)", "QM Kestrix FAQ", "QM Kestrix FAQページを開きます。", "", -1},
    {"actHelpHomePageTech", "ヘルプ", "QM Kestrix 便利機能紹介(&T)", "", "", "", -1},
    {"actHelpAbout", "ヘルプ", "バージョン情報(&A)...", "バージョン情報", "バージョン情報を表示します。", "", -1},
    {"actHelpSupport", "ヘルプ", "サポート情報(&S)...", "サポート情報", "サポートに必要な情報を表示します。", "", -1},
    // 編集
    {"actEditUndo", "編集", "元に戻す(&U)", "元に戻す", "", "Ctrl+Z", 19},
    {"actEditRedo", "編集", "やり直し(&R)", "やり直し", "", "Ctrl+Y", 137},
    {"actEditCut", "編集", "切り取り(&T)", "切り取り", "", "Ctrl+X", 20},
    {"actEditCopy", "編集", "コピー(&C)", "コピー", "", "Ctrl+C", 21},
    {"actEditPaste", "編集", "貼り付け(&P)", "貼り付け", "", "Ctrl+V", 22},
    {"actEditDelete", "編集", "削除(&D)", "削除", "", "", 41},
    {"actEditSelectAll", "編集", "すべて選択(&L)", "すべて選択", "", "Ctrl+A", 143},
    {"actEditSelectMode", "編集", "矩形選択モード(&B)", "矩形選択モード", "エディタの文字列選択方式を、通常の方式または矩形選択方式に切り替えます。", "", 144},
    {"actEditFind", "編集", "検索(&F)", "検索", "", "Ctrl+F", 23},
    {"actEditFindNext", "編集", "次を検索(&S)", "次を検索", "", "F3", 134},
    {"actEditFindPrev", "編集", "前を検索(&P)", "前を検索", "", "Shift+F3", 135},
    {"actEditFindClear", "編集", "検索クリア", "検索クリア", "", "", 136},
    {"actEditReplace", "編集", "置換(&E)...", "置換", "", "Ctrl+R", 133},
    {"actEditJump", "編集", "行ジャンプ(&J)...", "行ジャンプ", "", "Ctrl+G", 151},
    {"actEditUpperCase", "編集", "大文字に変更", "大文字に変更", "", "", 155},
    {"actEditLowerCase", "編集", "小文字に変更", "小文字に変更", "", "", 154},
    {"actEditHanToZen", "編集", "全角に変換", "全角に変換", "", "", 156},
    {"actEditZenToHan", "編集", "半角に変換", "半角に変換", "", "", 153},
    {"actEditIndentF", "編集", "インデント", "インデント", "", "Ctrl+Shift+I", 145},
    {"actEditIndentR", "編集", "逆インデント", "逆インデント", "", "Ctrl+Shift+U", 146},
    {"actEditComment", "編集", "コメント挿入/削除", "コメント挿入/削除", "", "Ctrl+-", 141},
    {"actEditFormat", "編集", "SQL整形(&O)", "SQL整形", "", "", 139},
    {"actEditMacroRec", "編集", "キーマクロ記録開始", "キーマクロ記録開始", "キーボードマクロの記録を開始します。", "Ctrl+Shift+M", 148},
    {"actEditMacroExec", "編集", "キーマクロ実行", "キーマクロ実行", "キーボードマクロを実行します。", "Ctrl+Shift+L", 147},
    {"actEditMacroSave", "編集", "キーマクロの保存", "キーマクロの保存", "キーボードマクロを保存します。", "", 158},
    {"actEditMacroLoad", "編集", "キーマクロを開く", "キーマクロを開く", "キーボードマクロをファイルから開きます。", "", 159},
    {"actEditJumpDefine", "編集", "定義情報ジャンプ", "定義情報ジャンプ", "選択中の文字列を元にオブジェクト定義画面を開きます。", "Ctrl+O", 152},
};

// Templates of the object list's actions: never executed here; their
// shortcuts are copied to every object list window.
const ActionDef kTemplates[] = {
    {"actOpen", "オブジェクトリスト", "開く(&O)", "", "", "", 17},
    {"actOpenDefine", "オブジェクトリスト", "定義情報を開く", "", "", "", 17},
    {"actOpenSource", "オブジェクトリスト", "ソースを開く", "", "", "", -1},
    {"actOpenData", "オブジェクトリスト", "データを開く", "", "", "", -1},
    {"actOpenDataTop", "", "データを開く(件数指定)", "", "", "", -1},
    {"actExec", "オブジェクトリスト", "実行(&E)", "", "", "", 28},
    {"actCompile", "オブジェクトリスト", "再コンパイル(&C)", "", "", "", 15},
    {"actScript", "オブジェクトリスト", "スクリプト出力(&S)", "", "", "", 18},
    {"actPrint", "オブジェクトリスト", "印刷(&P)", "", "", "", 98},
    {"actSynonym", "オブジェクトリスト", "シノニム作成(&Y)", "", "", "", 60},
    {"actCross", "オブジェクトリスト", "クロスリファレンス(&F)", "", "", "", 92},
    {"actMatrix", "オブジェクトリスト", "マトリックス表(&M)", "", "", "", -1},
    {"actGrant", "オブジェクトリスト", "権限(&G)", "", "", "", 91},
    {"actAnalyze", "オブジェクトリスト", "統計情報(&A)", "", "", "", -1},
    {"actDelete", "オブジェクトリスト", "削除(&D)", "", "", "Del", 41},
    {"actGrep", "オブジェクトリスト", "全文検索", "", "", "", 24},
    {"actExport", "オブジェクトリスト", "エクスポート(&R)", "", "", "", 7},
    {"actExportdp", "オブジェクトリスト", "エクスポート DataPump(&F)", "", "", "", 124},
    {"actLoad", "オブジェクトリスト", "ロード(&L)", "", "", "", 9},
    {"actConstEnable", "オブジェクトリスト", "制約を有効にする", "", "", "", -1},
    {"actConstDisable", "オブジェクトリスト", "制約を無効にする", "", "", "", -1},
    {"actNew", "オブジェクトリスト", "新規作成(&N)", "", "", "", -1},
    {"actRename", "オブジェクトリスト", "名前の変更(&M)", "", "", "", -1},
    {"actComment", "オブジェクトリスト", "コメントチェック(&O)", "", "", "", 87},
};

// One new-object button. The code is stored as the action's data and as its image index, and it
// also selects the icon in app::MainImage, a different image list from the one the table actions
// use.
struct NewButtonDef {
  const char* name;
  const char* hint;
  int code;
};
// Each row becomes a QAction in newButtons. Phase 1 of prcfObjectFrontShow enables all of them
// once any connection is open, and phase 2 narrows the JAVA, type and library buttons by server
// version.
const NewButtonDef kNewButtons[] = {
    {"btnNewTable", "新規テーブル", 45},          {"btnNewIndex", "新規インデックス", 46},
    {"btnNewView", "新規ビュー", 47},             {"btnNewJavaS", "新規JAVAソース", 48},
    {"btnNewJavaC", "新規JAVAクラス", 49},        {"btnNewJavaR", "新規JAVAリソース", 50},
    {"btnNewProc", "新規プロシージャ", 51},       {"btnNewFunc", "新規ファンクション", 52},
    {"btnNewPackage", "新規パッケージ", 53},      {"btnNewPackBody", "新規パッケージボディ", 54},
    {"btnNewType", "新規タイプ", 55},             {"btnNewTypeBody", "新規タイプボディ", 56},
    {"btnNewTrigger", "新規トリガー", 57},        {"btnNewSeq", "新規シーケンス", 58},
    {"btnNewCluster", "新規クラスタ", 59},        {"btnNewSynonym", "新規シノニム", 60},
    {"btnNewMView", "新規マテリアライズドビュー", 61}, {"btnNewMViewLog", "新規マテリアライズドビューログ", 62},
    {"btnNewRefresh", "新規リフレッシュグループ", 63}, {"btnNewDBLink", "新規データベースリンク", 64},
    {"btnNewLibrary", "新規ライブラリ", 65},      {"btnNewConst", "新規制約", 66},
};

// The captions, tips and status texts are UTF-8 literals with Japanese text, so they must go
// through fromUtf8. The ASCII object names use fromLatin1 instead.
QString u(const char* s) { return QString::fromUtf8(s); }

// When the row has no tip, the tooltip is built from the caption: every "(&" is removed and the
// text is cut at the first ')'. A caption with no ')' is used whole, so "スクリプト実行" stays "スクリプト実行".
QAction* makeAction(QObject* parent, const ActionDef& d) {
  auto* a = new QAction(u(d.caption), parent);
  a->setObjectName(QString::fromLatin1(d.name));
  a->setProperty("category", u(d.category));
  a->setProperty("imageIndex", d.image);
  a->setToolTip(u(d.tip).isEmpty() ? u(d.caption).remove(QStringLiteral("(&")).section(QLatin1Char(')'), 0, 0)
                                   : u(d.tip));
  if (*d.tip) a->setToolTip(u(d.tip));
  a->setStatusTip(u(d.status));
  // The shortcut is parsed from portable text such as "Ctrl+Shift+I" or "Shift+F3". An empty
  // string leaves the action with no shortcut.
  if (*d.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
  // The imageIndex property is stored even when it is -1, but an icon is only looked up for
  // indexes of 0 or more.
  if (d.image >= 0) a->setIcon(app::ActionImage(d.image));
  // Forces the icon to show in menus as well as on tool buttons, whatever the platform's default
  // for menu icons is.
  a->setIconVisibleInMenu(true);
  return a;
}

}  // namespace

// Builds the actions map, keyed by object name, and actionOrder, in table order. This must run
// before createToolBars and createMenus, because both fetch actions by name through actions.value,
// and a name not yet inserted yields nullptr.
void TfrmMain::Private::createActions() {
  for (const ActionDef& d : kActions) {
    QAction* a = makeAction(q, d);
    actions.insert(a->objectName(), a);
    actionOrder << a;
    q->addAction(a);  // shortcuts work in every child window
  }
  for (const ActionDef& d : kTemplates) {
    QAction* a = makeAction(q, d);  // not added to a widget: its shortcut stays a template
    actions.insert(a->objectName(), a);
    actionOrder << a;
  }
  // The table gives this action no tip, so makeAction derived one from its caption. Clearing it
  // leaves the action without a tooltip. Its tool-bar button gets its own text in createToolBars.
  actions.value(QStringLiteral("actToolIndexAdviser"))->setToolTip(QString());
  // Makes the action toggle each time it is triggered, switching between normal and rectangle
  // selection. Its checked state shows the current mode in the edit menu and in popEditor.
  actions.value(QStringLiteral("actEditSelectMode"))->setCheckable(true);
  // The new-object buttons go into newButtons, not into actions, and are never added to q. Because
  // of this they carry no window-wide shortcuts.
  for (const NewButtonDef& b : kNewButtons) {
    auto* a = new QAction(u(b.hint), q);
    a->setObjectName(QString::fromLatin1(b.name));
    a->setToolTip(u(b.hint));
    a->setData(b.code);
    a->setProperty("imageIndex", b.code);
    a->setIcon(app::MainImage(b.code));
    newButtons.insert(a->objectName(), a);
    newButtonOrder << a;
  }
}

// Creates one QToolBar per entry of bars, then fills each one by name through bar(). It needs the
// actions that createActions built.
void TfrmMain::Private::createToolBars() {
  auto A = [this](const char* n) { return actions.value(QString::fromLatin1(n)); };
  for (MainBar& b : bars) {
    b.bar = new QToolBar(u(b.caption), q);
    b.bar->setObjectName(QString::fromLatin1(b.name));
    // Every bar uses 16x16 icons. Each one can be moved and floated by the user.
    b.bar->setIconSize(QSize(16, 16));
    b.bar->setFloatable(true);
    b.bar->setMovable(true);
  }
  QToolBar* db = bar("pnlDB");
  db->addAction(A("actDBLogon"));
  db->addAction(A("actDBLogoff"));
  // The connection selector sits between the logon/logoff buttons and the commit/rollback buttons.
  // With NoFocus, picking an entry does not take keyboard focus from the active child window.
  cmbDBName = new QComboBox(db);
  cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  cmbDBName->setToolTip(QStringLiteral("現行データベース"));
  cmbDBName->setFocusPolicy(Qt::NoFocus);
  // With this size policy the combo does not grow to the longest "USER @ DB" entry. The 181-pixel
  // minimum keeps it readable.
  cmbDBName->setMinimumWidth(181);
  cmbDBName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  db->addWidget(cmbDBName);
  db->addAction(A("actDBCommit"));
  db->addAction(A("actDBRollback"));

  QToolBar* ed = bar("pnlEdit");
  ed->addAction(A("actEditUndo"));
  ed->addSeparator();
  ed->addAction(A("actEditCut"));
  ed->addAction(A("actEditCopy"));
  ed->addAction(A("actEditPaste"));

  QToolBar* tl = bar("pnlTool");
  for (const char* n : {"actViewSQL", "actViewScript", "actViewField"}) tl->addAction(A(n));

  QToolBar* ad = bar("pnlAdmin");
  for (const char* n : {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock",
                        "actAdminDatabase", "actAdminCDB", "actAdminInMemory", "actAdminPerform",
                        "actAdminDustBox", "actAdminJob"})
    ad->addAction(A(n));

  QToolBar* t2 = bar("pnlTool2");
  for (const char* n : {"actViewComp", "actToolIndexAdviser", "actViewSQLCatch", "actViewSQLMonitor",
                        "actViewSQLCRUD"})
    t2->addAction(A(n));
  // widgetForAction returns the button made for the action. That button gets the tooltip the
  // action lost, so only the tool bar shows it. The if skips the step when no button exists.
  if (QWidget* w = t2->widgetForAction(A("actToolIndexAdviser")))
    w->setToolTip(QStringLiteral("インデックスアドバイザ"));

  QToolBar* no = bar("pnlNewObj");
  // The buttons appear in kNewButtons order.
  for (QAction* a : newButtonOrder) no->addAction(a);

  // Designed rows: database and edit; tools, admin and tools 2; new objects.
  q->addToolBar(Qt::TopToolBarArea, bar("pnlDB"));
  q->addToolBar(Qt::TopToolBarArea, bar("pnlEdit"));
  q->addToolBarBreak(Qt::TopToolBarArea);
  q->addToolBar(Qt::TopToolBarArea, bar("pnlTool"));
  q->addToolBar(Qt::TopToolBarArea, bar("pnlAdmin"));
  q->addToolBar(Qt::TopToolBarArea, bar("pnlTool2"));
  q->addToolBarBreak(Qt::TopToolBarArea);
  q->addToolBar(Qt::TopToolBarArea, bar("pnlNewObj"));
}

// The menus reuse the same QAction objects as the tool bars. Enabling or checking one action
// therefore changes its menu item and its button together.
void TfrmMain::Private::createMenus() {
  auto A = [this](const char* n) { return actions.value(QString::fromLatin1(n)); };
  auto fill = [&](QMenu* m, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      // In the name lists, "-" stands for a separator, not an action name.
      if (qstrcmp(n, "-") == 0) m->addSeparator();
      else m->addAction(A(n));
    }
  };
  QMenuBar* mb = q->menuBar();
  mb->setObjectName(QStringLiteral("mnuMain"));

  mnuFile = mb->addMenu(QStringLiteral("ファイル(&F)"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  fill(mnuFile, {"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "-", "actFileExit"});

  mnuEdit = mb->addMenu(QStringLiteral("編集(&E)"));
  mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
  fill(mnuEdit, {"actEditUndo", "actEditRedo", "-", "actEditCut", "actEditCopy", "actEditPaste",
                 "actEditDelete", "actEditSelectAll", "actEditSelectMode", "-", "actEditFind",
                 "actEditFindNext", "actEditFindPrev", "actEditReplace", "actEditFindClear",
                 "actEditJump", "-", "actEditUpperCase", "actEditLowerCase", "actEditHanToZen",
                 "actEditZenToHan", "-", "actEditIndentF", "actEditIndentR", "actEditComment",
                 "actEditFormat", "-", "actEditMacroRec", "actEditMacroExec", "actEditMacroSave",
                 "actEditMacroLoad", "-", "actEditJumpDefine"});

  mnuDisplay = mb->addMenu(QStringLiteral("表示(&V)"));
  mnuDisplay->setObjectName(QStringLiteral("mnuDisplay"));
  fill(mnuDisplay, {"actViewSQL", "actViewScript", "actViewField", "actViewTemplate", "-"});
  mnuToolBar = mnuDisplay->addMenu(QStringLiteral("ツールバー"));
  mnuToolBar->setObjectName(QStringLiteral("mnuToolBar"));
  // The tags are not in menu order: ツール has tag 7 but sits before 管理 with tag 4. Other code should
  // find an item through toolBarItems by its tag, not by its position in the menu. All six items
  // start checked.
  const struct {
    const char* text;
    int tag;
  } tb[] = {{"標準", 1}, {"編集", 2}, {"表示", 3}, {"ツール", 7}, {"管理", 4}, {"新規作成", 5}};
  for (const auto& t : tb) {
    QAction* a = mnuToolBar->addAction(u(t.text));
    a->setCheckable(true);
    a->setChecked(true);
    a->setData(t.tag);
    a->setObjectName(QStringLiteral("mnuToolBar%1").arg(t.tag));
    toolBarItems.insert(t.tag, a);
  }
  mnuToolBar->addSeparator();
  // The reset item takes tag 6. It is checkable like the others but starts unchecked.
  QAction* reset = mnuToolBar->addAction(QStringLiteral("位置の初期化"));
  reset->setData(6);
  reset->setCheckable(true);
  reset->setObjectName(QStringLiteral("mnuToolBar6"));
  toolBarItems.insert(6, reset);
  mnuWorkSpace = mnuDisplay->addAction(QStringLiteral("ワークスペース"));
  mnuWorkSpace->setObjectName(QStringLiteral("mnuWorkSpace"));
  mnuTaskBar = mnuDisplay->addAction(QStringLiteral("タスクバー"));
  mnuTaskBar->setObjectName(QStringLiteral("mnuTaskBar"));
  mnuStsbar = mnuDisplay->addAction(QStringLiteral("ステータスバー"));
  mnuStsbar->setObjectName(QStringLiteral("mnuStsbar"));
  for (QAction* a : {mnuWorkSpace, mnuTaskBar, mnuStsbar}) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  mnuDisplay->addSeparator();
  // A QActionGroup is exclusive by default, so checking 一覧 unchecks 詳細 and the reverse. 詳細 starts
  // checked, so ListStyleDetails is true at start-up.
  auto* styles = new QActionGroup(q);
  mnuDispList = mnuDisplay->addAction(QStringLiteral("一覧(&L)"));
  mnuDispList->setObjectName(QStringLiteral("mnuDispList"));
  mnuDispReport = mnuDisplay->addAction(QStringLiteral("詳細(&D)"));
  mnuDispReport->setObjectName(QStringLiteral("mnuDispReport"));
  for (QAction* a : {mnuDispList, mnuDispReport}) {
    a->setCheckable(true);
    styles->addAction(a);
  }
  mnuDispReport->setChecked(true);
  mnuDisplay->addSeparator();
  mnuReload = mnuDisplay->addAction(QStringLiteral("最新の情報に更新(&R)"));
  mnuReload->setObjectName(QStringLiteral("mnuReload"));
  // Like the table actions, the reload action is also added to q, so F5 works while focus is in
  // any child window and not only through the menu.
  mnuReload->setShortcut(QKeySequence(Qt::Key_F5));
  q->addAction(mnuReload);

  mnuAdmin = mb->addMenu(QStringLiteral("管理(&A)"));
  mnuAdmin->setObjectName(QStringLiteral("mnuAdmin"));
  fill(mnuAdmin, {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminJob",
                  "actAdminDatabase", "actAdminCDB", "actAdminInMemory", "actAdminPerform",
                  "actAdminDustBox", "-", "actAdminExport", "actAdminExportdp", "actAdminImport",
                  "actAdminImportdp", "actAdminLoad", "actAdminStatsPack"});

  mnuTool = mb->addMenu(QStringLiteral("ツール(&T)"));
  mnuTool->setObjectName(QStringLiteral("mnuTool"));
  // The user-command submenu starts as the separator mnuTB1 followed by the setup command. Entries
  // placed above mnuTB1 keep the setup command last.
  mnuCommandMenu = mnuTool->addMenu(QStringLiteral("ユーザー定義コマンド"));
  mnuCommandMenu->setObjectName(QStringLiteral("mnuCommandMenu"));
  mnuTB1 = mnuCommandMenu->addSeparator();
  mnuTB1->setObjectName(QStringLiteral("mnuTB1"));
  // mnuCommandSetup is the same QAction as the table's actToolCommandSetup, not a copy.
  // mnuReportSetup below is likewise actToolReportSetup.
  mnuCommandSetup = A("actToolCommandSetup");
  mnuCommandMenu->addAction(mnuCommandSetup);
  mnuReportMenu = mnuTool->addMenu(QStringLiteral("レポート出力"));
  mnuReportMenu->setObjectName(QStringLiteral("mnuReportMenu"));
  mnuTB2 = mnuReportMenu->addSeparator();
  mnuTB2->setObjectName(QStringLiteral("mnuTB2"));
  mnuReportSetup = A("actToolReportSetup");
  mnuReportMenu->addAction(mnuReportSetup);
  // These items follow the two submenus, so the tools menu opens with them.
  fill(mnuTool, {"actViewComp", "actToolIndexAdviser", "actViewSQLCatch", "actViewSQLMonitor",
                 "actViewSQLCRUD", "actToolDBTest", "-", "actToolOption", "actToolEditorOption",
                 "actToolScriptOption"});

  mnuWindow = mb->addMenu(QStringLiteral("ウィンドウ(&W)"));
  mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
  fill(mnuWindow, {"actWindowCascade", "actWindowTileH", "actWindowTileV", "actWindowMinimizeAll", "-",
                   "actWindowClose"});

  mnuHelp = mb->addMenu(QStringLiteral("ヘルプ(&H)"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  // The home-page submenu is created empty here, between actHelp and the about/support items.
  fill(mnuHelp, {"actHelp", "-"});
  mnuHelpHomePage = mnuHelp->addMenu(QStringLiteral("ホームページを開く"));
  mnuHelpHomePage->setObjectName(QStringLiteral("mnuHelpHomePage"));
  fill(mnuHelp, {"-", "actHelpAbout", "actHelpSupport"});

  // These two are actions placed directly on the menu bar with no menu. They fire when their bar
  // item is clicked.
  mnuNewFeatures = mb->addAction(QStringLiteral("新機能(&N)"));
  mnuNewFeatures->setObjectName(QStringLiteral("mnuNewFeatures"));
  mnuKxInfo = mb->addAction(QStringLiteral("KXトコ(&I)"));
  mnuKxInfo->setObjectName(QStringLiteral("mnuKxInfo"));

  // popEditor repeats the edit menu and adds the field and template viewers at its end.
  popEditor = new QMenu(q);
  popEditor->setObjectName(QStringLiteral("popEditor"));
  fill(popEditor, {"actEditUndo", "actEditRedo", "-", "actEditCut", "actEditCopy", "actEditPaste",
                   "actEditDelete", "actEditSelectAll", "actEditSelectMode", "-", "actEditFind",
                   "actEditFindNext", "actEditFindPrev", "actEditReplace", "actEditFindClear",
                   "actEditJump", "-", "actEditUpperCase", "actEditLowerCase", "actEditHanToZen",
                   "actEditZenToHan", "-", "actEditIndentF", "actEditIndentR", "actEditComment",
                   "actEditFormat", "-", "actEditMacroRec", "actEditMacroExec", "actEditMacroSave",
                   "actEditMacroLoad", "-", "actEditJumpDefine", "actViewField", "actViewTemplate"});

  // popTask holds a single close item.
  popTask = new QMenu(q);
  popTask->setObjectName(QStringLiteral("popTask"));
  mnuCloseWindow = popTask->addAction(QStringLiteral("閉じる"));
  mnuCloseWindow->setObjectName(QStringLiteral("mnuCloseWindow"));
  mnuCloseWindow->setToolTip(QStringLiteral("閉じる"));
  mnuCloseWindow->setStatusTip(QStringLiteral("選択中のウィンドウを閉じます。"));
}

// ---------------------------------------------------------------------------
// Enabling

void TfrmMain::prcfObjectFrontShow(IObjectListWindow* C) {
  // Phase 1 depends only on the number of open connections. Every admin action is disabled first,
  // and with no current form the function returns there, so all admin actions stay grey. For
  // example, with two connections and C null the commit and SQL commands are enabled, but the
  // admin commands and the three capture commands are not.
  const int n = ConnectionCount();
  // Colours the selector entries before the enabling starts.
  d_->colourSelector();
  auto A = [this](const char* name) { return d_->actions.value(QString::fromLatin1(name)); };
  auto B = [this](const char* name) { return d_->newButtons.value(QString::fromLatin1(name)); };
  // Phase 1: the number of open connections.
  for (QAction* b : d_->newButtonOrder) b->setEnabled(n > 0);
  for (const char* a : {"actDBCommit", "actDBRollback", "actDBLogoff", "actViewSQL", "actViewScript",
                        "actViewTemplate", "actViewComp", "actViewField", "actToolIndexAdviser",
                        "actToolDBTest"})
    A(a)->setEnabled(n > 0);
  // The capture commands need a current connection whose AcsPoint is not 1. On each run
  // UpdateActions sets actViewSQLMonitor again from the version alone, overriding this setting.
  const bool capture = n > 0 && C && C->AcsPoint() != 1;
  for (const char* a : {"actViewSQLCatch", "actViewSQLCRUD", "actViewSQLMonitor"}) A(a)->setEnabled(capture);
  // Order matters: the first ten entries, actAdminUser to actAdminLoad, are enabled for any
  // current connection. The rest depend on version or kind. actExportdp is the object-list
  // template, so its enabled state is set here too.
  static const char* const admin[] = {"actAdminUser",     "actAdminStorage", "actAdminSession",
                                      "actAdminLock",     "actAdminJob",     "actAdminDatabase",
                                      "actAdminPerform",  "actAdminExport",  "actAdminImport",
                                      "actAdminLoad",     "actAdminDustBox", "actAdminCDB",
                                      "actAdminInMemory", "actAdminExportdp", "actAdminImportdp",
                                      "actExportdp"};
  for (const char* a : admin) A(a)->setEnabled(false);
  if (!C) return;
  // Phase 2: the version, kind and access point of the current connection.
  for (const char* b : {"btnNewJavaS", "btnNewJavaC", "btnNewJavaR"}) B(b)->setEnabled(C->DBVer() >= 80100);
  for (const char* b : {"btnNewType", "btnNewTypeBody", "btnNewLibrary"}) B(b)->setEnabled(C->DBVer() >= 80000);
  // Moving an entry across index 10 in admin changes whether it is enabled unconditionally.
  for (int i = 0; i < 10; ++i) A(admin[i])->setEnabled(true);
  A("actAdminDustBox")->setEnabled(C->DBVer() >= 100000);
  // This needs both DBVer 120000 or more and DBType 2. With DBVer 120000 and any other DBType, the
  // command stays grey.
  A("actAdminCDB")->setEnabled(C->DBVer() >= 120000 && C->DBType() == 2);
  // This test uses the finer DBVerEx. 12010002 enables the command and 12010001 does not.
  A("actAdminInMemory")->setEnabled(C->DBVerEx() >= 12010002);
  for (const char* a : {"actAdminExportdp", "actAdminImportdp", "actExportdp"})
    A(a)->setEnabled(C->DBVer() >= 100000);
}

// This runs when the application is idle. With no current link, both version checks are false and
// every report item is disabled. For actViewSQLMonitor, DBVer 190000 enables it and 189999 does
// not. For actAdminStatsPack, 80107 enables it and 80106 does not.
void TfrmMain::UpdateActions() {
  IObjectListWindow* c = CurrentLink();
  d_->actions.value(QStringLiteral("actViewSQLMonitor"))->setEnabled(c && c->DBVer() > 189999);
  d_->actions.value(QStringLiteral("actAdminStatsPack"))->setEnabled(c && c->DBVer() > 80106);
  // Report items: only with a selected object to report on.
  const bool sel = c && c->SelectedObjectCount() > 0;
  // Every report entry follows the selection. The setup command and separators such as mnuTB2 are
  // skipped, so the setup command is always left enabled.
  for (QAction* a : d_->mnuReportMenu->actions()) {
    if (a == d_->mnuReportSetup || a->isSeparator()) continue;
    a->setEnabled(sel);
  }
  // After the version and selection rules, this refreshes the edit commands, recolours the task
  // buttons and greys the commands that have no opener.
  d_->updateEditActions();
  d_->paintTaskButtons();
  d_->greyMissingWindows();
}

void TfrmMain::Private::greyMissingWindows() {
  // Each such command sits in a group of its own: a disabled group keeps the
  // command grey whatever its own rules say, and enabling the group again
  // restores what those rules last set.
  QStringList names = app::OpenerActions();
  // The commands are the names from app::OpenerActions plus actHelp and mnuNewFeatures. A name
  // with no entry in the actions map is skipped.
  names << QStringLiteral("actHelp");
  QList<QPair<QString, QAction*>> commands;
  for (const QString& n : names)
    if (QAction* a = actions.value(n)) commands.append({n, a});
  if (mnuNewFeatures) commands.append({QStringLiteral("mnuNewFeatures"), mnuNewFeatures});
  for (const auto& [name, a] : commands) {
    QActionGroup* g = a->actionGroup();
    // The group is made only once, on the first run; later idle runs find it through
    // actionGroup(). An action that already belongs to a group uses that group, and disabling it
    // greys every member of it.
    if (!g) {
      g = new QActionGroup(q);
      // With ExclusionPolicy::None, the group does not make its action checkable-exclusive. It
      // serves only as an enable switch.
      g->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
      g->addAction(a);
    }
    const bool registered = app::HasOpener(name);
    // setEnabled is called only when the state differs, so repeated idle runs change nothing while
    // the registration stays the same.
    if (g->isEnabled() != registered) g->setEnabled(registered);
  }
}

namespace {
// Returns an invalid QColor when ColorToRGB fails, and callers treat that as "no colour". The
// packed value has red in its low byte. For example, 0x00FF8040 gives red 0x40, green 0x80 and
// blue 0xFF.
QColor toColor(quint32 c) {
  quint32 rgb = 0;
  if (!ColorToRGB(c, &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
}  // namespace

// Each task-bar button's Tag property maps to a session through ConectionMgr. The button is styled
// with that session's colours, and the foreground colour also draws the thicker border of the
// checked button. Without a current link, without ConectionMgr, or when either colour is invalid,
// the sheet is empty and the button returns to the default look.
void TfrmMain::Private::paintTaskButtons() {
  const bool current = q->CurrentLink() != nullptr;
  for (QToolButton* b : tolTask->findChildren<QToolButton*>()) {
    QString sheet;
    if (current && ConectionMgr) {
      const qint32 sid = ConectionMgr->L_fncGetSessionID(b->property("Tag").toInt());
      const QColor bg = toColor(ConectionMgr->L_fncGetBackgroundColor(sid));
      const QColor fg = toColor(ConectionMgr->L_fncGetForegroundColor(sid));
      if (bg.isValid() && fg.isValid())
        sheet = QStringLiteral("QToolButton{background:%1;color:%2;border:1px solid palette(mid);}"
                               "QToolButton:checked{font-weight:bold;border:2px solid %2;}")
                    .arg(bg.name(), fg.name());
    }
    // Comparing first avoids restyling every button on each idle pass.
    if (b->styleSheet() != sheet) b->setStyleSheet(sheet);
  }
}

// Selector index i is mapped to its window through ConnectionAt, and that window's MYSID is used
// directly as the session. Only valid colours are written, so an entry keeps its earlier colour
// when a later conversion fails.
void TfrmMain::Private::colourSelector() {
  if (!ConectionMgr) return;
  for (int i = 0; i < cmbDBName->count(); ++i) {
    IObjectListWindow* l = q->ConnectionAt(i);
    if (!l) continue;
    const QColor bg = toColor(ConectionMgr->L_fncGetBackgroundColor(l->MYSID()));
    const QColor fg = toColor(ConectionMgr->L_fncGetForegroundColor(l->MYSID()));
    if (bg.isValid()) cmbDBName->setItemData(i, bg, Qt::BackgroundRole);
    if (fg.isValid()) cmbDBName->setItemData(i, fg, Qt::ForegroundRole);
  }
}

}  // namespace kx
