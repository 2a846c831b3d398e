// SQL text services: formatting a 10 MB script and parsing 100,000 statements.
#include <benchmark/benchmark.h>

#include "common/kxoption.h"
#include "sqltext/core/sqlcomments.h"
#include "sqltext/core/sqlformat.h"
#include "sqltext/core/sqlparser.h"

namespace {

const char* const kStatements[] = {
    "select e.empno, e.ename, d.dname, nvl(e.comm, 0) comm from emp e, dept d "
    "where e.deptno = d.deptno and e.sal between 1000 and 5000 order by e.ename, d.dname desc;\r\n",
    "update emp set sal = sal * 1.1, comm = null where deptno in (10, 20) and job <> 'PRESIDENT';\r\n",
    "insert into emp (empno, ename, job, sal, deptno) values (7369, 'SMITH', 'CLERK', 800, 20);\r\n",
    "delete from emp where hiredate < add_months(sysdate, -480) or ename like 'X%';\r\n",
    "select d.dname, count(*) cnt from emp e inner join dept d on e.deptno = d.deptno "
    "group by d.dname having count(*) > 1;\r\n",
    "-- a comment line\r\n/* a block\r\n   comment */\r\n",
    "begin\r\n  for r in (select empno from emp) loop\r\n    if r.empno > 0 then\r\n      null;\r\n"
    "    else\r\n      raise_sal(r.empno, 10);\r\n    end if;\r\n  end loop;\r\nexception\r\n"
    "  when others then\r\n    raise;\r\nend;\r\n/\r\n",
};

QString script(qsizetype bytes) {
  QString s;
  s.reserve(bytes + 1024);
  for (int i = 0; s.size() < bytes; ++i) s += QString::fromLatin1(kStatements[i % std::size(kStatements)]);
  return s;
}

void BM_FormatScript10MB(benchmark::State& state) {
  const QString text = script(10 * 1024 * 1024);
  const kx::TSQLFormatOption o;
  qsizetype outSize = 0;
  for (auto _ : state) {
    const QString out = kx::FormatSQL(text, o);
    outSize = out.size();
    benchmark::DoNotOptimize(out.constData());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
  state.counters["input_chars"] = double(text.size());
  state.counters["output_chars"] = double(outSize);
}
BENCHMARK(BM_FormatScript10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Parse100kStatements(benchmark::State& state) {
  QStringList statements;
  for (const char* s : kStatements)
    if (QByteArray(s).startsWith("select") || QByteArray(s).startsWith("update") ||
        QByteArray(s).startsWith("insert") || QByteArray(s).startsWith("delete"))
      statements << QString::fromLatin1(s).remove(QLatin1Char(';'));
  const int n = 100000;
  for (auto _ : state) {
    int tables = 0;
    for (int i = 0; i < n; ++i) {
      kx::TkxParseList items, tablesList, order;
      QStringList where, group, having;
      QString view;
      kx::ParseSQLStatement(statements.at(i % statements.size()), items, tablesList, order, where, group, having,
                            QStringLiteral("x"), view);
      tables += tablesList.Count();
    }
    benchmark::DoNotOptimize(tables);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Parse100kStatements)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RemoveComments10MB(benchmark::State& state) {
  const QStringList lines = script(10 * 1024 * 1024).split(QStringLiteral("\r\n"));
  for (auto _ : state) {
    QStringList l = lines;
    kx::RemoveSQLComments(l, false);
    benchmark::DoNotOptimize(l.size());
  }
  state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_RemoveComments10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
