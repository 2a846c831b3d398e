#pragma once
// The DDL preview: shows a generated script before it runs; "開始(&E)" lets
// it run, "キャンセル" or the close box declines, "&SQL出力" saves it.
#include <QDialog>
#include <QStringList>

namespace kx::sqlexec {

class TSqlMemo;

class TfrmDDLPreview : public QDialog {
  Q_OBJECT
 public:
  // With the preview option off: true at once, nothing shown. Otherwise
  // true when the user starts the run; ASQL then holds one entry per line.
  static bool ShowWindow(QStringList& ASQL, const QString& Schema, const QString& ObjName);

  static QString CaptionOf(const QString& Schema, const QString& ObjName);
  static QString ProposedFileName(const QString& Schema, const QString& ObjName);

  TfrmDDLPreview(const QString& Schema, const QString& ObjName, QWidget* parent = nullptr);
  ~TfrmDDLPreview() override;

  TSqlMemo* txtLog() const { return FtxtLog; }
  void btnSaveClick();
  // Writes the text to the file (the file encoding option, its byte-order mark).
  static bool SaveScript(const QString& path, const QString& text);

 private:
  void LoadLayout();
  void SaveLayout();
  TSqlMemo* FtxtLog = nullptr;
  QString FSchema;
  QString FObjName;
};

}  // namespace kx::sqlexec
