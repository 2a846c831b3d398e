/*
 * Widget-free helpers behind the chain window, its rule and step editors and the run dialog. The
 * step list's columns and the cells of each row grow with the server version number in the same
 * order, so ChainStepColumns and ChainStepCells must keep their branches matched. Step types
 * convert both ways between combo index and dictionary word through one switch. The run dialog's
 * grid goes through CheckChainRunRows before ChainMiddleSteps turns it into start states, and
 * ChainRunStatement wraps the generated run call in an anonymous block.
 */
#include "scheduler/windows/chainlogic.h"

#include <limits>

namespace kx::sched {
namespace {

// An empty name gives an empty cell even when the owner is set; an empty owner with a name gives
// ".NAME".
QString chainQualified(const QString& owner, const QString& name) {
  return name.isEmpty() ? QString() : owner + QLatin1Char('.') + name;
}

}  // namespace

QList<ChainColumn> ChainRuleColumns() {
  return {{QStringLiteral("名前"), 150},
          {QStringLiteral("条件"), 150},
          {QStringLiteral("アクション"), 150},
          {QStringLiteral("コメント"), 150}};
}

// Each version test appends columns at the same point where ChainStepCells appends its cells.
// Worked count: ver 11020001 passes only the first threshold, giving 3 + 2 + 2 + 1 + 1 = 9
// columns; ver 0 gives 6.
QList<ChainColumn> ChainStepColumns(int ver) {
  QList<ChainColumn> c{{QStringLiteral("名前"), 150},
                       {QStringLiteral("プログラム名"), 150},
                       {QStringLiteral("イベント・スケジュール名"), 200}};
  if (ver >= 11020000) c << ChainColumn{QStringLiteral("資格証明"), 100} << ChainColumn{QStringLiteral("宛先"), 100};
  c << ChainColumn{QStringLiteral("スキップ"), 100} << ChainColumn{QStringLiteral("一時停止"), 120};
  if (ver >= 11020002) c << ChainColumn{QStringLiteral("一時停止:開始前"), 120};
  c << ChainColumn{QStringLiteral("リカバリ時に再起動"), 150};
  if (ver >= 11020000) c << ChainColumn{QStringLiteral("失敗時に再起動"), 150};
  return c;
}

// Position 0 of the query row is not shown. QList::value gives an empty string for a missing
// position, so a short row yields blank cells instead of failing.
QStringList ChainRuleCells(const QStringList& v) { return {v.value(1), v.value(2), v.value(3), v.value(4)}; }

QStringList ChainStepCells(const QStringList& v, int ver) {
  // The program and the event schedule each take two positions (owner, name), folded into one
  // qualified cell.
  QStringList c{v.value(1), chainQualified(v.value(2), v.value(3)), chainQualified(v.value(4), v.value(5))};
  if (ver >= 11020000) c << chainQualified(v.value(6), v.value(7)) << v.value(8);
  c << v.value(9) << v.value(10);
  if (ver >= 11020002) c << v.value(11);
  c << v.value(12);
  if (ver >= 11020000) c << v.value(13);
  return c;
}

QStringList ChainStepTypeItems() {
  return {QStringLiteral("プログラム"), QStringLiteral("イベント・スケジュール"), QStringLiteral("チェーン")};
}

// Item indices follow the order of ChainStepTypeItems.
QString ChainStepTypeWord(int item) {
  switch (item) {
    case 0: return QStringLiteral("PROGRAM");
    case 1: return QStringLiteral("EVENT_SCHEDULE");
    case 2: return QStringLiteral("SUBCHAIN");
    default: return QString();
  }
}

// Tries every item through ChainStepTypeWord, so the two conversions stay in step. An empty word
// matches none, because no item maps to empty.
int ChainStepTypeItem(const QString& word) {
  for (int i = 0; i < 3; ++i)
    if (ChainStepTypeWord(i) == word) return i;
  return -1;
}

// Both outputs are cleared first, so every return leaves only what this text gave.
void SplitStepDestination(const QString& text, QString& owner, QString& name) {
  owner.clear();
  name.clear();
  const QChar q = QLatin1Char('"');
  if (!text.contains(q)) {
    // Without quotes the value is one name, dots and all.
    name = text.trimmed();
    return;
  }
  // A quoted name: parts separated by dots outside quotes, a doubled quote
  // standing for one, blanks outside quotes skipped.
  QStringList parts{QString()};
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Example: "A""B" yields the part A"B; the ++i consumes the second quote.
      if (c == q && i + 1 < text.size() && text[i + 1] == q) {
        parts.last() += q;
        ++i;
      } else if (c == q) {
        quoted = false;
      } else {
        parts.last() += c;
      }
    } else if (c == q) {
      quoted = true;
    } else if (c == QLatin1Char('.')) {
      parts << QString();
    } else if (c.unicode() > 32) {
      parts.last() += c;
    }
  }
  // One part is a quoted name with no owner; with more parts, the first two are owner and name.
  if (parts.size() == 1) {
    name = parts[0];
  } else {
    owner = parts[0];
    name = parts[1];
  }
}

