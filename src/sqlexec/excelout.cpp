#include "sqlexec/excelout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <charconv>
#include <cmath>
#include <string>
#include <cstdio>

#include "platform/db/query.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx {

using db::FieldType;

namespace {

enum class ExcelCellKind { Text, Number, Date, Skip };

ExcelCellKind excelKindOf(FieldType t) {
  switch (t) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftLargeint:
    case FieldType::ftFloat:
    case FieldType::ftFMTBcd:
    case FieldType::ftBCD:
      return ExcelCellKind::Number;
    case FieldType::ftDate:
    case FieldType::ftDateTime:
      return ExcelCellKind::Date;
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
    case FieldType::ftOraBlob:
    case FieldType::ftOraClob:
      return ExcelCellKind::Skip;
    default:
      return ExcelCellKind::Text;
  }
}

bool excelTextColumn(FieldType t) {
  return t == FieldType::ftString || t == FieldType::ftWideString || t == FieldType::ftFixedChar ||
         t == FieldType::ftFixedWideChar || t == FieldType::ftBytes || t == FieldType::ftVarBytes;
}

// A number Excel can hold exactly (15 significant digits); others stay text
// so no digit is lost.
bool excelExactNumber(const QString& text, double* value) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  int digits = 0;
  bool leading = true;
  for (QChar c : text) {
    if (c == u'e' || c == u'E') break;
    if (!c.isDigit()) continue;
    if (leading && c == u'0') continue;
    leading = false;
    ++digits;
  }
  // trailing zeros of an integer part do not need precision
  QString t = text;
  if (!t.contains(u'.') && !t.contains(u'e', Qt::CaseInsensitive))
    while (digits > 0 && t.endsWith(u'0')) { t.chop(1); --digits; }
  if (digits > 15) return false;
  *value = v;
  return true;
}

// The same test on a number's text as the fetched row holds it: 1 exact,
// 0 not (it stays text), -1 when the text is not one this reads (the caller
// takes the slow path above).
int excelExactNumberUtf8(QByteArrayView t, double* value) {
  double v = 0;
  const char* b = t.data();
  const char* e = b + t.size();
  if (t.isEmpty()) return -1;
  const auto r = std::from_chars(b, e, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != e) return -1;
  if (!std::isfinite(v)) return 0;
  int digits = 0;
  bool leading = true, point = false, exponent = false;
  for (const char* p = b; p < e; ++p) {
    if (*p == 'e' || *p == 'E') {
      exponent = true;
      break;
    }
    if (*p == '.') point = true;
    if (*p < '0' || *p > '9') continue;
    if (leading && *p == '0') continue;
    leading = false;
    ++digits;
  }
  if (!point && !exponent)
    for (const char* p = e; digits > 0 && p > b && p[-1] == '0'; --p) --digits;
  if (digits > 15) return 0;
  *value = v;
  return 1;
}

}  // namespace

