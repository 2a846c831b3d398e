#include "platform/db/oracle/ocivalue.h"
#include <QDate>
#include <string>

namespace kx::db::oci {

bool numberFromText(const QByteArray& textIn, QByteArray& out) {
  const QByteArray text = textIn.trimmed();
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  int point = -1;   // digits before the decimal point
  bool any = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') { digits += ch; any = true; }
    else if (ch == '.' && point < 0) point = int(digits.size());
    else break;
  }
  if (!any) return false;
  if (point < 0) point = int(digits.size());
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return false;
    bool ok = false;
    const int e = text.mid(i + 1).toInt(&ok);
    if (!ok) return false;
    point += e;
  }
  // drop leading zeros (moving the point) and trailing zeros
  size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  point -= int(lead);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  out.clear();
  if (digits.empty()) {
    out.append(char(0x80));
    return true;
  }
  // align on base-100 digits: the point must fall between pairs
  if (point % 2 != 0) { digits.insert(digits.begin(), '0'); ++point; }
  if (digits.size() % 2 != 0) digits += '0';
  std::string pairs;   // base-100 digits
  for (size_t k = 0; k < digits.size(); k += 2) pairs += char((digits[k] - '0') * 10 + (digits[k + 1] - '0'));
  int exp100 = point / 2 - 1;
  if (pairs.size() > 20) {
    // round to twenty base-100 digits
    const bool up = pairs[20] >= 50;
    pairs.resize(20);
    if (up) {
      int k = 19;
      while (k >= 0) {
        if (++pairs[size_t(k)] < 100) break;
        pairs[size_t(k)] = 0;
        --k;
      }
      if (k < 0) { pairs.insert(pairs.begin(), char(1)); pairs.resize(20); ++exp100; }
    }
    while (!pairs.empty() && pairs.back() == 0) pairs.pop_back();
  }
  if (exp100 > 62 || exp100 < -65) return false;
  if (!negative) {
    out.append(char(uint8_t(exp100 + 65 + 128)));
    for (char d : pairs) out.append(char(d + 1));
  } else {
    out.append(char(uint8_t(~uint8_t(exp100 + 65 + 128))));
    for (char d : pairs) out.append(char(101 - d));
    if (pairs.size() < 20) out.append(char(102));
  }
  return true;
}

QByteArray numberToText(const uint8_t* p, int len) {
  if (len <= 0) return QByteArray();
  if (len == 1 && p[0] == 0x80) return QByteArrayLiteral("0");
  const bool positive = (p[0] & 0x80) != 0;
  const int exp100 = positive ? int(p[0] & 0x7f) - 65 : int(uint8_t(~p[0]) & 0x7f) - 65;
  std::string pairs;
  for (int k = 1; k < len; ++k) {
    if (!positive && p[k] == 102) break;
    pairs += char(positive ? p[k] - 1 : 101 - p[k]);
  }
  // digits of the integer part and of the fraction
  std::string intPart, frac;
  auto two = [](int d) { return std::string{char('0' + d / 10), char('0' + d % 10)}; };
  for (int k = 0; k <= exp100; ++k) intPart += k < int(pairs.size()) ? two(pairs[size_t(k)]) : std::string("00");
  for (int k = exp100 + 1; k < int(pairs.size()); ++k) {
    if (k < 0) continue;
    frac += two(pairs[size_t(k)]);
  }
  if (exp100 < -1) frac.insert(0, size_t(2 * (-1 - exp100)), '0');
  size_t lead = 0;
  while (lead + 1 < intPart.size() && intPart[lead] == '0') ++lead;
  intPart.erase(0, lead);
  if (intPart.empty()) intPart.push_back('0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string s = positive ? std::string() : std::string("-");
  s += intPart;
  if (!frac.empty()) s += '.' + frac;
  return QByteArray(s.data(), int(s.size()));
}

bool numberToInt64(const uint8_t* p, int len, qint64& out) {
  if (len <= 0) return false;
  if (len == 1 && p[0] == 0x80) { out = 0; return true; }
  const bool positive = (p[0] & 0x80) != 0;
  const int exp100 = positive ? int(p[0] & 0x7f) - 65 : int(uint8_t(~p[0]) & 0x7f) - 65;
  int digits = len - 1;
  if (!positive && digits > 0 && p[len - 1] == 102) --digits;
  if (exp100 < 0 || exp100 > 8 || digits - 1 > exp100) return false;
  qint64 v = 0;
  for (int k = 0; k <= exp100; ++k) v = v * 100 + (k < digits ? (positive ? p[k + 1] - 1 : 101 - p[k + 1]) : 0);
  out = positive ? v : -v;
  return true;
}

void dateToBytes(qint64 ms, uint8_t out[7]) {
  constexpr qint64 kDay = 86400000;
  qint64 days = ms / kDay, rest = ms % kDay;
  if (rest < 0) { rest += kDay; --days; }
  const QDate d = QDate::fromJulianDay(days + 2440588);
  const int y = d.year();
  const int secs = int(rest / 1000);
  out[0] = uint8_t(y / 100 + 100);
  out[1] = uint8_t(y % 100 + 100);
  out[2] = uint8_t(d.month());
  out[3] = uint8_t(d.day());
  out[4] = uint8_t(secs / 3600 + 1);
  out[5] = uint8_t(secs / 60 % 60 + 1);
  out[6] = uint8_t(secs % 60 + 1);
}

qint64 dateFromBytes(const uint8_t in[7]) {
  const int y = (int(in[0]) - 100) * 100 + (int(in[1]) - 100);
  const qint64 days = QDate(y, in[2], in[3]).toJulianDay() - 2440588;
  return (days * 86400 + (in[4] - 1) * 3600 + (in[5] - 1) * 60 + (in[6] - 1)) * 1000;
}

}  // namespace kx::db::oci