// Example: "-1.5" and "1-" pass, "1..2" fails at the second dot, and "1e3" fails at the letter.
bool IsErrorNumber(const QString& text) {
  int dots = 0, minus = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('.')) {
      if (++dots > 1) return false;
    } else if (c == QLatin1Char('-')) {
      if (++minus > 1) return false;
    } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return false;
    }
  }
  return true;
}

bool ChainErrorNumber(const QString& text, int* value) {
  const QString t = text.trimmed();
  // A lone "-" or an empty text fails at the size test, before any digit is looked at.
  int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
  if (i >= t.size()) return false;
  for (int k = i; k < t.size(); ++k)
    if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) return false;
  bool ok = false;
  // Digits alone are not enough. toLongLong reports too many digits through ok, and the range test
  // then rejects 2147483648 while -2147483648 passes.
  const qlonglong v = t.toLongLong(&ok);
  if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  // value may be null when only the check is wanted.
  if (value) *value = int(v);
  return true;
}

ChainRunRefusal CheckChainRunRows(const QList<ChainRunRow>& rows) {
  const QString succeeded = QStringLiteral("SUCCEEDED"), failed = QStringLiteral("FAILED");
  // Returns the first refused cell, with the state checked before the error number within a row.
  for (int r = 0; r < rows.size(); ++r) {
    const ChainRunRow& row = rows[r];
    if (!row.state.isEmpty() && row.state != succeeded && row.state != failed)
      return {r, 1, QStringLiteral("異なる状態が指定されています。")};
    // A FAILED state is sent with its number, so that number must be an integer.
    const bool number = row.state == failed ? ChainErrorNumber(row.errNo) : IsErrorNumber(row.errNo);
    if (!number) return {r, 2, QStringLiteral("エラー番号が数値ではありません。")};
  }
  return {};
}

TStepsInf ChainMiddleSteps(const QList<ChainRunRow>& rows) {
  TStepsInf out;
  for (const ChainRunRow& row : rows) {
    // Rows with an empty state send nothing, and the grid's order is kept.
    if (row.state != QLatin1String("SUCCEEDED") && row.state != QLatin1String("FAILED")) continue;
    TStepInf s;
    s.sStepName = row.step;
    s.sState = row.state;
    // The return value is ignored because rows are expected to have passed CheckChainRunRows; on a
    // failed parse iErrNo keeps its default.
    if (row.state == QLatin1String("FAILED")) ChainErrorNumber(row.errNo, &s.iErrNo);
    out.push_back(s);
  }
  return out;
}

void ChainAttributeEntries(int item, const QString& value, const QString& owner, const QString& name,
                           TChainStepInf& n, TChainStepInf& o) {
  // Case and surrounding blanks are ignored; any text other than TRUE counts as false.
  const bool on = value.trimmed().toUpper() == QLatin1String("TRUE");
  // Member pointers in the order of items 0 to 4, so one index picks the same flag on both
  // entries.
  bool TChainStepInf::*flags[] = {&TChainStepInf::bSkip, &TChainStepInf::bPause, &TChainStepInf::bPauseBefore,
                                  &TChainStepInf::bRestartOnRecovery, &TChainStepInf::bRestartOnFailure};
  // Example: item 1 with " true " sets bPause on the new entry and clears it on the old one. Items
  // outside 0 to 6 leave both entries untouched.
  if (item >= 0 && item < 5) {
    n.*flags[item] = on;
    o.*flags[item] = !on;
  } else if (item == 5) {
    n.sCreSchema = owner;
    n.sCreObject = name;
    o.sCreSchema = o.sCreObject = QStringLiteral(" ");
  } else if (item == 6) {
    n.sDesSchema = owner;
    n.sDesObject = name;
    o.sDesSchema = o.sDesObject = QStringLiteral(" ");
  }
}

QString ChainRunStatement(const TRunChainOption& option, int dbVerEx) {
  TJobStructure job;
  job.RunChainOption = option;
  QString call;
  GetJobSQL(call, sqlRunChain, job, dbVerEx);
  QString sql = QStringLiteral("BEGIN ") + call + QStringLiteral(" END;");
  // The declaration goes in front of BEGIN, so a run from the middle reads DECLARE … BEGIN call
  // END;.
  if (option.bMiddle) sql = QStringLiteral("DECLARE wStepList sys.scheduler$_step_type_list; ") + sql;
  return sql;
}

}  // namespace kx::sched
