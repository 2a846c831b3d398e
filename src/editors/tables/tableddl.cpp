#include "editors/tables/tableddl.h"

#include "common/kxutils.h"
#include "editors/storage/storagehost.h"

namespace kx::tables {
namespace {

const QString tddlSlash = QStringLiteral("/");
const QString tddlTemp = QStringLiteral("一時表");
const QString tddlIot = QStringLiteral("索引構成表");

bool tddlIsVirtual(const TableModel& m, const QString& type) {
  return m.ctx.dbVer >= 110000 && type == QLatin1String("VIRTUAL");
}

// The name filled up to 31 display bytes and one blank when it does not end
// with one.
QString tddlPadded(const QString& quoted) {
  QString s = quoted;
  const int w = GetDBCSByteLength(s);
  if (w < 31) s += QString(31 - w, QLatin1Char(' '));
  if (!s.endsWith(QLatin1Char(' '))) s += QLatin1Char(' ');
  return s;
}

QString tddlDefaultPart(const TableModel& m, const QString& type, const QString& def) {
  if (m.ctx.dbVer >= 120000 && IsIdentityDefault(type, def)) return QStringLiteral(" ") + def;
  return QStringLiteral(" DEFAULT ") + def;
}

// The type, its size and its default as a column definition writes them.
QString tddlColumnDef(const TableModel& m, const TableColumns& c, int r) {
  const QString type = c.Cell(tgcType, r);
  if (tddlIsVirtual(m, type)) return QStringLiteral("AS (") + c.Cell(tgcDefault, r) + QStringLiteral(") VIRTUAL");
  QString s = type;
  if (!c.IsBlank(tgcSize, r)) s += QStringLiteral("(") + c.Cell(tgcSize, r) + QStringLiteral(")");
  if (!c.IsBlank(tgcDefault, r)) s += tddlDefaultPart(m, type, c.Cell(tgcDefault, r));
  return s;
}

bool tddlSystemSegment(const QString& name) {
  return name.startsWith(QLatin1String("SYS_LOB")) || name.startsWith(QLatin1String("SYS_IL"));
}

void tddlAppendToLast(QStringList& s, const QString& text) {
  if (s.isEmpty())
    s << text;
  else
    s.last() += text;
}

}  // namespace


bool IsIdentityDefault(const QString& dataType, const QString& defaultText) {
  if (dataType != QLatin1String("NUMBER") && dataType != QLatin1String("FLOAT")) return false;
  const QString u = defaultText.toUpper();
  return u.contains(QLatin1String("GENERATED")) && u.contains(QLatin1String("AS IDENTITY"));
}

bool HasOnNullWord(const QString& text, const QString& word) {
  const QString t = TrimWhite(text).toUpper();
  auto isBlank = [](QChar ch) { return ch == QLatin1Char(' ') || ch == QChar(0x3000) || ch == QLatin1Char('\t'); };
  if (word == QLatin1String("ON")) {
    for (int i = 0; i + 2 < t.size(); ++i)
      if (t.at(i) == QLatin1Char('O') && t.at(i + 1) == QLatin1Char('N') && isBlank(t.at(i + 2))) return true;
    return false;
  }
  if (word == QLatin1String("NULL")) {
    for (int i = 2; i + 4 < t.size(); ++i)
      if (isBlank(t.at(i)) && t.mid(i + 1, 4) == QLatin1String("NULL")) return true;
    return false;
  }
  return false;
}

bool IsOnNullDefault(const QString& text) {
  return HasOnNullWord(text, QStringLiteral("ON")) && HasOnNullWord(text, QStringLiteral("NULL"));
}

void GetSourceCreate(const TableModel& m, QStringList& source, QStringList* warnings) {
  const bool copy = m.IsCopy();
  const QString schema = copy ? m.copySchema : m.schema;
  const QString table = copy ? m.copyTable : m.name;
  const TableColumns& c = m.columns;
  const bool objectTable = !m.typeName.isEmpty();
  const QString tableText = m.ctx.Prefix(schema) + QuoteName(table);

  QString head;
  if (m.storage.storageType == tddlTemp)
    head = QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ");
  else if (m.storage.blockChain)
    head = QStringLiteral("CREATE BLOCKCHAIN TABLE ");
  else
    head = QStringLiteral("CREATE TABLE ");
  head += tableText;
  if (objectTable) head += QStringLiteral(" OF ") + m.ctx.Prefix(m.typeSchema, schema) + QuoteName(m.typeName);
  source << head;

  bool opened = false;
  bool props = false;
  auto openList = [&] {
    if (!opened) {
      source << QStringLiteral("(");
      opened = true;
    }
  };
  if (!objectTable) openList();

  // Columns.
  for (int r = 1; r < c.RowCount(); ++r) {
    if (c.IsBlank(tgcName, r)) continue;
    const bool notNull = c.Checked(tgcNotNull, r);
    const QString name = tddlPadded(QuoteName(c.Cell(tgcName, r)));
    if (!objectTable) {
      source << QStringLiteral("    ") + name + tddlColumnDef(m, c, r) + (notNull ? QStringLiteral(" NOT NULL") : QString()) +
                    QStringLiteral(",");
      props = true;
    } else if (notNull || !c.IsBlank(tgcDefault, r)) {
      openList();
      QString line = QStringLiteral("    ") + name;
      if (!c.IsBlank(tgcDefault, r)) line += tddlDefaultPart(m, c.Cell(tgcType, r), c.Cell(tgcDefault, r));
      if (notNull) line += QStringLiteral(" NOT NULL");
      source << line + QStringLiteral(",");
      props = true;
    }
  }

  // Primary key.
  const TableTreeEntry* pk = m.tree.PrimaryKey();
  if (!copy || m.copyIndex) {
    QStringList keys;
    for (int r = 1; r < c.RowCount() - 1; ++r)
      if (!c.IsBlank(tgcName, r) && c.Checked(tgcKey, r)) keys << QuoteName(c.Cell(tgcName, r));
    if (!keys.isEmpty()) {
      openList();
      // A copy gets a key name of its own: constraint names are unique in a schema.
      const QString keyName = (pk && !copy) ? QuoteName(pk->name) : QuoteName(QStringLiteral("PK_") + table);
      source << QStringLiteral("    CONSTRAINT ") + keyName + QStringLiteral(" PRIMARY KEY (") + keys.join(QStringLiteral(", ")) +
                    QStringLiteral(")");
      if (m.storage.storageType != tddlIot || m.storage.tbsNull) {
        source.last() += QStringLiteral(" USING INDEX");
        if (!m.isNew && pk && !copy && m.indexStorage) m.indexStorage(schema, pk->name, source);
      }
      tddlAppendToLast(source, QStringLiteral(","));
      props = true;
    }
  }

  // Other constraints; a copy takes none.
  if (!copy) {
    for (const TableTreeEntry* e : m.tree.Of(ttConstraint)) {
      const QString kind = e->Kind();
      if (kind == QLatin1String("PRIMARY KEY")) continue;
      if (e->unresolved) {
        if (warnings)
          warnings->append(QStringLiteral("制約 ") + e->name +
                           QStringLiteral(" は参照先のキーが読み込めないため、スクリプトに含めていません。"));
        continue;
      }
      openList();
      const QString disable = e->Status() == QLatin1String("DISABLED") ? QStringLiteral(" DISABLE") : QString();
      if (kind == QLatin1String("UNIQUE") && (m.ctx.showStorageSource || m.ctx.textMode)) {
        source << QStringLiteral("    CONSTRAINT ") + QuoteName(e->name) + QStringLiteral(" UNIQUE ") + e->Param() +
                      QStringLiteral(" USING INDEX");
        if (m.indexStorage) m.indexStorage(schema, e->name, source);
        tddlAppendToLast(source, QStringLiteral(","));
      } else if (kind == QLatin1String("UNIQUE")) {
        source << QStringLiteral("    CONSTRAINT ") + QuoteName(e->name) + QStringLiteral(" UNIQUE ") + e->Param() + disable +
                      QStringLiteral(",");
      } else {
        source << QStringLiteral("    CONSTRAINT ") + QuoteName(e->name) + QStringLiteral(" ") + kind + QStringLiteral(" ") +
                      e->Param() + disable + QStringLiteral(",");
      }
      props = true;
    }
  }

  if (props) source.last().chop(1);
  if (opened) source << QStringLiteral(")");

  const bool storageText = m.ctx.textMode || m.ctx.sourcePageShown;
  // LOB storage.
  if (m.ctx.dbVer >= 80000 && storageText) {
    for (const TableLob& l : m.lobs) {
      if (m.ctx.dbVer >= 210000 && l.jsonType == QLatin1String("JSON")) continue;
      QString head2 = QStringLiteral("LOB (") + QuoteName(l.column) + QStringLiteral(") STORE AS");
      if (!(copy && tddlSystemSegment(l.segment))) head2 += QStringLiteral(" ") + QuoteName(l.segment);
      source << head2 << QStringLiteral("(");
      source << QStringLiteral("    TABLESPACE ") + QuoteName(l.tablespace);
      source << (l.inRow == QLatin1String("YES") ? QStringLiteral("    ENABLE STORAGE IN ROW")
                                                 : QStringLiteral("    DISABLE STORAGE IN ROW"));
      if (!l.chunk.isEmpty()) source << QStringLiteral("    CHUNK ") + l.chunk;
      if (!l.pctVersion.isEmpty()) source << QStringLiteral("    PCTVERSION ") + l.pctVersion;
      if (l.cache == QLatin1String("YES"))
        source << QStringLiteral("    CACHE");
      else if (l.cache == QLatin1String("CACHEREADS"))
        source << QStringLiteral("    CACHE READS");
      else
        source << QStringLiteral("    NOCACHE");
      source << (l.logging == QLatin1String("YES") ? QStringLiteral("    LOGGING") : QStringLiteral("    NOLOGGING"));
      QString st;
      if (!l.initialKB.isEmpty()) st += QStringLiteral("INITIAL ") + l.initialKB + QStringLiteral("K ");
      if (!l.nextKB.isEmpty()) st += QStringLiteral("NEXT ") + l.nextKB + QStringLiteral("K ");
      if (!l.minExtents.isEmpty()) st += QStringLiteral("MINEXTENTS ") + l.minExtents + QStringLiteral(" ");
      if (!l.maxExtents.isEmpty()) st += QStringLiteral("MAXEXTENTS ") + l.maxExtents + QStringLiteral(" ");
      if (!l.pctIncrease.isEmpty()) st += QStringLiteral("PCTINCREASE ") + l.pctIncrease + QStringLiteral(" ");
      if (!l.freeLists.isEmpty()) st += QStringLiteral("FREELISTS ") + l.freeLists + QStringLiteral(" ");
      if (!l.freeListGroups.isEmpty()) st += QStringLiteral("FREELIST GROUPS ") + l.freeListGroups + QStringLiteral(" ");
      if (!l.bufferPool.isEmpty()) st += QStringLiteral("BUFFER_POOL ") + l.bufferPool + QStringLiteral(" ");
      if (!st.isEmpty()) source << QStringLiteral("    STORAGE( ") + st + QStringLiteral(")");
      if (!l.indexName.isEmpty() && !(copy && tddlSystemSegment(l.indexName)))
        source << QStringLiteral("    INDEX ") + QuoteName(l.indexName);
      source << QStringLiteral(")");
    }
  }
  // Nested tables.
  if (m.ctx.dbVer >= 80000 && m.nestedFlag && storageText)
    for (const TableNested& n : m.nested)
      source << QStringLiteral("NESTED TABLE ") + QuoteName(n.parentColumn) + QStringLiteral(" STORE AS ") +
                    QuoteName(n.tableName);
  if (m.inMemory) m.inMemory(source, true);
  if (m.frame) m.frame->GetSourceCreate(source);
  source << tddlSlash;

  if (!m.comment.trimmed().isEmpty())
    source << QStringLiteral("COMMENT ON TABLE ") + tableText + QStringLiteral(" IS ") + QuoteLiteral(m.comment) << tddlSlash;
  for (int r = 1; r < c.RowCount(); ++r) {
    if (c.IsBlank(tgcName, r) || c.IsBlank(tgcComment, r)) continue;
    source << QStringLiteral("COMMENT ON COLUMN ") + tableText + QStringLiteral(".") + QuoteName(c.Cell(tgcName, r)) +
                  QStringLiteral(" IS ") + QuoteLiteral(c.Cell(tgcComment, r))
           << tddlSlash;
  }
}

void GetSourceAlter(const TableModel& m, QStringList& source) {
  const TableColumns& c = m.columns;
  const QString qualified = QuoteName(m.schema) + QStringLiteral(".") + QuoteName(m.name);
  const QString prefixed = m.ctx.Prefix(m.schema) + QuoteName(m.name);
  const int ver = m.ctx.dbVer;

  bool keyChanged = false;
  for (int r = 1; r < c.RowCount(); ++r) {
    if (c.IsBlank(tgcName, r)) continue;
    if (c.LoadPos(r) ? c.ChangedCell(tgcKey, r) : c.Checked(tgcKey, r)) keyChanged = true;
  }
  if (keyChanged)
    for (const TableTreeEntry* e : m.tree.Of(ttConstraint))
      if (e->Kind() == QLatin1String("PRIMARY KEY"))
        source << QStringLiteral("ALTER TABLE ") + prefixed + QStringLiteral(" DROP CONSTRAINT ") + QuoteName(e->name) << tddlSlash;

  QStringList clauses;
  for (int r = 1; r < c.RowCount(); ++r) {
    if (c.IsBlank(tgcName, r)) continue;
    const QString type = c.Cell(tgcType, r);
    if (!c.LoadPos(r)) {
      clauses << QStringLiteral("ADD(") + tddlPadded(QuoteName(c.Cell(tgcName, r))) + tddlColumnDef(m, c, r) +
                     (c.Checked(tgcNotNull, r) ? QStringLiteral(" NOT NULL") : QString()) + QStringLiteral(")");
      continue;
    }
    const bool typeCh = c.ChangedCell(tgcType, r), sizeCh = c.ChangedCell(tgcSize, r);
    const bool nnCh = c.ChangedCell(tgcNotNull, r), defCh = c.ChangedCell(tgcDefault, r);
    if (!typeCh && !sizeCh && !nnCh && !defCh) continue;
    QString s = QStringLiteral("MODIFY(") + tddlPadded(QuoteName(c.SavedCell(tgcName, r)));
    if (tddlIsVirtual(m, type)) {
      s += QStringLiteral("AS (") + c.Cell(tgcDefault, r) + QStringLiteral(")");
    } else {
      const QString ut = type.toUpper();
      const bool lob = ut == QLatin1String("NCLOB") || ut == QLatin1String("CLOB") || ut == QLatin1String("BLOB") ||
                       ut == QLatin1String("BFILE");
      if (!((nnCh || defCh) && lob)) s += type;
      if (!c.IsBlank(tgcSize, r)) s += QStringLiteral("(") + c.Cell(tgcSize, r) + QStringLiteral(")");
      const QString def = c.Cell(tgcDefault, r);
      if (defCh || (ver >= 120000 && sizeCh && IsOnNullDefault(def))) {
        if (def.trimmed().isEmpty())
          s += QStringLiteral(" DEFAULT NULL");
        else
          s += tddlDefaultPart(m, type, def);
      }
    }
    if (nnCh) s += c.Checked(tgcNotNull, r) ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
    clauses << s + QStringLiteral(")");
  }
  if (m.frame) m.frame->GetSourceAlterN(clauses);
  if (!clauses.isEmpty()) {
    const bool moves = m.ctx.dbVerEx >= 9020003 && m.storage.compressChanged;
    if (moves && !m.storage.compressChecked)
      source << QStringLiteral("ALTER TABLE ") + qualified << QStringLiteral("MOVE NOCOMPRESS") << tddlSlash;
    source << QStringLiteral("ALTER TABLE ") + qualified;
    source << clauses;
    source << tddlSlash;
    if (moves && m.storage.compressChecked)
      source << QStringLiteral("ALTER TABLE ") + qualified << QStringLiteral("MOVE COMPRESS") << tddlSlash;
  }

  if (ver >= 90002) {
    for (int r = 1; r < c.RowCount(); ++r)
      if (!c.IsBlank(tgcName, r) && c.LoadPos(r) && c.ChangedCell(tgcName, r))
        source << QStringLiteral("ALTER TABLE ") + qualified + QStringLiteral(" RENAME COLUMN ") +
                      QuoteName(c.SavedCell(tgcName, r)) + QStringLiteral(" TO ") + QuoteName(c.Cell(tgcName, r))
               << tddlSlash;
    for (int r = 1; r < c.SaveRowCount(); ++r) {
      const QString savedName = c.SavedCell(tgcName, r);
      if (savedName.isEmpty()) continue;
      bool dropped;
      if (r < c.RowCount())
        dropped = (c.Cell(tgcName, r).isEmpty() || !c.LoadPos(r)) && savedName != c.Cell(tgcName, r);
      else
        dropped = true;
      if (dropped)
        source << QStringLiteral("ALTER TABLE ") + qualified + QStringLiteral(" DROP COLUMN ") + QuoteName(savedName)
               << tddlSlash;
    }
  }

  if (m.frame) {
    m.frame->GetSourceAlterP(source);
    m.frame->GetSourceAlterE(source);
    const int before = int(source.size());
    m.frame->GetSourceAlterEPJCol(source);
    if (source.size() > before) source << tddlSlash;
  }

  if (keyChanged) {
    QStringList keys;
    for (int r = 1; r < c.RowCount(); ++r)
      if (!c.IsBlank(tgcName, r) && c.Checked(tgcKey, r)) keys << QuoteName(c.Cell(tgcName, r));
    if (!keys.isEmpty()) {
      const TableTreeEntry* pk = m.tree.PrimaryKey();
      const QString keyName = pk ? pk->name : QStringLiteral("PK_") + m.name;
      source << QStringLiteral("ALTER TABLE ") + prefixed + QStringLiteral(" ADD CONSTRAINT ") + QuoteName(keyName)
             << QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QStringLiteral(") ") << tddlSlash;
    }
  }

  if (m.CommentChanged())
    source << QStringLiteral("COMMENT ON TABLE ") + prefixed + QStringLiteral(" IS ") + QuoteLiteral(m.comment) << tddlSlash;
  for (int r = 1; r < c.RowCount(); ++r)
    if (!c.IsBlank(tgcName, r) && c.ChangedCell(tgcComment, r))
      source << QStringLiteral("COMMENT ON COLUMN ") + prefixed + QStringLiteral(".") + QuoteName(c.Cell(tgcName, r)) +
                    QStringLiteral(" IS ") + QuoteLiteral(c.Cell(tgcComment, r))
             << tddlSlash;
  if (m.inMemory) m.inMemory(source, false);
}

void GetSourceDrop(const TableModel& m, QStringList& source, bool cascadeConstraints) {
  QString s = QStringLiteral("DROP TABLE ") + QuoteName(m.schema) + QStringLiteral(".") + QuoteName(m.name);
  if (cascadeConstraints) s += QStringLiteral(" CASCADE CONSTRAINTS");
  if (m.ctx.purgeTable && m.ctx.dbVer >= 100000) s += QStringLiteral(" PURGE");
  source << s << tddlSlash;
}

bool IsCreate(const TableModel& m, bool storageIsCreate) {
  if (m.isNew || m.ctx.textMode || m.ctx.sourcePageShown || storageIsCreate) return true;
  const TableColumns& c = m.columns;
  if (!c.IsChanged()) return false;
  const int last = c.RowCount() - 2;
  int counter = 0;
  bool newSeen = false;
  for (int r = 1; r <= last; ++r) {
    if (c.LoadPos(r)) {
      ++counter;
      // An existing column after a new one: the new one was inserted, not appended.
      if (newSeen) return true;
      if (c.LoadPos(r) != counter) return true;
      if (c.ChangedCell(tgcName, r) && m.ctx.dbVer < 90002) return true;
      if (m.ctx.dbVer >= 120000 && IsIdentityDefault(c.Cell(tgcType, r), c.Cell(tgcDefault, r)) != c.Identity(r))
        return true;
      if (c.Cell(tgcType, r) == QLatin1String("JSON") && (c.ChangedCell(tgcNotNull, r) || c.ChangedCell(tgcDefault, r)))
        return true;
    } else if (!c.IsBlank(tgcName, r)) {
      newSeen = true;
    }
  }
  return false;
}

TableCheck CheckColumns(const TableColumns& c) {
  bool any = false;
  for (int r = 1; r < c.RowCount(); ++r) {
    if (c.Cell(tgcName, r).isEmpty()) {
      if (!c.Cell(tgcType, r).isEmpty() || !c.Cell(tgcSize, r).isEmpty() || !c.Cell(tgcNotNull, r).isEmpty() ||
          !c.Cell(tgcDefault, r).isEmpty())
        return {false, QStringLiteral("列の名前を指定して下さい。"), tgcName, r};
      continue;
    }
    any = true;
    const QString type = c.Cell(tgcType, r);
    if (type.isEmpty()) return {false, QStringLiteral("列の型を指定して下さい。"), tgcType, r};
    if (c.Cell(tgcSize, r).isEmpty() &&
        (type == QLatin1String("VARCHAR2") || type == QLatin1String("NVARCHAR2") || type == QLatin1String("RAW")))
      return {false, QStringLiteral("列の長さを指定して下さい。"), tgcSize, r};
  }
  if (!any) return {false, QStringLiteral("項目列を１つ以上指定して下さい。"), -1, -1};
  return {};
}

void QuoteDefaults(TableColumns& c, int dbVer) {
  for (int r = 1; r < c.RowCount(); ++r) {
    const QString d = c.Cell(tgcDefault, r);
    if (d.isEmpty() || d.startsWith(QLatin1Char('\''))) continue;
    bool isNumber = false;
    d.trimmed().toDouble(&isNumber);
    if (isNumber) continue;
    if (IsIdentityDefault(c.Cell(tgcType, r), d)) continue;
    if (dbVer >= 120000 && IsOnNullDefault(d)) continue;
    c.SetCell(tgcDefault, r, QuoteLiteral(d));
  }
}

QString BackupTableName(const QString& cutName, const QDateTime& when) {
  return cutName + QStringLiteral("_") + when.toString(QStringLiteral("MMddHHmmss"));
}

QStringList TableGrantScript(const QList<TableGrant>& grants, const QString& schema, const QString& name,
                             const QList<QPair<QString, QString>>& columnMap) {
  QStringList s;
  const QString target = QuoteName(schema) + QStringLiteral(".") + QuoteName(name);
  for (const TableGrant& g : grants) {
    QString priv = g.privilege.trimmed();
    if (!g.column.isEmpty()) {
      QString newName;
      for (const auto& p : columnMap)
        if (p.first == g.column) newName = p.second;
      if (newName.isEmpty()) continue;  // the column is gone
      priv += QStringLiteral(" (") + QuoteName(newName) + QStringLiteral(")");
    }
    s << QStringLiteral("GRANT ") + priv + QStringLiteral(" ON ") + target + QStringLiteral(" TO ") +
             // PUBLIC is the keyword, not a user name.
             (g.grantee == QLatin1String("PUBLIC") ? g.grantee : QuoteName(g.grantee)) +
             (g.grantable ? QStringLiteral(" WITH GRANT OPTION") : QString())
      << tddlSlash;
  }
  return s;
}

QList<QPair<QString, QString>> TableColumnMap(const TableColumns& c, const QList<QPair<QString, int>>& oldColumns) {
  QList<QPair<QString, QString>> out;
  for (const auto& old : oldColumns) {
    for (int r = 1; r < c.RowCount(); ++r) {
      if (c.LoadPos(r) == old.second && !c.Cell(tgcName, r).trimmed().isEmpty()) {
        out.append({old.first, c.Cell(tgcName, r).trimmed()});
        break;
      }
    }
  }
  return out;
}

TableRecreatePlan PlanRecreate(const TableModel& m, const TableRecreateInput& in) {
  TableRecreatePlan p;
  const QString table = QuoteName(m.schema) + QStringLiteral(".") + QuoteName(m.name);
  const QString backup = QuoteName(m.schema) + QStringLiteral(".") + QuoteName(in.backupName);
  if (in.backup) {
    p.script << QStringLiteral("CREATE TABLE ") + backup << QStringLiteral("  AS SELECT * FROM ") + table << tddlSlash;
    p.backupBlock = p.script.mid(0, 2).join(QLatin1Char('\n'));
  }
  GetSourceDrop(m, p.script, in.cascade);
  p.script << in.createScript;
  if (!p.script.isEmpty() && p.script.last() != tddlSlash) p.script << tddlSlash;
  if (in.backup && !in.columnMap.isEmpty()) {
    QStringList ins, sel;
    for (const auto& pr : in.columnMap) {
      sel << QuoteName(pr.first);
      ins << QuoteName(pr.second);
    }
    const QStringList insert{QStringLiteral("INSERT INTO ") + table, QStringLiteral("  (") + ins.join(QStringLiteral(", ")) + QStringLiteral(")"),
                             QStringLiteral("  SELECT ") + sel.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + backup};
    p.script << insert << tddlSlash << QStringLiteral("COMMIT") << tddlSlash;
    p.insertBlock = insert.join(QLatin1Char('\n'));
    p.commitBlock = QStringLiteral("COMMIT");
  }
  p.script << in.restoreScript;
  return p;
}

QStringList TableScriptBlocks(const QStringList& script) {
  QStringList out, block;
  auto flush = [&] {
    if (!block.isEmpty()) out << block.join(QLatin1Char('\n'));
    block.clear();
  };
  for (const QString& l : script) {
    if (l == tddlSlash)
      flush();
    else
      block << l;
  }
  flush();
  return out;
}

}  // namespace kx::tables
