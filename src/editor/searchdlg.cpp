/*
 * Runs the modal search or replace dialog and hands the chosen text and options back through the
 * reference arguments. Each Execute builds a SearchDialogForm, seeds it with the caller's Options
 * and texts, runs it, and copies results out only when it was accepted with non-empty search text.
 * The form reads its position, check boxes and history lists from the registry below a key named
 * after the executable. It writes options and history when a button confirms, and writes its
 * position in done on every close. The two modes keep separate positions and case, word and
 * line-break options, but share the message and re-search flags and the search history under
 * SEARCH.
 */
#include "editor/searchdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/kxreg.h"
#include "editor/core/searchhistory.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {

using searchdlg::Button;

class SearchDialogForm : public QDialog {
 public:
  explicit SearchDialogForm(bool replace) : FReplace(replace) {
    setObjectName(replace ? QStringLiteral("frmEditReplace") : QStringLiteral("frmEditSearch"));
    setWindowTitle(replace ? QStringLiteral("置換") : QStringLiteral("検索"));
    // Every registry path either mode reads or writes hangs below this key, so the two modes of
    // one executable share it.
    FKey = QStringLiteral("\\Software\\Quellmark\\") +
           searchdlg::ProductKeyName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
           QStringLiteral("\\EDITOR");
    auto* grid = new QGridLayout;
    auto* lblSearch = new QLabel(QStringLiteral("検索する文字列(&T):"));
    cmbSearch = newCombo(QStringLiteral("cmbSearch"));
    lblSearch->setBuddy(cmbSearch);
    grid->addWidget(lblSearch, 0, 0);
    grid->addWidget(cmbSearch, 0, 1);
    // In search mode cmbReplace stays null, and every later use of it checks for that first.
    if (replace) {
      auto* lblReplace = new QLabel(QStringLiteral("置換える文字列(&R):"));
      cmbReplace = newCombo(QStringLiteral("cmbReplace"));
      lblReplace->setBuddy(cmbReplace);
      grid->addWidget(lblReplace, 1, 0);
      grid->addWidget(cmbReplace, 1, 1);
    }
    auto* grpOption = new QGroupBox(QStringLiteral("オプション"));
    auto* opts = new QGridLayout(grpOption);
    chkMatchCase = newCheck(QStringLiteral("chkMatchCase"), QStringLiteral("大/小文字の区別(&C)"));
    chkWholeWord = newCheck(QStringLiteral("chkWholeWord"), QStringLiteral("単語単位で探す(&W)"));
    chkIncludeCRLF = newCheck(QStringLiteral("chkIncludeCRLF"), QStringLiteral("改行・スペースを無視(&L)"));
    chkNotFindMsg = newCheck(QStringLiteral("chkNotFindMsg"), QStringLiteral("見つからない時にメッセージを表示する"));
    chkResearch = newCheck(QStringLiteral("chkResearch"), QStringLiteral("先頭（末尾）から再検索する"));
    opts->addWidget(chkMatchCase, 0, 0);
    opts->addWidget(chkNotFindMsg, 0, 1);
    opts->addWidget(chkWholeWord, 1, 0);
    opts->addWidget(chkResearch, 1, 1);
    opts->addWidget(chkIncludeCRLF, 2, 0);
    // The option group sits in row 2 when the replace row exists and in row 1 otherwise.
    grid->addWidget(grpOption, replace ? 2 : 1, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    // Every button confirms through Confirm with its own Button value. The default button, which
    // Enter presses, is Replace in replace mode and Find Next in search mode.
    auto addButton = [&](const char* name, const QString& caption, Button b) {
      auto* btn = new QPushButton(caption);
      btn->setObjectName(QLatin1String(name));
      connect(btn, &QPushButton::clicked, this, [this, b] { Confirm(b); });
      buttons->addWidget(btn);
      return btn;
    };
    if (replace) {
      addButton("btnFindPrev", QStringLiteral("上検索(&U)　"), Button::FindPrev);
      addButton("btnFindNext", QStringLiteral("下検索(&N)　"), Button::FindNext);
      addButton("btnReplace", QStringLiteral("　　置換(&R)　　　"), Button::Replace)->setDefault(true);
      addButton("btnAllReplace", QStringLiteral("すべて置換(&A)"), Button::ReplaceAll);
    } else {
      addButton("btnFindPrev", QStringLiteral("前を検索(&U)　　"), Button::FindPrev);
      addButton("btnFindNext", QStringLiteral("次を検索(&N)　　"), Button::FindNext)->setDefault(true);
    }
    // Cancel rejects without calling Confirm, so only the position is written, by done.
    auto* btnCancel = new QPushButton(QStringLiteral("キャンセル"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    // Loading comes last because it needs the check boxes and combos, and it calls adjustSize on
    // the finished layout before placing the dialog.
    LoadSettings();
  }

  // Empty arguments leave the edit text as LoadSettings left it, which is blank.
  void Fill(const QString& search, const QString& replaceText) {
    if (!search.isEmpty()) cmbSearch->setEditText(search);
    if (cmbReplace && !replaceText.isEmpty()) cmbReplace->setEditText(replaceText);
    cmbSearch->setFocus();
  }

  // Runs on both accept and reject, creating the mode's subkey if needed and storing the position
  // before the dialog closes.
  void done(int r) override {
    TkxRegistry reg;
    if (reg.OpenKey(FKey + (FReplace ? QStringLiteral("\\REPLACE") : QStringLiteral("\\SEARCH")), true)) {
      reg.WriteString(QStringLiteral("Top"), QString::number(y()));
      reg.WriteString(QStringLiteral("Left"), QString::number(x()));
    }
    QDialog::done(r);
  }

  QString SearchText, ReplaceText;
  TSearchOptions Options = 0;
  bool NotFindMsg = false, Research = false;

 private:
  QComboBox* newCombo(const QString& name) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(16);
    c->setMinimumWidth(320);
    return c;
  }
  QCheckBox* newCheck(const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    return c;
  }
  // A missing or non-numeric value reads as false. Any nonzero integer reads as true, so "1" is
  // true and "0" false.
  static bool flag(const TkxRegistry& reg, const char* name) {
    bool ok = false;
    const int v = reg.GetString(QLatin1String(name), QString()).toInt(&ok);
    return ok && v != 0;
  }
  QStringList readHistory(const QString& sub) const {
    TkxRegistry reg;
    if (!reg.OpenKeyReadOnly(FKey + sub)) return {};
    // Entries are stored as one CRLF-separated string. For "a\r\nb\r\n" the split gives a, b and
    // an empty entry, and removeAll drops the empty one.
    QStringList h = reg.GetString(QStringLiteral("Text"), QString()).split(QStringLiteral("\r\n"));
    h.removeAll(QString());
    return h;
  }
  void LoadSettings() {
    TkxRegistry reg;
    const QString own = FKey + (FReplace ? QStringLiteral("\\REPLACE") : QStringLiteral("\\SEARCH"));
    int top = 0, left = 0;
    if (reg.OpenKeyReadOnly(own)) {
      top = reg.GetString(QStringLiteral("Top"), QString()).toInt();
      left = reg.GetString(QStringLiteral("Left"), QString()).toInt();
    }
    reg.CloseKey();
    adjustSize();
    const QRect desk = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
    // No saved position, or a saved 0,0, centres the dialog. On a 1024×768 desktop a 400×200
    // dialog gets left 312 and top 284.
    if (top == 0 && left == 0) {
      left = (desk.width() - width()) / 2;
      top = (desk.height() - height()) / 2;
    }
    // Only a position beyond the desktop's far edge is pulled back, to 32 pixels inside it;
    // negative values are kept.
    if (left > desk.width()) left = desk.width() - width() - 32;
    if (top > desk.height()) top = desk.height() - height() - 32;
    move(left, top);
    if (reg.OpenKeyReadOnly(own + QStringLiteral("\\Options"))) {
      chkMatchCase->setChecked(flag(reg, "MatchCase"));
      chkWholeWord->setChecked(flag(reg, "WholeWord"));
      chkIncludeCRLF->setChecked(flag(reg, "IncludeCRLF"));
    }
    reg.CloseKey();
    // Both modes read these two flags from SEARCH\Options, so a change in either dialog shows in
    // the other.
    if (reg.OpenKeyReadOnly(FKey + QStringLiteral("\\SEARCH\\Options"))) {
      chkNotFindMsg->setChecked(flag(reg, "NotFindMsg"));
      chkResearch->setChecked(flag(reg, "Research"));
    }
    reg.CloseKey();
    FSearchHistory = readHistory(QStringLiteral("\\SEARCH\\SearchItems"));
    cmbSearch->addItems(FSearchHistory);
    // An index of -1 leaves the edit blank instead of showing the first history entry.
    cmbSearch->setCurrentIndex(-1);
    if (cmbReplace) {
      FReplaceHistory = readHistory(QStringLiteral("\\REPLACE\\ReplaceItems"));
      cmbReplace->addItems(FReplaceHistory);
      cmbReplace->setCurrentIndex(-1);
    }
  }
  void SaveSettings() {
    TkxRegistry reg;
    const QString own = FKey + (FReplace ? QStringLiteral("\\REPLACE") : QStringLiteral("\\SEARCH"));
    // Flags are written as "1" or "0", which flag reads back.
    auto b = [](QCheckBox* c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    if (reg.OpenKey(own + QStringLiteral("\\Options"), true)) {
      reg.WriteString(QStringLiteral("MatchCase"), b(chkMatchCase));
      reg.WriteString(QStringLiteral("WholeWord"), b(chkWholeWord));
      reg.WriteString(QStringLiteral("IncludeCRLF"), b(chkIncludeCRLF));
    }
    reg.CloseKey();
    if (reg.OpenKey(FKey + QStringLiteral("\\SEARCH\\Options"), true)) {
      reg.WriteString(QStringLiteral("NotFindMsg"), b(chkNotFindMsg));
      reg.WriteString(QStringLiteral("Research"), b(chkResearch));
    }
    reg.CloseKey();
    auto joined = [](const QStringList& h) {
      QString s;
      // Each entry is followed by CRLF, the form readHistory splits and cleans.
      for (const QString& e : h) s += e + QStringLiteral("\r\n");
      return s;
    };
    if (reg.OpenKey(FKey + QStringLiteral("\\SEARCH\\SearchItems"), true))
      reg.WriteString(QStringLiteral("Text"), joined(FSearchHistory));
    reg.CloseKey();
    if (cmbReplace && reg.OpenKey(FKey + QStringLiteral("\\REPLACE\\ReplaceItems"), true))
      reg.WriteString(QStringLiteral("Text"), joined(FReplaceHistory));
    reg.CloseKey();
  }
  // Empty search text leaves SearchText as it was, empty on a new form, so Execute then returns
  // false. Replace text is taken and pushed into its history even when empty. Settings are written
  // before Options is recomputed and the dialog accepted.
  void Confirm(Button b) {
    const QString s = cmbSearch->currentText();
    if (!s.isEmpty()) {
      SearchText = s;
      searchdlg::PushHistory(FSearchHistory, s);
    }
    if (cmbReplace) {
      ReplaceText = cmbReplace->currentText();
      searchdlg::PushHistory(FReplaceHistory, ReplaceText);
    }
    NotFindMsg = chkNotFindMsg->isChecked();
    Research = chkResearch->isChecked();
    SaveSettings();
    Options = searchdlg::ButtonOptions(Options, b, FReplace, chkMatchCase->isChecked(), chkWholeWord->isChecked(),
                                       chkIncludeCRLF->isChecked());
    accept();
  }

  bool FReplace;
  QString FKey;
  QComboBox* cmbSearch = nullptr;
  QComboBox* cmbReplace = nullptr;
  QCheckBox *chkMatchCase, *chkWholeWord, *chkIncludeCRLF, *chkNotFindMsg, *chkResearch;
  QStringList FSearchHistory, FReplaceHistory;
};

}  // namespace

bool TfrmEditSearch::Execute(QString& searchText, TSearchOptions& options, bool& notFindMsg, bool& research) {
  SearchDialogForm f(false);
  f.Options = options;
  f.Fill(searchText, QString());
  // On cancel or empty search text, every reference argument keeps its old value.
  if (ui::execDialog(f) != QDialog::Accepted || f.SearchText.isEmpty()) return false;
  searchText = f.SearchText;
  options = f.Options;
  notFindMsg = f.NotFindMsg;
  research = f.Research;
  return true;
}

// Works like the search Execute, and also returns the replace text.
bool TfrmEditReplace::Execute(QString& searchText, QString& replaceText, TSearchOptions& options, bool& notFindMsg,
                              bool& research) {
  SearchDialogForm f(true);
  f.Options = options;
  f.Fill(searchText, replaceText);
  if (ui::execDialog(f) != QDialog::Accepted || f.SearchText.isEmpty()) return false;
  searchText = f.SearchText;
  replaceText = f.ReplaceText;
  options = f.Options;
  notFindMsg = f.NotFindMsg;
  research = f.Research;
  return true;
}

}  // namespace kx
