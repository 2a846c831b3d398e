/*
 * Widget-free conversions and checks behind the options dialog. Folder and time-format texts are
 * turned into their stored forms, and the 256 Excel column letters are generated. Keys and key
 * sequences are mapped through a private virtual-key table to integer shortcut codes and back.
 * CheckOptionValues runs the OK-time checks in a fixed order and reports only the first failure.
 * ProgramPathFor picks the SQL*Plus program to run.
 */
#include "tools/optionlogic.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/process/oraclelib.h"

namespace kx::tools {

QString StoredFolder(const QString& text) {
  // Blanks are trimmed first, so a box holding only spaces stores as empty rather than "/";
  // "/data/out" becomes "/data/out/".
  const QString t = text.trimmed();
  if (t.isEmpty()) return QString();
  return t.endsWith(QLatin1Char('/')) ? t : t + QLatin1Char('/');
}

QString TimeOracleOf(const QString& timeFormat) {
  QString t = timeFormat;
  // The hh step runs before the mm step, and both write lowercase text: "HH:MM:SS" becomes
  // "hh24:MM:SS" and then "hh24:mi:SS".
  t.replace(QRegularExpression(QStringLiteral("hh"), QRegularExpression::CaseInsensitiveOption), QStringLiteral("hh24"));
  t.replace(QRegularExpression(QStringLiteral("mm"), QRegularExpression::CaseInsensitiveOption), QStringLiteral("mi"));
  return t;
}

QStringList ExcelColumnItems() {
  QStringList out;
  for (int i = 0; i < 256; ++i) {
    QString s;
    int n = i;
    // Bijective base 26: n % 26 gives the rightmost letter, then n / 26 - 1 steps left. For i = 27
    // this gives 'B', then n = 0 gives 'A', so "AB". For i = 255 this gives 'V', then n = 8 gives
    // 'I', so "IV".
    do {
      s.prepend(QChar(u'A' + n % 26));
      n = n / 26 - 1;
    } while (n >= 0);
    out << s;
  }
  return out;
}

QString GridUpdateModeStored(bool keyOnly, bool all) {
  if (keyOnly) return QStringLiteral("KeyOnly");
  // Key-only wins when both flags are set, and neither flag set also gives "KeyOnly", so only
  // (false, true) stores "All".
  return all ? QStringLiteral("All") : QStringLiteral("KeyOnly");
}

namespace {
// Qt keys and the virtual-key codes they stand for.
int optVirtualKey(int qtKey) {
  // Digits and letters keep their character code ('A' is 65), and F1..F24 count up from 0x70. The
  // shifted and unshifted symbols of one key share a code, and an unlisted key gives 0.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Space: return 32;
    case Qt::Key_Colon: case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_At: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: case Qt::Key_yen: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_AsciiCircum: return 222;
  }
  return 0;
}

int optQtKey(int vk) {
  // Maps a code back to a key; a shared punctuation code returns its unshifted key. Delete, Insert
  // and Return are here because ShortCutCode can store them.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  switch (vk) {
    case 186: return Qt::Key_Semicolon;
    case 187: return Qt::Key_Equal;
    case 188: return Qt::Key_Comma;
    case 189: return Qt::Key_Minus;
    case 190: return Qt::Key_Period;
    case 192: return Qt::Key_QuoteLeft;
    case 219: return Qt::Key_BracketLeft;
    case 220: return Qt::Key_Backslash;
    case 221: return Qt::Key_BracketRight;
    case 223: return Qt::Key_QuoteLeft;
    case 32: return Qt::Key_Space;
    case 0x2E: return Qt::Key_Delete;
    case 0x2D: return Qt::Key_Insert;
    case 0x0D: return Qt::Key_Return;
  }
  return 0;
}
}  // namespace

int ShortCutFromKey(int qtKey, Qt::KeyboardModifiers mods) {
  const int vk = optVirtualKey(qtKey);
  const bool anyMod = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  bool taken = false;
  // Codes 48..90 are assignable only with Shift, Ctrl or Alt. F1..F10 (112..121) and the listed
  // punctuation codes are assignable bare. Anything else, such as Space (32), F11 (122) or an
  // unmapped key (0), is refused.
  if (vk >= 48 && vk <= 90) taken = anyMod;
  else if ((vk >= 112 && vk <= 121) || (vk >= 186 && vk <= 190) || (vk >= 192 && vk <= 221) || vk == 223) taken = true;
  if (!taken) return 0;
  int code = vk;
  // Modifiers are bits above the 8-bit key, so Ctrl+Shift+A gives 65 + 8192 + 16384 = 24641.
  if (mods & Qt::ShiftModifier) code += 8192;
  if (mods & Qt::ControlModifier) code += 16384;
  if (mods & Qt::AltModifier) code += 32768;
  return code;
}