QString ExcelOutputRefusal(const TExcelSettings& s, int fieldCount, int recordCount) {
  if (QFileInfo(s.File).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("xls 形式のファイルには出力できません。xlsx 形式のファイル名を指定して下さい。");
  const int titles = s.Titles ? 1 : 0;
  const int r0 = s.Row0 - 1;
  const qint64 rows = s.Across ? qint64(r0) + fieldCount : qint64(r0) + titles + recordCount;
  const qint64 cols = s.Across ? qint64(s.Col0) + titles + recordCount : qint64(s.Col0) + fieldCount;
  if (cols > xlsx::kMaxCols) return QStringLiteral("Excelの最大列数を超えているため、出力できません。");
  if (rows > xlsx::kMaxRows) return QStringLiteral("Excelの最大行数を超えているため、出力できません。");
  return {};
}

TOutputResult WriteResultWorkbook(db::Query& q, const QList<TOutputField>& fields, const TExcelSettings& s,
                                  const TOutputProgress& progress) {
  const QFileInfo target(s.File);
  if (!QDir().mkpath(target.absolutePath()))
    throw xlsx::EXlsxError(QStringLiteral("フォルダを作成できません: %1").arg(target.absolutePath()));
  QString tmpPath;
  {
    QTemporaryFile t(target.absolutePath() + QStringLiteral("/.kx-XXXXXX.xlsx"));
    t.setAutoRemove(false);
    if (!t.open()) throw xlsx::EXlsxError(QStringLiteral("ブックを作成できません: %1").arg(s.File));
    tmpPath = t.fileName();
  }
  struct TmpGuard {
    QString path;
    ~TmpGuard() { if (!path.isEmpty()) QFile::remove(path); }
  } guard{tmpPath};

  std::unique_ptr<xlsx::SheetWriter> w =
      s.Template.isEmpty() ? xlsx::CreateWorkbook(tmpPath, s.Sheet, !s.Across)
                           : xlsx::FillTemplate(s.Template, tmpPath, s.Sheet);
  const int r0 = s.Row0 - 1;
  const int c0 = s.Col0;
  std::vector<ExcelCellKind> kinds;
  for (int i = 0; i < fields.size(); ++i) {
    db::Field& f = q.field(fields[i].Field);
    kinds.push_back(excelKindOf(f.dataType()));
    const bool textCol = excelTextColumn(f.dataType());
    if (!s.Across) {
      const int width = std::clamp(std::max(f.charSize(), int(fields[i].Title.size())), 1, 255);
      w->SetColumnWidth(c0 + i, std::max(8, width + 1));
      if (textCol) w->SetColumnTextFormat(c0 + i);
      if (s.Titles) w->WriteText(r0, c0 + i, fields[i].Title);
    } else {
      if (textCol) w->SetRowTextFormat(r0 + i);
      if (s.Titles) w->WriteText(r0 + i, c0, fields[i].Title);
    }
  }
  if (s.Across) w->SetColumnWidth(c0, 20);
  const int first = s.Titles ? 1 : 0;
  // Text and numbers are read as the fetched row holds them (UTF-8) where
  // it can; RAW values are shown as hexadecimal and take the slow path.
  std::vector<char> plainText;
  for (int i = 0; i < fields.size(); ++i) {
    const FieldType t = q.field(fields[i].Field).dataType();
    plainText.push_back(t != FieldType::ftBytes && t != FieldType::ftVarBytes);
  }
  std::string utf8;
  const TOutputResult r = WalkResult(q, progress, 1024, [&](int n) {
    for (int i = 0; i < fields.size(); ++i) {
      db::Field& f = q.field(fields[i].Field);
      if (f.isNull() || kinds[size_t(i)] == ExcelCellKind::Skip) continue;
      const int row = s.Across ? r0 + i : r0 + first + n - 1;
      const int col = s.Across ? c0 + first + n - 1 : c0 + i;
      double v = 0;
      switch (kinds[size_t(i)]) {
        case ExcelCellKind::Number: {
          // an exact number's digits read where the row holds them; an
          // integer's made here
          QByteArrayView digits;
          if (!f.bytesView(digits)) {
            utf8.clear();
            if (f.appendUtf8(utf8)) digits = QByteArrayView(utf8.data(), qsizetype(utf8.size()));
          }
          const int exact = digits.isEmpty() ? -1 : excelExactNumberUtf8(digits, &v);
          if (exact == 1) w->WriteNumber(row, col, v);
          else if (exact == 0) w->WriteTextUtf8(row, col, digits.data(), digits.size());
          else if (excelExactNumber(f.asString(), &v)) w->WriteNumber(row, col, v);
          else w->WriteText(row, col, f.asString());
          break;
        }
        case ExcelCellKind::Date: {
          // in parts as the row holds them; anything else through QDateTime
          const db::DateParts d = f.asDateParts();
          if (d.isValid())
            w->WriteDateTimeParts(row, col, {d.year, d.month, d.day, d.hour, d.minute, d.second, d.msec});
          else
            w->WriteDateTime(row, col, f.asDateTime());
          break;
        }
        default:
          utf8.clear();
          if (plainText[size_t(i)] && f.appendUtf8(utf8)) w->WriteTextUtf8(row, col, utf8.data(), qsizetype(utf8.size()));
          else w->WriteText(row, col, ResultCellText(f));
          break;
      }
    }
  });
  w->Save();
  if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    throw xlsx::EXlsxError(QStringLiteral("ブックを保存できません: %1").arg(s.File));
  guard.path.clear();
  return r;
}

}  // namespace kx
