#pragma once
// TfrmMemo: the modal dialog "文字列の編集" in which a longer text is edited
// instead of a grid cell, with the optional "IDENTITY" and "JSON整形" buttons.
#include <QDialog>
#include <QString>

class QPushButton;

namespace kx {

class TEditor;

// Set by a caller just before TfrmMemo::ShowWindow and cleared just after.
extern bool ShowIdentityButton;
extern bool ShowJsonShapingButton;

// JSON laid out by characters (it does not parse): CR LF pairs dropped,
// blanks outside strings dropped, a line break and four blanks per level
// after "{", "[" and "," and before "}" and "]", a blank after ":". A
// backslash-escaped quote inside a string stays inside it.
QString FormatJson(const QString& text);

class TfrmMemo : public QDialog {
  Q_OBJECT
 public:
  // 1 for OK (AComment then holds the edited text), 2 otherwise.
  static int ShowWindow(QString& AComment, bool i_bReadOnly);

  explicit TfrmMemo(QWidget* parent = nullptr);
  TEditor* txtComment = nullptr;
  QPushButton* btnIdentity = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnJsonShaping = nullptr;

  void btnIdentityClick();
  void btnJsonShapingClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace kx
