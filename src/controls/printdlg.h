#pragma once
// The print dialog and text printing: a window hands a title and its own print
// procedure to ShowWindow; the procedure records pages with BeginPrint,
// PrintSource per text and EndPrint; the pages then go to the printer or into
// the preview.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kx {

class TfrmPrint : public QDialog {
  Q_OBJECT
 public:
  using PrintProc = std::function<void()>;

  static void ShowWindow(const QString& title, const PrintProc& proc);
  static void BeginPrint();
  static void PrintSource(const QString& title, const QStringList& source, bool resetPageNumber);
  static void EndPrint();
  // Sends the recorded pages of the page store to the printer with the
  // dialog's copies, collation and range (the defaults: one copy, every page).
  static void SendPages(const QString& title, int copies = 1, bool collate = false, int rangeFrom = -1,
                        int rangeTo = -1);
  // Tab width in characters used when laying out texts.
  static int TabWidth;

  explicit TfrmPrint(QWidget* parent = nullptr);

  QString FTitle;
  QComboBox* cmbPrinterName;
  QPushButton* btnProperty;
  QSpinBox* txtCopies;
  QCheckBox* chkCollate;
  QRadioButton* rdoPortrait;
  QRadioButton* rdoLandscape;
  QSpinBox* txtTopMargin;
  QSpinBox* txtBottomMargin;
  QSpinBox* txtLeftMargin;
  QSpinBox* txtRightMargin;
  QRadioButton* rdoRangeAll;
  QRadioButton* rdoRangeSelect;
  QSpinBox* txtRangeFrom;
  QLabel* lblRange;
  QSpinBox* txtRangeTo;
  QListWidget* lstFontName;
  QSpinBox* txtFontSize;
  QPushButton* btnOk;
  QPushButton* btnPreview;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 private:
  void selectPrinter();
  void loadOptions();
  void applySettings();
  void rangeClicked();
  void okClicked();
};

}  // namespace kx
