/*
 * Builds message boxes, input queries and combo queries as ui::ModalRequest values and runs them
 * through ui::show. Message boxes take the application title as caption. Check boxes travel as
 * TCheckList items whose value pointers seed the request and receive the ticked states afterwards.
 * FormatMessage expands printf-like %-placeholders with argument indexes, widths and precisions
 * before AppMessageBoxFmt shows the text.
 */
#include "common/kxdialogs.h"

#include <QLocale>
#include <QVariant>

#include "platform/ui/modal.h"

namespace kx {
namespace {

void fillChecks(ui::ModalRequest& r, const TCheckList& checks) {
  for (const TCheckItem& c : checks) {
    r.checkCaptions << c.caption;
    // A check without a value pointer starts unticked, and writeBack drops its result.
    r.checks << (c.value && *c.value);
  }
}

void writeBack(const ui::ModalRequest& r, const TCheckList& checks) {
  for (int i = 0; i < checks.size() && i < r.checks.size(); ++i)
    if (checks[i].value) *checks[i].value = r.checks[i];
}

QString pad(const QString& s, int width, bool left) {
  if (width <= s.size()) return s;
  const QString fill(width - s.size(), QLatin1Char(' '));
  return left ? s + fill : fill + s;
}

// Thousands separators for %n and %m.
QString grouped(const QString& digits) {
  QString intPart = digits, rest;
  const int dot = digits.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    intPart = digits.left(dot);
    rest = digits.mid(dot);
  }
  QString sign;
  if (intPart.startsWith(QLatin1Char('-'))) {
    sign = QStringLiteral("-");
    intPart.remove(0, 1);
  }
  // Commas go in from the right every three digits: "-1234567.50" becomes "-1,234,567.50". The
  // sign is removed first so it never counts as a digit.
  for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
  return sign + intPart + rest;
}

}  // namespace

QString FormatMessage(const QString& format, const QVariantList& args) {
  QString out;
  int next = 0;
  const int n = format.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    const int start = i;
    if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    ++i;
    // [index ":"] ["-"] [width] ["." prec] type
    auto readNum = [&](int* v) {
      bool any = false;
      int x = 0;
      // '*' takes the number from the next argument, so "%*d" with (5, 42) pads 42 to width 5.
      if (i < n && format[i] == QLatin1Char('*')) {
        x = next < args.size() ? args[next++].toInt() : 0;
        ++i;
        *v = x;
        return true;
      }
      while (i < n && format[i].isDigit()) {
        x = x * 10 + format[i].digitValue();
        ++i;
        any = true;
      }
      if (any) *v = x;
      return any;
    };
    int num = -1;
    const int save = i;
    // Digits followed by ':' set the argument index for this and the following placeholders: in
    // "%1:s %s" the first takes args[1] and the second args[2]. Without ':' the scan restarts at
    // the saved position.
    if (readNum(&num) && i < n && format[i] == QLatin1Char(':')) {
      next = num;
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < n && format[i] == QLatin1Char('-')) {
      left = true;
      ++i;
    }
    int width = -1, prec = -1;
    readNum(&width);
    if (i < n && format[i] == QLatin1Char('.')) {
      ++i;
      prec = 0;
      readNum(&prec);
    }
    // A placeholder cut off by the end of the format is copied as it stands.
    if (i >= n) {
      out += format.mid(start);
      break;
    }
    const QChar type = format[i].toLower();
    if (next >= args.size()) {
      // A missing argument keeps the placeholder: the message is never lost.
      out += format.mid(start, i - start + 1);
      continue;
    }
    const QVariant v = args[next++];
    QString s;
    switch (type.unicode()) {
      case 's': s = v.toString(); if (prec >= 0) s = s.left(prec); break;
      case 'd': {
        s = QString::number(v.toLongLong());
        if (prec > 0) {
          const bool neg = s.startsWith(QLatin1Char('-'));
          QString digits = neg ? s.mid(1) : s;
          // Precision on d and x is a minimum digit count filled with zeros: "%.3d" of -7 gives
          // "-007".
          digits = pad(digits, prec, false).replace(QLatin1Char(' '), QLatin1Char('0'));
          s = (neg ? QStringLiteral("-") : QString()) + digits;
        }
        break;
      }
      case 'u': s = QString::number(v.toULongLong()); break;
      case 'x': s = QString::number(v.toLongLong(), 16).toUpper(); if (prec > 0) s = pad(s, prec, false).replace(QLatin1Char(' '), QLatin1Char('0')); break;
      case 'f': s = QString::number(v.toDouble(), 'f', prec >= 0 ? prec : 2); break;
      // Precision here counts significant digits, hence prec - 1 after the point: "%.3e" of 1234
      // gives "1.23E+03".
      case 'e': s = QString::number(v.toDouble(), 'E', prec >= 0 ? std::max(prec - 1, 0) : 14); break;
      case 'g': s = QString::number(v.toDouble(), 'g', prec >= 0 ? prec : 15); break;
      case 'n': s = grouped(QString::number(v.toDouble(), 'f', prec >= 0 ? prec : 2)); break;
      // %m prefixes ¥ and defaults to no decimals: 1234567 gives "¥1,234,567".
      case 'm': s = QStringLiteral("¥") + grouped(QString::number(v.toDouble(), 'f', prec >= 0 ? prec : 0)); break;
      case 'p': s = QString::number(v.toULongLong(), 16).toUpper().rightJustified(16, QLatin1Char('0')); break;
      // An unknown type letter still uses up its argument but prints the placeholder text.
      default: s = format.mid(start, i - start + 1); break;
    }
    // Width pads with spaces, on the right when '-' was given: "%-5s" of "ab" gives "ab   ".
    // Longer text is kept whole.
    out += width >= 0 ? pad(s, width, left) : s;
  }
  return out;
}

