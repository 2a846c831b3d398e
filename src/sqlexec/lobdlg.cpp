/*
 * Implements a modal dialog that shows and edits one value held in a byte buffer the caller owns.
 * ShowWindow turns a field into bytes, with character values encoded as UTF-16, and ShowValue
 * picks the text encoding, builds the dialog, restores its size, chooses the first page and runs
 * it. Each tab shows the same bytes another way. Text edits are encoded back into the buffer when
 * the user leaves the text page or ends with OK. Loading a file or pasting a bitmap replaces the
 * buffer outright, and ShowValue reports success for OK and for a file load.
 */
#include "sqlexec/lobdlg.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/images.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/memoseam.h"

namespace kx {

namespace {
// Only the dialog's width and height are kept under this key.
const QString kLobLayoutKey = kProductKey + QStringLiteral("\\GUI\\MEMO");
const QString kLobFilter = QStringLiteral(
    "BMPファイル(*.bmp);;JPEGファイル(*.jpg);;テキストファイル(*.txt);;すべてのファイル(*.*)");

// Text is decoded with the same encoding lobEncode uses to write it, so bytes survive a round trip
// through the text page; UTF-8 is the default case.
QString lobDecode(const QByteArray& b, TLobTextEncoding e) {
  switch (e) {
    case TLobTextEncoding::Utf16LE: return QStringDecoder(QStringConverter::Utf16LE).decode(b);
    case TLobTextEncoding::Utf16BE: return QStringDecoder(QStringConverter::Utf16BE).decode(b);
    default: return QString::fromUtf8(b);
  }
}

QByteArray lobEncode(const QString& s, TLobTextEncoding e) {
  switch (e) {
    case TLobTextEncoding::Utf16LE: return QStringEncoder(QStringConverter::Utf16LE).encode(s);
    case TLobTextEncoding::Utf16BE: return QStringEncoder(QStringConverter::Utf16BE).encode(s);
    default: return s.toUtf8();
  }
}
}  // namespace

// The loop always emits at least one line and stops on the first short slice. For example, 20
// bytes give a line of 16 pairs and a line of 4 pairs.
QString LobHexDump(const QByteArray& bytes) {
  QStringList lines;
  for (qsizetype i = 0;; i += 16) {
    const QByteArray part = bytes.mid(i, 16);
    QStringList hex;
    // Each byte is printed as two zero-padded upper-case digits, so 10 becomes 0A.
    for (char c : part) hex << QStringLiteral("%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    lines << hex.join(u' ');
    if (part.size() < 16) break;
  }
  return lines.join(u'\n');
}

// The signatures are checked before the character flag, so a character value whose bytes start
// with BM or FF D8 opens on an image page.
int LobFirstPage(const QByteArray& bytes, bool characterValue) {
  if (bytes.startsWith("BM")) return TfrmLob::tabBMPImage;
  if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8) return TfrmLob::tabJpegImage;
  if (characterValue || bytes.isEmpty()) return TfrmLob::tabText;
  return TfrmLob::tabBinary;
}

// Tabs must be added in the order of the Page enum, because every page check compares tab indices
// with those enum values.
TfrmLob::TfrmLob(QByteArray& stream, bool characterValue, bool binaryKind, TLobTextEncoding enc, QWidget* parent)
    : QDialog(parent), FStream(stream), character_(characterValue), binaryKind_(binaryKind), enc_(enc) {
  setObjectName(QStringLiteral("frmLob"));
  setWindowTitle(QStringLiteral("値の入力"));
  setWindowIcon(app::MainImage(86));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  resize(412, 366);
  auto* lay = new QVBoxLayout(this);
  pagData = new QTabWidget(this);
  pagData->setObjectName(QStringLiteral("pagData"));
  lay->addWidget(pagData, 1);
  txtData = NewMemoEditor(this);
  txtData->setObjectName(QStringLiteral("txtData"));
  pagData->addTab(txtData, QStringLiteral("文字列"));
  txtBinary = NewMemoEditor(this);
  txtBinary->setObjectName(QStringLiteral("txtBinary"));
  // The hexadecimal page only displays; changes go through the text page, a file or a pasted
  // bitmap.
  txtBinary->SetReadOnly(true);
  pagData->addTab(txtBinary, QStringLiteral("バイナリ値"));
  auto* bmpPage = new QWidget(this);
  auto* bmpLay = new QVBoxLayout(bmpPage);
  auto* bar = new QHBoxLayout;
  btnEditCopy = new QToolButton(bmpPage);
  btnEditCopy->setToolTip(QStringLiteral("コピー"));
  btnEditCopy->setIcon(app::MainImage(21));
  btnEditPaste = new QToolButton(bmpPage);
  btnEditPaste->setToolTip(QStringLiteral("貼り付け"));
  btnEditPaste->setIcon(app::MainImage(22));
  bar->addWidget(btnEditCopy);
  bar->addWidget(btnEditPaste);
  bar->addStretch();
  bmpLay->addLayout(bar);
  auto* bmpScroll = new QScrollArea(bmpPage);
  imgBmp = new QLabel;
  bmpScroll->setWidget(imgBmp);
  bmpLay->addWidget(bmpScroll, 1);
  pagData->addTab(bmpPage, QStringLiteral("BMPイメージ"));
  auto* jpgScroll = new QScrollArea(this);
  imgJpeg = new QLabel;
  jpgScroll->setWidget(imgJpeg);
  pagData->addTab(jpgScroll, QStringLiteral("JPEGイメージ"));
  auto* other = new QWidget(this);
  auto* otherLay = new QVBoxLayout(other);
  otherLay->addWidget(new QLabel(QStringLiteral("特殊な形式のデータにつきましては、ファイルを中継し、"), other));
  otherLay->addWidget(new QLabel(QStringLiteral("他のアプリケーションにて内容の確認・修正を行ってください。"), other));
  btnSaveToFile = new QPushButton(QStringLiteral("内容をファイルに保存"), other);
  btnSaveToFile->setObjectName(QStringLiteral("btnSaveToFile"));
  btnLoadFromFile = new QPushButton(QStringLiteral("ファイルの内容をセット"), other);
  btnLoadFromFile->setObjectName(QStringLiteral("btnLoadFromFile"));
  otherLay->addWidget(btnSaveToFile);
  otherLay->addWidget(btnLoadFromFile);
  otherLay->addStretch();
  pagData->addTab(other, QStringLiteral("その他"));

  auto* bottom = new QHBoxLayout;
  lblComment = new QLabel(QStringLiteral("CLOB 項目の値は、OK ボタン押下時に即時 COMMIT されます。"), this);
  bottom->addWidget(lblComment, 1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel);
  lay->addLayout(bottom);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSaveToFile, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSaveToFileClick(); }); });
  connect(btnLoadFromFile, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnLoadFromFileClick(); }); });
  connect(btnEditCopy, &QToolButton::clicked, this, [this] { btnEditCopyClick(); });
  connect(btnEditPaste, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnEditPasteClick(); }); });
  connect(pagData, &QTabWidget::currentChanged, this, [this](int i) { pageChanged(i); });
}

