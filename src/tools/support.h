#pragma once
// TfrmSupport: the support information dialog. The text (program, system,
// Oracle client, PATH, every open connection) is gathered once; the user
// copies, prints or saves it.
#include <QDialog>
#include <QStringList>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kx {
class TfrmObject;
}

namespace kx::tools {

// The PATH section's lines: the entries split at ":" in lower case; a
// trailing separator adds no line, two in a row give an empty line.
QStringList SupportPathLines(const QString& path);

// One connection's facts for its section.
struct SupportConnection {
  QString user, osAuthent, authMode, characterSet;
  bool dba = false;
  int acsPoint = 0, dbType = 0;
  QString nlsCharset = QStringLiteral("Unknown"), nlsNcharCharset = QStringLiteral("Unknown");
  QStringList banners;  // the version lines' values
};
// The connection sections, numbered from 1; the "not connected" block when
// there is none.
QStringList SupportConnectionLines(const QList<SupportConnection>& connections);
// Reads a connection's facts; every failing query leaves its default.
SupportConnection ReadSupportConnection(TfrmObject* o);

class TfrmSupport : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSupport(QWidget* parent = nullptr);
  ~TfrmSupport() override;
  static int ShowWindow();
  // The whole text as the window shows it.
  static QStringList BuildText();

  QPlainTextEdit* txtSupport = nullptr;
  QToolButton* btnOutput = nullptr;
  QMenu* popOutput = nullptr;
  QAction *actPrint = nullptr, *actCopy = nullptr, *actSaveFile = nullptr, *actExit = nullptr;

  void actCopyExecute();
  void actPrintExecute();
  void actSaveFileExecute();
};

}  // namespace kx::tools
