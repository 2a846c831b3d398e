/*
 * Holds the widget-free rules of the scheduler object list: a fixed table of nine tabs, the
 * columns and row cells each kind shows for a given server version, the name filter, and which
 * request each list action sends. Columns and cells are built in matching order, so the two
 * switches must change together. JobListRequest is the single source for both the action's request
 * and whether it is enabled. JobListAddEntry and JobListBlock prepare what is sent for the
 * selected rows, and JobListWorkbookRows pads rows for workbook output.
 */
#include "scheduler/windows/joblistlogic.h"

#include "common/kxutils.h"

namespace kx::sched {

const QList<JobListTab>& JobListTabs() {
  // Built once on first call and kept for the program's lifetime, so the pointers JobListTabOf
  // hands out stay valid. Entry order is the tab order.
  static const QList<JobListTab> tabs = {
      {"tabJob", QStringLiteral("ジョブ"), jkJob, "lstJob", "txtJobFind", "btnJobFind", sqlSelListJob,
       QStringLiteral("JOB_LIST_")},
      {"tabJobClass", QStringLiteral("ジョブクラス"), jkJobClass, "lstJobClass", "txtJobClassFind", "btnJobClassFind",
       sqlSelListJobCls, QStringLiteral("JOB_CLASS")},
      {"tabProgram", QStringLiteral("プログラム"), jkProgram, "lstProgram", "txtProgramFind", "btnProgramFind",
       sqlSelListProgram, QStringLiteral("JOB_PROGRAM_")},
      {"tabSchedule", QStringLiteral("スケジュール"), jkSchedule, "lstSchedule", "txtScheduleFind", "btnScheduleFind",
       sqlSelListSchedule, QStringLiteral("JOB_SCHEDURE_")},
      {"tabCredentials", QStringLiteral("資格証明"), jkCredential, "lstCredentials", "txtCredentialsFind",
       "btnCredentialsFind", sqlSelListCredentials, QStringLiteral("JOB_CREDENTIAL_")},
      {"tabFileWatcher", QStringLiteral("ファイル・ウォッチャ"), jkFileWatcher, "lstFileWatcher", "txtFileWatcherFind",
       "btnFileWatcherFind", sqlSelListFileWatcher, QStringLiteral("JOB_FILEWACHTER_")},
      {"tabDBConnect", QStringLiteral("データベース接続先"), jkDBConnect, "lstDBConnect", "txtDBConnectFind",
       "btnDBConnectFind", sqlSelListDBConnect, QStringLiteral("JOB_DBCONNECT_")},
      {"tabGroup", QStringLiteral("グループ"), jkGroup, "lstGroup", "txtGroupFind", "btnGroupFind", sqlSelListGroup,
       QStringLiteral("JOB_GROUP_")},
      {"tabChain", QStringLiteral("チェーン"), jkChain, "lstChain", "txtChainFind", "btnChainFind", sqlSelListChain,
       QStringLiteral("JOB_CHAIN_")},
  };
  return tabs;
}

const JobListTab* JobListTabOf(int kind) {
  for (const JobListTab& t : JobListTabs())
    if (t.kind == kind) return &t;
  // An unknown kind gives nullptr, so callers must check before dereferencing.
  return nullptr;
}

QList<JobListColumn> JobListColumns(int kind, int dbVerEx) {
  auto c = [](const char* caption, int width) { return JobListColumn{QString::fromUtf8(caption), width}; };
  switch (kind) {
    case jkJob: {
      QList<JobListColumn> out = {c("名前", 100),       c("タイプ", 70),        c("アクション", 90),
                                  c("引数の数", 70),    c("プログラム名", 100), c("スケジュール名", 110),
                                  c("クラス名", 100),   c("開始日", 70),        c("繰り返し間隔", 100),
                                  c("期限日", 70)};
      // The optional column goes in the same position JobListCells inserts at(2). With dbVerEx
      // below 11020000 a job row has 14 columns, otherwise 15.
      if (dbVerEx >= 11020000) out << c("スタイル", 70);
      out << c("使用可能", 70) << c("自動削除", 70) << c("状態", 120) << c("コメント", 150);
      return out;
    }
    case jkJobClass:
      return {c("名前", 100), c("リソースコンシューマグループ", 210), c("データベースサービス", 160),
              c("ログ情報量", 90), c("ログ保持日数", 100), c("コメント", 150)};
    case jkProgram:
      return {c("名前", 100), c("タイプ", 70), c("アクション", 90), c("引数の数", 70), c("使用可能", 70),
              c("コメント", 150)};
    case jkSchedule:
      return {c("名前", 100), c("開始日", 70), c("繰り返し間隔", 100), c("停止日時", 70), c("コメント", 150)};
    case jkCredential: {
      QList<JobListColumn> out = {c("名前", 100), c("ユーザー名", 90), c("データベース・ロール", 160),
                                  c("Windowsドメイン", 120)};
      // Matches the optional at(5) in JobListCells under the same 12010002 threshold.
      if (dbVerEx >= 12010002) out << c("使用可能", 70);
      out << c("コメント", 150);
      return out;
    }
    case jkFileWatcher:
      return {c("名前", 100),          c("ディレクトリ・パス", 140), c("ファイル名", 90),
              c("資格証明", 70),       c("宛先", 70),                c("ファイル最小サイズ", 140),
              c("ファイル安定期間", 130), c("使用可能", 70),            c("コメント", 150)};
    case jkDBConnect:
      return {c("名前", 100), c("接続情報", 70), c("エージェント", 100), c("使用可能", 70), c("コメント", 150)};
    case jkGroup:
      return {c("名前", 100), c("タイプ", 70), c("メンバー", 100), c("使用可能", 70), c("コメント", 150)};
    case jkChain:
      return {c("名前", 100),          c("ルール数", 90),         c("ステップ数", 90),
              c("再評価間隔", 90),     c("ルール・セットの使用", 160), c("ルール・セット", 110),
              c("使用可能", 70),       c("コメント", 150)};
    default:
      // An unknown kind gets no columns, and JobListCells likewise returns no cells.
      return {};
  }
}

bool JobListTabVisible(int kind, int dbVerEx) {
  switch (kind) {
    case jkCredential:
    case jkFileWatcher:
    case jkDBConnect:
    case jkGroup:
      // The other five kinds, and any unknown kind, are always visible.
      return dbVerEx >= 11020000;
    default:
      return true;
  }
}

QString JobListQualified(const QString& owner, const QString& name) {
  // An empty name wins even if an owner is given. ("OWN", "J1") gives "OWN.J1" and ("", "J1")
  // gives "J1".
  if (name.isEmpty()) return QString();
  if (owner.isEmpty()) return name;
  return owner + QLatin1Char('.') + name;
}

QString JobListInteger(const QString& value) {
  bool ok = false;
  const double d = value.trimmed().toDouble(&ok);
  // Text that does not parse, including empty text, gives "0".
  if (!ok) return QStringLiteral("0");
  // A 32-bit reading; values beyond it are cut as the platform would.
  const qint64 v = qint64(d);
  // Fractions are truncated toward zero, then only the low 32 bits are kept as a signed value.
  // "12.7" gives "12", "-5" stays "-5", and "3000000000" wraps to "-1294967296".
  return QString::number(qint32(quint32(quint64(v))));
}

bool JobListFindMatch(const QString& name, const QString& find) {
  if (find.isEmpty()) return true;
  auto up = [](QString s) {
    for (QChar& ch : s)
      if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 32);
    return s;
  };
  return up(name).contains(up(find));
}