int AppMessageBox(const QString& text, unsigned flags) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::MessageBox;
  r.caption = ui::applicationTitle();
  r.text = text;
  // Only the low 16 bits of flags reach the request.
  r.flags = flags & 0xFFFF;
  return ui::show(r);
}

int AppMessageBoxFmt(const QString& format, const QVariantList& args, unsigned flags) {
  return AppMessageBox(FormatMessage(format, args), flags);
}

int MessageBoxWithChecks(const QString& text, unsigned flags, const TCheckList& checks) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::MessageWithChecks;
  r.caption = ui::applicationTitle();
  r.text = text;
  r.flags = flags & (0x7 | 0x10 | 0x20 | 0x100 | 0x200);
  fillChecks(r, checks);
  const int rc = ui::show(r);
  // Ticked states are copied back whatever button closed the box; any result outside 1 to 7 is
  // reported as 8.
  writeBack(r, checks);
  return (rc >= 1 && rc <= 7) ? rc : 8;
}

bool InputQueryWithChecks(const QString& caption, const QString& prompt, QString& value,
                          const TCheckList& checks, TInputEditKind kind) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::InputQuery;
  r.caption = caption;
  r.text = prompt;
  r.value = value;
  r.isNumber = kind.IsNumber;
  r.allowMinus = kind.AllowMinus;
  fillChecks(r, checks);
  if (ui::show(r) != ui::IDOK) return false;
  // value and the checks change only when the query ends with IDOK.
  value = r.value;
  writeBack(r, checks);
  return true;
}

int InputComboQuery(const QString& caption, const QString& prompt, int itemIndex, const QStringList& items) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::ComboQuery;
  r.caption = caption;
  r.text = prompt;
  r.items = items;
  r.itemIndex = itemIndex;
  if (ui::show(r) != ui::IDOK) return -1;
  // Cancel, or an index left outside the list, gives -1.
  return (r.itemIndex >= 0 && r.itemIndex < items.size()) ? r.itemIndex : -1;
}

}  // namespace kx