// The image tabs are hidden, and the Other tab is shown only for binary kinds. The page detected
// from the bytes is then made visible and current. Signals are blocked so pageChanged does not
// run, so lastPage_ is set by hand, and the caller must call ShowDataPage afterwards, as ShowValue
// does.
void TfrmLob::ChooseDataPage() {
  pagData->setTabVisible(tabBMPImage, false);
  pagData->setTabVisible(tabJpegImage, false);
  pagData->setTabVisible(tabOther, binaryKind_);
  const int page = LobFirstPage(FStream, character_);
  pagData->setTabVisible(page, true);
  const QSignalBlocker block(pagData);
  pagData->setCurrentIndex(page);
  lastPage_ = page;
}

void TfrmLob::pageChanged(int index) {
  // An edited text is kept when the user goes to another page.
  if (lastPage_ == tabText && index != tabText) StoreTextPage();
  lastPage_ = index;
  ShowDataPage();
}

// The text page is decoded afresh from the buffer each time it is shown, which clears the modified
// flag and marks it loaded. Image pages keep their last image when the buffer is empty or does not
// decode.
void TfrmLob::ShowDataPage() {
  switch (pagData->currentIndex()) {
    case tabText:
      SetMemoText(txtData, lobDecode(FStream, enc_));
      txtData->SetModified(false);
      textLoaded_ = true;
      break;
    case tabBinary:
      // Values of 5000 bytes or more ask first, with No as the default button. Declining leaves
      // the hexadecimal page as it was.
      if (FStream.size() > 4999 &&
          AppMessageBox(QStringLiteral("5000バイト以上ありますが表示しますか？"),
                        ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        break;
      SetMemoText(txtBinary, LobHexDump(FStream));
      break;
    case tabBMPImage:
      if (!FStream.isEmpty()) {
        QImage img;
        if (img.loadFromData(FStream, "BMP")) FBMP = img;
      }
      imgBmp->setPixmap(QPixmap::fromImage(FBMP));
      imgBmp->adjustSize();
      break;
    case tabJpegImage:
      if (!FStream.isEmpty()) {
        QImage img;
        if (img.loadFromData(FStream, "JPEG")) FJPG = img;
      }
      imgJpeg->setPixmap(QPixmap::fromImage(FJPG));
      imgJpeg->adjustSize();
      break;
    default:
      break;
  }
}

// Writes nothing unless the text page was loaded since the buffer last changed and was edited. The
// editor text is passed whether the current value contains CRLF, then encoded back with the
// dialog's encoding.
void TfrmLob::StoreTextPage() {
  if (!textLoaded_ || !txtData->Modified()) return;
  FStream = lobEncode(MemoText(txtData, lobDecode(FStream, enc_).contains(QLatin1String("\r\n"))), enc_);
  txtData->SetModified(false);
}

void TfrmLob::btnSaveToFileClick() {
  // Pending text edits are stored first, so the file gets the edited value.
  if (pagData->currentIndex() == tabText) StoreTextPage();
  const QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), QString(), kLobFilter);
  if (name.isEmpty()) return;
  QString path = name;
  if (!IsKnownFileExt(path)) path += QStringLiteral(".bmp");
  QFile f(path);
  // A failed open or a short write throws EFileError with the path, and no success message is
  // shown.
  if (!f.open(QIODevice::WriteOnly) || f.write(FStream) != FStream.size())
    throw EFileError(QStringLiteral("ファイルに書き込めません: %1").arg(path));
  f.close();
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// On a read error the old bytes are restored and the dialog is rejected. On success the file's
// bytes replace the buffer, and textLoaded_ is cleared so StoreTextPage cannot overwrite them with
// stale editor text.
void TfrmLob::btnLoadFromFileClick() {
  const QString name = ui::getOpenFileName(this, QStringLiteral("ファイルを開く"), QString(), kLobFilter);
  if (name.isEmpty()) return;
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) throw EFileError(QStringLiteral("ファイルを開けません: %1").arg(name));
  const QByteArray backup = FStream;
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    FStream = backup;
    AppMessageBox(QStringLiteral("ファイルからデータの読込みに失敗しました。"), ui::MB_OK | ui::MB_ICONWARNING);
    reject();
    return;
  }
  FStream = data;
  textLoaded_ = false;
  AppMessageBox(QStringLiteral("ファイルからデータを読込みました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  // ShowValue counts result 2 as success but stores text only for Accepted, so the loaded bytes
  // stay unchanged.
  done(2);  // as OK, the file's bytes are the value
}

// Copies the picture last decoded or pasted on the BMP page, not the raw buffer.
void TfrmLob::btnEditCopyClick() { QApplication::clipboard()->setImage(FBMP); }

// Throws when the clipboard holds no image. Otherwise the image is shown and saved as BMP bytes
// into the buffer, and textLoaded_ is cleared so a later OK does not replace them with old text.
void TfrmLob::btnEditPasteClick() {
  const QImage img = QApplication::clipboard()->image();
  if (img.isNull()) throw std::runtime_error("クリップボードにビットマップがありません。");
  FBMP = img;
  imgBmp->setPixmap(QPixmap::fromImage(FBMP));
  imgBmp->adjustSize();
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  FBMP.save(&buf, "BMP");
  FStream = buf.data();
  textLoaded_ = false;
}

bool TfrmLob::ShowValue(QByteArray& AStream, bool characterValue, bool binaryKind, bool ReadOnly, int i_nDBVer,
                        bool IsLong) {
  // A LONG on a server below version 100000 is read as UTF-16BE. Other character values use
  // UTF-16LE, and the rest use UTF-8. For example, version 90000 with IsLong gives UTF-16BE, and
  // version 110000 with a CLOB gives UTF-16LE. This matches the encoding ShowWindow used to fill
  // the buffer.
  const bool oldLong = IsLong && i_nDBVer < 100000;
  const TLobTextEncoding enc = oldLong ? TLobTextEncoding::Utf16BE
                               : characterValue ? TLobTextEncoding::Utf16LE
                                                : TLobTextEncoding::Utf8;
  TfrmLob dlg(AStream, characterValue, binaryKind, enc);
  {
    TkxRegistry reg;
    if (reg.OpenKeyReadOnly(kLobLayoutKey))
      dlg.resize(reg.GetInteger(QStringLiteral("Width"), dlg.width()), reg.GetInteger(QStringLiteral("Height"), dlg.height()));
  }
  // Only the direct CLOB write of a version 9 server commits at OK.
  dlg.lblComment->setVisible(characterValue && i_nDBVer >= 90000 && i_nDBVer <= 99999);
  // Read-only mode disables OK, file loading and text editing, but Save to file and the image copy
  // stay available.
  if (ReadOnly) {
    dlg.btnOk->setEnabled(false);
    dlg.btnLoadFromFile->setEnabled(false);
    dlg.txtData->SetReadOnly(true);
  }
  dlg.ChooseDataPage();
  dlg.ShowDataPage();
  const int r = ui::execDialog(dlg);
  // OK while on the text page stores pending edits, since no page change triggered StoreTextPage.
  if (r == QDialog::Accepted && dlg.pagData->currentIndex() == tabText) dlg.StoreTextPage();
  // Size is saved only from a normal window, so a maximized size is not restored next time.
  if (!dlg.isMaximized() && !dlg.isMinimized()) {
    TkxRegistry reg;
    if (reg.OpenKey(kLobLayoutKey, true)) {
      reg.WriteInteger(QStringLiteral("Width"), dlg.width());
      reg.WriteInteger(QStringLiteral("Height"), dlg.height());
    }
  }
  return r == QDialog::Accepted || r == 2;
}

// Field types are split into character values (CLOB and memo kinds) and binary kinds (BLOB kinds).
// A null field gives an empty buffer, and a character value is encoded with the same rule
// ShowValue uses to decode it. A read error shows a warning and calls Abort, and the field's own
// read-only flag is added to ReadOnly.
bool TfrmLob::ShowWindow(db::Field& AField, QByteArray& AStream, bool ReadOnly, int i_nDBVer, bool IsLong) {
  const db::FieldType t = AField.dataType();
  const bool character = t == db::FieldType::ftOraClob || t == db::FieldType::ftMemo || t == db::FieldType::ftWideMemo;
  const bool binaryKind = t == db::FieldType::ftBlob || t == db::FieldType::ftOraBlob;
  try {
    if (AField.isNull()) AStream.clear();
    else if (character) AStream = lobEncode(AField.asString(), IsLong && i_nDBVer < 100000 ? TLobTextEncoding::Utf16BE : TLobTextEncoding::Utf16LE);
    else AStream = AField.asBytes();
  } catch (const std::exception&) {
    AppMessageBox(QStringLiteral("LOB情報を取得出来ませんでした。\nデータを再取得して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    Abort();
  }
  return ShowValue(AStream, character, binaryKind, ReadOnly || AField.readOnly(), i_nDBVer, IsLong);
}

}  // namespace kx