QStringList JobListCells(int kind, const QStringList& v, int dbVerEx) {
  // Short rows read missing positions as empty, so a row with too few values does not fail.
  // Position 0 of the query row is never shown.
  auto at = [&v](int i) { return i < v.size() ? v[i] : QString(); };
  switch (kind) {
    case jkJob: {
      QStringList out = {at(1), at(5), at(6), JobListInteger(at(7)), JobListQualified(at(3), at(4)),
                         JobListQualified(at(8), at(9)), at(13), at(10), at(11), at(12)};
      if (dbVerEx >= 11020000) out << at(2);
      out << at(14) << at(15) << at(16) << at(17);
      return out;
    }
    case jkJobClass:
      return {at(1), at(2), at(3), at(4), JobListInteger(at(5)), at(6)};
    case jkProgram:
      return {at(1), at(2), at(3), JobListInteger(at(4)), at(5), at(6)};
    case jkSchedule:
      return {at(1), at(3), at(4), at(5), at(6)};
    case jkCredential: {
      QStringList out = {at(1), at(2), at(3), at(4)};
      if (dbVerEx >= 12010002) out << at(5);
      out << at(6);
      return out;
    }
    case jkFileWatcher:
      return {at(1), at(2), at(3), JobListQualified(at(4), at(5)), JobListQualified(at(6), at(7)),
              JobListInteger(at(8)), at(9), at(10), at(11)};
    case jkDBConnect:
      return {at(1), at(2), at(3), at(4), at(5)};
    case jkGroup:
      return {at(1), at(2), at(3), at(4), at(5)};
    case jkChain:
      return {at(1), JobListInteger(at(2)), JobListInteger(at(3)), at(4), at(5), JobListQualified(at(6), at(7)),
              at(8), at(9)};
    default:
      return {};
  }
}

