#pragma once
// TfrmLob: the modal dialog "値の入力" in which one binary, long or LOB
// value is viewed or changed: as text, as a hexadecimal dump, as a BMP or
// JPEG picture, or through a file. It works on a byte buffer the caller
// owns: filled with the value, and holding the new value after OK.
#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>

class QTabWidget;
class QLabel;
class QPushButton;
class QToolButton;

namespace kx {

class TEditor;

namespace db {
class Field;
}

// How the text page reads and writes the bytes.
enum class TLobTextEncoding { Utf16LE, Utf16BE, Utf8 };

// One line per 16 bytes, two upper-case hexadecimal digits per byte
// separated by blanks; a length that is a multiple of 16 (0 too) ends with
// an empty line.
QString LobHexDump(const QByteArray& bytes);

// The page a value opens on: 2 BMP ("BM"), 3 JPEG (FF D8), else 0 text for
// character values and empty ones, 1 hexadecimal for other values.
int LobFirstPage(const QByteArray& bytes, bool characterValue);

class TfrmLob : public QDialog {
  Q_OBJECT
 public:
  // Pages in the order of the tabs.
  enum Page { tabText, tabBinary, tabBMPImage, tabJpegImage, tabOther };

  // The value of `field` as bytes in `stream` (character values as
  // UTF-16LE, a LONG of an old server as UTF-16BE); true when the user ended
  // with OK or loaded a file, and `stream` holds the new value.
  static bool ShowWindow(db::Field& AField, QByteArray& AStream, bool ReadOnly, int i_nDBVer, bool IsLong);
  // The same for a value already read (tests and callers without a field).
  static bool ShowValue(QByteArray& AStream, bool characterValue, bool binaryKind, bool ReadOnly, int i_nDBVer,
                        bool IsLong);

  TfrmLob(QByteArray& stream, bool characterValue, bool binaryKind, TLobTextEncoding enc, QWidget* parent = nullptr);

  QTabWidget* pagData = nullptr;
  TEditor* txtData = nullptr;
  TEditor* txtBinary = nullptr;
  QLabel* imgBmp = nullptr;
  QLabel* imgJpeg = nullptr;
  QToolButton* btnEditCopy = nullptr;
  QToolButton* btnEditPaste = nullptr;
  QPushButton* btnSaveToFile = nullptr;
  QPushButton* btnLoadFromFile = nullptr;
  QLabel* lblComment = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  void ChooseDataPage();
  void ShowDataPage();
  void StoreTextPage();
  void btnSaveToFileClick();
  void btnLoadFromFileClick();
  void btnEditCopyClick();
  void btnEditPasteClick();

 private:
  void pageChanged(int index);
  QByteArray& FStream;
  bool character_;
  bool binaryKind_;
  TLobTextEncoding enc_;
  QImage FBMP, FJPG;
  int lastPage_ = -1;
  bool textLoaded_ = false;
};

}  // namespace kx