int ShortCutCode(const QKeySequence& seq) {
  if (seq.isEmpty()) return 0;
  const QKeyCombination k = seq[0];
  // No assignability rule applies here: a sequence already in a box is stored as it is, and
  // Delete, Insert and Return/Enter get codes of their own.
  int vk = optVirtualKey(k.key());
  if (!vk) {
    if (k.key() == Qt::Key_Delete) vk = 0x2E;
    else if (k.key() == Qt::Key_Insert) vk = 0x2D;
    else if (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter) vk = 0x0D;
    else return 0;
  }
  int code = vk;
  if (k.keyboardModifiers() & Qt::ShiftModifier) code += 8192;
  if (k.keyboardModifiers() & Qt::ControlModifier) code += 16384;
  if (k.keyboardModifiers() & Qt::AltModifier) code += 32768;
  return code;
}

QKeySequence ShortCutSequence(int code) {
  if (code <= 0) return QKeySequence();
  // The key sits in the low byte: 24641 & 0xFF is 65 ('A'), with the Shift and Ctrl bits set above
  // it.
  const int key = optQtKey(code & 0xFF);
  if (!key) return QKeySequence();
  int mods = 0;
  if (code & 8192) mods |= Qt::SHIFT;
  if (code & 16384) mods |= Qt::CTRL;
  if (code & 32768) mods |= Qt::ALT;
  return QKeySequence(key | mods);
}

OptionCheckFailure CheckOptionValues(const OptionCheckValues& v) {
  // The first failing check wins, so the dialog shows a single message, opens its page and focuses
  // its box.
  auto fail = [](const char* page, const QString& message, const char* box) {
    return OptionCheckFailure{QString::fromUtf8(page), message, QString::fromUtf8(box)};
  };
  if (v.dataFontSize < 1)
    return fail("データ", QStringLiteral("サイズ(pt)は1以上の整数で入力して下さい。"), "txtDataFontSize");
  if (v.diagramFontSize < 1)
    return fail("SQL実行", QStringLiteral("ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"), "txtDiagramFontSize");
  if (v.gridFontSize < 1)
    return fail("SQL実行", QStringLiteral("グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"), "txtGridFontSize");
  if (v.defTopRecord < 1)
    return fail("データ", QStringLiteral("件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"),
                "txtDefTopRecord");
  if (v.sqlTop < 1 || v.sqlTop > 65535)
    return fail("外部出力", QStringLiteral("開始行は1から65535までの整数で入力して下さい。"), "txtSQLTop");
  if (v.matrixRow < 1 || v.matrixRow > 65535)
    return fail("外部出力", QStringLiteral("頁行数は1から65535までの整数で入力して下さい。"), "txtMatrixRow");
  if (v.matrixCol < 1 || v.matrixCol > 255)
    return fail("外部出力", QStringLiteral("桁数は1から255までの整数で入力して下さい。"), "txtMatrixCol");
  if (v.outputBuf < 1)
    return fail("詳細設定", QStringLiteral("DBMS_OUTPUT バッファは1以上の整数で入力して下さい。"), "txtOutputBuf");
  // An empty home skips both home checks. A given home must be a folder and must hold a library
  // that FindOciLibrary finds.
  if (!v.oracleHome.isEmpty()) {
    if (!QFileInfo(v.oracleHome).isDir())
      return fail("詳細設定", QStringLiteral("指定されたフォルダが見つかりません。"), "txtOracleHome");
    // The client library discovery accepts in that home.
    if (oraclient::FindOciLibrary(v.oracleHome).isEmpty())
      return fail("詳細設定",
                  QStringLiteral("OCI_DLLが見つかりません\n") + QDir(v.oracleHome).filePath(QStringLiteral("lib/libclntsh.so")),
                  "txtOracleHome");
  }
  if (!v.sqlPlus.isEmpty() && !QFileInfo(v.sqlPlus).isFile())
    return fail("詳細設定", QStringLiteral("指定したSQL*Plusが存在していません。"), "txtSQLPlus");
  if (v.idxRebuild < 1 || v.idxRebuild > 100)
    return fail("詳細設定", QStringLiteral("INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。"), "txtIdxReBuild");
  return {};
}

QString ProgramPathFor(const QString& configured, const QString& home) {
  // A configured program is kept only if it exists as a file. Otherwise the home's bin/sqlplus is
  // used if present.
  if (!configured.isEmpty() && QFileInfo(configured).isFile()) return configured;
  if (home.isEmpty()) return QString();
  const QString p = QDir(home).filePath(QStringLiteral("bin/sqlplus"));
  return QFileInfo(p).isFile() ? p : QString();
}

}  // namespace kx::tools