bool JobListActionEnabled(JobListAction action, int kind, int dbVerEx) {
  // An action is offered exactly when it has a request, so menu state and the request sent cannot
  // disagree.
  return JobListRequest(action, kind, dbVerEx) >= 0;
}

int JobListRequest(JobListAction action, int kind, int dbVerEx) {
  switch (action) {
    case JobListAction::Drop:
      switch (kind) {
        case jkJob: return sqlDropJob;
        case jkJobClass: return sqlDropJobCls;
        case jkProgram: return sqlDropProgram;
        case jkSchedule: return sqlDropSchedule;
        case jkCredential: return sqlDropCredentials;
        case jkFileWatcher: return sqlDropFileWatcher;
        case jkDBConnect: return sqlDropDBConnect;
        case jkGroup: return sqlDropGroup;
        case jkChain: return sqlDropChain;
        default: return -1;
      }
    case JobListAction::Run:
      // Only jobs and chains can be run.
      return kind == jkJob ? sqlRunJob : kind == jkChain ? sqlRunChain : -1;
    case JobListAction::Stop:
      // Only jobs can be stopped.
      return kind == jkJob ? sqlStopJob : -1;
    case JobListAction::Enable:
    case JobListAction::Disable: {
      const bool enable = action == JobListAction::Enable;
      switch (kind) {
        case jkJob:
        case jkProgram:
        case jkFileWatcher:
        case jkDBConnect:
        case jkGroup:
        case jkChain:
          return enable ? sqlEnable : sqlDisable;
        case jkCredential:
          // Credentials have their own requests and are only offered from 12010002. Job classes
          // and schedules have no enable or disable.
          if (dbVerEx < 12010002) return -1;
          return enable ? sqlEnableCredential : sqlDisableCredential;
        default:
          return -1;
      }
    }
  }
  // Reached only for an action value outside the enum, since every case above returns.
  return -1;
}

// Job classes are always listed and addressed under SYS, whatever the session user.
QString JobListOwner(int kind, const QString& user) { return kind == jkJobClass ? QStringLiteral("SYS") : user; }

void JobListAddEntry(TJobStructure& job, int kind, const QString& owner, const QString& name) {
  auto add = [&](auto& array) {
    // Each call appends one entry, so a repeated name gives a repeated entry. An unknown kind adds
    // nothing.
    array.emplace_back();
    array.back().sSchema = owner;
    array.back().sObject = name;
  };
  switch (kind) {
    case jkJob: add(job.JobInf); break;
    case jkJobClass: add(job.JobClassInf); break;
    case jkProgram: add(job.ProgramInf); break;
    case jkSchedule: add(job.ScheduleInf); break;
    case jkCredential: add(job.CredentialsInf); break;
    case jkFileWatcher: add(job.FileWatcherInf); break;
    case jkDBConnect: add(job.DBConnectInf); break;
    case jkGroup: add(job.GroupInf); break;
    case jkChain: add(job.ChainInf); break;
    default: break;
  }
}

QString JobListBlock(const QString& call) { return QStringLiteral("BEGIN ") + call + QStringLiteral(" END;"); }

QList<QStringList> JobListWorkbookRows(const QList<QStringList>& selected, int allRows, int columns) {
  QList<QStringList> out = selected;
  // Each padding row holds columns empty strings. With 2 selected, allRows 5 and columns 3, three
  // blank rows of three cells are added. If the selection already reaches allRows, it is returned
  // unchanged.
  while (out.size() < allRows) {
    QStringList empty;
    for (int c = 0; c < columns; ++c) empty << QString();
    out << empty;
  }
  return out;
}

}  // namespace kx::sched
