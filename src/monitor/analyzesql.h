#pragma once
// The statements of the statistics dialog: DBMS_STATS calls for tables and
// indexes, ANALYZE for clusters and for the structure and chained-row checks.
// Widget-free.
#include <QString>

namespace kx::monitor {

enum class TAnalyzeOption { Compute, Estimate, Delete, Check, Chain };

// Object type codes of the object list.
inline constexpr int kAnalyzeTable = 45;
inline constexpr int kAnalyzeIndex = 46;
inline constexpr int kAnalyzeCluster = 59;

// The statement for one object; empty when the type has none for the option.
// `sample` is the checked percentage (see IsSamplePercent).
QString AnalyzeStatement(int objectType, TAnalyzeOption option, const QString& owner, const QString& name,
                         const QString& sample, bool cascade);

// A percentage the server takes: a number above 0 and at most 100.
bool IsSamplePercent(const QString& text);

}  // namespace kx::monitor
