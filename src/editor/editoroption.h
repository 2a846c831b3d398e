#pragma once
// "エディタオプション": how every SQL editor of the program looks and
// behaves, the formatter's options, the reserved words and the shortcut keys
// of the main window's actions. The dialog works on copies; OK applies them
// to the program's settings and to every open editor, キャンセル changes nothing.
#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

class TEditor;
class TkxMemo;

class TfrmEditorOption : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmEditorOption(QWidget* parent = nullptr);
  ~TfrmEditorOption() override;

  // Shows the dialog; true when closed with OK (the settings are then the
  // program's and every open editor has them).
  static bool ShowWindow();

  QTabWidget* pagEditor = nullptr;
  QWidget *tabBasic = nullptr, *tabColor = nullptr, *tabGeneral = nullptr, *tabReserve = nullptr,
          *tabSqlFormat = nullptr, *tabKey = nullptr;
  TEditor* txtSample = nullptr;
  // 表示
  QComboBox* lstFontName = nullptr;
  QSpinBox* spnFontSize = nullptr;
  QCheckBox *chkRulerVisible = nullptr, *chkLeftBarVisible = nullptr, *chkZeroBase = nullptr, *chkZeroLead = nullptr,
            *chkWordWrap = nullptr;
  QButtonGroup* rdoRulerRange = nullptr;
  QSpinBox *spnTabSize = nullptr, *spnMarginChar = nullptr, *spnMarginLine = nullptr, *spnMarginTop = nullptr,
           *spnMarginLeft = nullptr, *spnWarpLength = nullptr;
  // フォントスタイル
  QListWidget* lstColors = nullptr;
  QGroupBox* grpColor = nullptr;
  QCheckBox *chkColorEnable = nullptr, *chkSameColorFC = nullptr, *chkSameColorBC = nullptr, *chkBold = nullptr,
            *chkUL = nullptr;
  QPushButton *pnlForeColor = nullptr, *pnlBackColor = nullptr;
  QLabel *lblForeColor = nullptr, *lblBackColor = nullptr, *lblStyle = nullptr;
  QGroupBox* grpStyle = nullptr;
  // 編集動作
  QCheckBox *chkAutoIndent = nullptr, *chkBackSpaceUnIndent = nullptr, *chkFreeCaret = nullptr, *chkInTab = nullptr,
            *chkNextLine = nullptr, *chkTabIndent = nullptr, *chkSoftTab = nullptr, *chkSelMove = nullptr,
            *chkCodeAssistCallOfDot = nullptr, *chkCodeAssistDelayShow = nullptr, *chkShowToolPalette = nullptr;
  QSpinBox* spnCodeAssistDelayTime = nullptr;
  // 予約語
  QPlainTextEdit* txtReserve = nullptr;
  QPushButton* btnInitReserveword = nullptr;
  // SQL整形
  QButtonGroup *rdoItemReturn = nullptr, *rdoCommaPos = nullptr, *rdoAndPos = nullptr, *rdoReserveTran = nullptr,
               *rdoItemTran = nullptr, *rdoReservePos = nullptr;
  QGroupBox *grpCommaPos = nullptr, *grpAndPos = nullptr;
  QLineEdit* txtIndent = nullptr;
  TkxMemo* txtFormat = nullptr;
  // キー操作
  QTreeWidget* lstShortCut = nullptr;

  QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

  // The stored shortcut text a node shows ("Shift+Ctrl+I"); empty for none.
  static QString NodeShortCut(const QTreeWidgetItem* node);
  QTreeWidgetItem* ActionNode(const QString& actionName) const;

  void btnOkClick();
  void btnInitReservewordClick();
  void SelectPanelColor(QPushButton* panel);
  void ShowColorItem();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void BuildBasic();
  void BuildColor();
  void BuildGeneral();
  void BuildReserve();
  void BuildSqlFormat();
  void BuildKey();
  void InitDialog();
  void SampleToControls();
  void ControlsToSample(bool all);
  void MarkSample();
  void DoOptionChange();
  void DoFormatChange();
  void ShowFormatSample();
  void ApplySettings();
  void pagEditorChange(int index);

  struct Private;
  std::unique_ptr<Private> d;
};

// Gives every open editor of the program the current settings (after the
// options changed); editor frames' font boxes follow.
void ApplyEditorOptionsEverywhere();

namespace editor {
// Registers the editor options with the main window's command.
void RegisterWindows();
}  // namespace editor

}  // namespace kx
