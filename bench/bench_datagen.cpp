// The test-data generator filling a table on the stand-in: 100,000 rows of
// four columns (a sequence key, random text, a random amount, a random
// date) committed every 1,000 rows (target < 30 s). Figures only.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QDialog>
#include <QTemporaryDir>
#include <memory>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "datamove/fdatagen.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace {

const QString kDb = QStringLiteral("BENCH_DATAGEN");

class GenResponder : public kx::ui::ModalResponder {
 public:
  int respond(kx::ui::ModalRequest& r) override {
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog && r.dialogName == QLatin1String("frmLogon") && r.dialog)
      return kx::bench::AnswerLogon(*r.dialog, QStringLiteral("SCOTT"), QStringLiteral("TIGER"), kDb);
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog) return QDialog::Rejected;
    // "データを生成します。よろしいですか？" and any other question: yes.
    return kx::ui::IDYES;
  }
};

void BM_GenerateHundredThousandRows(benchmark::State& state) {
  auto server = kx::db::sim::makeSampleServer();
  kx::db::sim::Server::registerDatabase(kDb, server);
  auto main = std::make_unique<kx::TfrmMain>();
  if (!kx::TfrmLogon::ShowWindow()) {
    state.SkipWithError("logon failed");
    return;
  }
  kx::TfrmObject* f = kx::TfrmLogon::LastCreated();
  f->ExecuteSQL(QStringLiteral("CREATE TABLE BENCH_GEN (ID NUMBER(9) NOT NULL, NAME VARCHAR2(20) NOT NULL, "
                               "AMOUNT NUMBER(9,2) NOT NULL, AT DATE NOT NULL, CONSTRAINT PK_BENCH_GEN PRIMARY KEY (ID))"));
  kx::kxOption.DataGenCommit = 1000;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f->ExecuteSQL(QStringLiteral("TRUNCATE TABLE BENCH_GEN"));
    auto w = std::make_unique<kx::datamove::TfrmDataGenerate>(f, QStringLiteral("SCOTT"), QStringLiteral("BENCH_GEN"));
    w->FirstShow();
    w->txtCount->setText(QStringLiteral("100000"));
    state.ResumeTiming();
    w->btnExecClick();
    state.PauseTiming();
    kx::db::Query& q = f->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM BENCH_GEN"));
    state.counters["rows"] = q.field(0).asInteger();
    q.close();
    ++round;
    state.ResumeTiming();
  }
  state.counters["target_s"] = 30;
  main.reset();
  kx::db::sim::Server::unregisterDatabase(kDb);
}
BENCHMARK(BM_GenerateHundredThousandRows)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kxbench-XXXXXX"));
  kx::bench::IsolateEnvironment(root);
  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  static GenResponder responder;
  kx::ui::setResponder(&responder);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kx::ui::setResponder(nullptr);
  kx::regstore::close();
  return 0;
}
