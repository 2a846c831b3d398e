#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFile>
#include <QDir>
#include <QAbstractItemView>
#include <QLocale>
#include <QTest>
#include <QTemporaryDir>
#include <QDateTime>
#include <QFileInfo>
#include <memory>
#include <QTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWindow>

#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "support/responder.h"

using namespace kx;
using kx::test::Responder;

TEST(ModalSeam, ResponderAnswersInOrderAndRecordsWhatWasShown) {
  Responder::instance().message(QStringLiteral("保存"), ui::IDNO).input(QStringLiteral("名前"), QStringLiteral("EMP"));
  ui::ModalRequest a;
  a.text = QStringLiteral("保存しますか？");
  a.flags = ui::MB_YESNO | ui::MB_ICONQUESTION;
  EXPECT_EQ(ui::show(a), ui::IDNO);
  EXPECT_EQ(a.caption, ui::applicationTitle());
  ui::ModalRequest b;
  b.kind = ui::ModalRequest::Kind::InputQuery;
  b.text = QStringLiteral("名前を入力");
  EXPECT_EQ(ui::show(b), ui::IDOK);
  EXPECT_EQ(b.value, QStringLiteral("EMP"));
  EXPECT_EQ(Responder::instance().shown().size(), 2);
}

TEST(ModalSeam, DialogsAreDrivenThroughTheSeam) {
  QDialog dlg;
  dlg.setObjectName(QStringLiteral("frmTest"));
  auto* edit = new QLineEdit(&dlg);
  edit->setObjectName(QStringLiteral("txtName"));
  Responder::instance().dialog(QStringLiteral("frmTest"), [](QDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("DEPT"));
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(ui::execDialog(dlg), QDialog::Accepted);
  EXPECT_EQ(edit->text(), QStringLiteral("DEPT"));
}

TEST(EventGuard, AbortIsSilentOtherErrorsReachTheHandler) {
  int handled = 0;
  ui::KxApplication::setErrorHandler([&](std::exception_ptr) { ++handled; });
  ui::guarded([] { throw EAbort(); });
  EXPECT_EQ(handled, 0);
  ui::guarded([] { throw std::runtime_error("x"); });
  EXPECT_EQ(handled, 1);
  ui::KxApplication::setErrorHandler(nullptr);
}

namespace {
// Records the key and mouse presses that reach it, in order.
class InputLog : public QWidget {
 public:
  QStringList seen;
 protected:
  void keyPressEvent(QKeyEvent* e) override { seen << QKeySequence(e->key()).toString(); }
  void mousePressEvent(QMouseEvent*) override { seen << QStringLiteral("click"); }
};

void postKey(QWidget& w, Qt::Key key) {
  QCoreApplication::postEvent(w.windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(w.windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void postClick(QWidget& w) {
  const QPointF p(5, 5);
  QCoreApplication::postEvent(w.windowHandle(), new QMouseEvent(QEvent::MouseButtonPress, p, w.mapToGlobal(p),
                                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(w.windowHandle(), new QMouseEvent(QEvent::MouseButtonRelease, p, w.mapToGlobal(p),
                                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}
}  // namespace

TEST(EscapePoll, OnlyAnEscapeArrivingWhileTheLoopPollsCounts) {
  InputLog w;
  w.resize(50, 50);
  w.show();
  // Escape pressed before the loop (closing a dialog, say) is not a stop request.
  postKey(w, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.seen, QStringList{QStringLiteral("Esc")});
  EXPECT_FALSE(ui::IsEscapePressed());
  EXPECT_FALSE(ui::IsEscapePressed());
  // Pressed while the loop runs: reported once, and still delivered.
  postKey(w, Qt::Key_Escape);
  EXPECT_TRUE(ui::IsEscapePressed());
  EXPECT_FALSE(ui::IsEscapePressed());
  EXPECT_EQ(w.seen, (QStringList{QStringLiteral("Esc"), QStringLiteral("Esc")}));
}

TEST(EscapePoll, OtherInputWaitsUntilTheLoopEndsAndKeepsItsOrder) {
  InputLog w;
  w.resize(50, 50);
  w.show();
  postClick(w);
  postKey(w, Qt::Key_A);
  postKey(w, Qt::Key_Escape);  // behind a waiting key: not a stop request
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ui::IsEscapePressed());
  EXPECT_TRUE(w.seen.isEmpty());
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.seen, (QStringList{QStringLiteral("click"), QStringLiteral("A"), QStringLiteral("Esc")}));
}

TEST(ModalSeam, ASmallBoxIsWideEnoughForItsTitle) {
  const QString title = QStringLiteral("QM Kestrix for Oracle - 接続先リストの取込とその確認をするための長い題名");
  QMessageBox box(QMessageBox::Information, title, QStringLiteral("OK"));
  ui::MakeRoomForTitle(box, title);
  box.show();
  QCoreApplication::processEvents();
  EXPECT_GE(box.width(), box.fontMetrics().horizontalAdvance(title));
  QDialog dlg;
  dlg.setWindowTitle(title);
  ui::MakeRoomForTitle(dlg, title);
  dlg.show();
  QCoreApplication::processEvents();
  EXPECT_GE(dlg.width(), dlg.fontMetrics().horizontalAdvance(title));
}

// The real save picker: a name typed without an extension gets the chosen
// filter's before the picker's own overwrite question, so the question is
// about the file that will be written.
TEST(ModalSeam, RealSavePickerAddsTheFiltersExtensionItself) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ui::ModalResponder* saved = ui::setResponder(nullptr);
  QString seenFilter;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (!d || !d->isVisible()) continue;
      // typed as a user would; on a busy machine the picker may not take the
      // first answer, so it is given again until the picker closes
      if (seenFilter.isEmpty()) {
        seenFilter = d->selectedNameFilter();
        d->setDirectory(dir.path());
      }
      if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText("out");
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
      return;
    }
  });
  poll.start(100);
  int filter = 1;
  const QString path = ui::getSaveFileName(nullptr, "save", dir.path(), "Text (*.txt);;SQL (*.sql)", filter, true);
  ui::setResponder(saved);
  EXPECT_EQ(seenFilter, "SQL (*.sql)");
  EXPECT_EQ(path, dir.path() + "/out.sql");
  EXPECT_EQ(filter, 1);
}

TEST(ModalSeam, FileFiltersInEitherForm) {
  const struct {
    const char* given;
    QStringList filters;
  } cases[] = {
      {"SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*",
       {"SQLファイル(*.sql)", "テキストファイル(*.txt)", "すべてのファイル(*)"}},
      {"Scripts|*.sql;*.pls", {"Scripts(*.sql *.pls)"}},
      {"SQLファイル(*.sql);;すべてのファイル(*.*)", {"SQLファイル(*.sql)", "すべてのファイル(*.*)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::FileFilterList(QString::fromUtf8(c.given)), c.filters) << c.given;
}

// What the SQL window and the DDL preview pass reaches the picker as one
// name filter per entry.
TEST(ModalSeam, PickersGetOneNameFilterPerEntry) {
  QStringList seen;
  Responder::instance().any(ui::ModalRequest::Kind::FileDialog, "", [&](ui::ModalRequest& r) {
    seen = r.items;
    return int(ui::IDCANCEL);
  });
  ui::getOpenFileName(nullptr, "open", QString(), "SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*");
  EXPECT_EQ(seen, (QStringList{"SQLファイル(*.sql)", "すべてのファイル(*)"}));
  Responder::instance().any(ui::ModalRequest::Kind::FileDialog, "", [&](ui::ModalRequest& r) {
    seen = r.items;
    return int(ui::IDCANCEL);
  });
  ui::getSaveFileName(nullptr, "save", QString(), "SQLファイル(*.sql);;テキストファイル(*.txt)");
  EXPECT_EQ(seen, (QStringList{"SQLファイル(*.sql)", "テキストファイル(*.txt)"}));
}

namespace {
// The names a file picker lists once its folder has been read.
QStringList listedNames(QFileDialog& d) {
  auto* view = d.findChild<QAbstractItemView*>("listView");
  QStringList names;
  if (!view || !view->model()) return names;
  const QModelIndex root = view->rootIndex();
  for (int r = 0; r < view->model()->rowCount(root); ++r) names << view->model()->index(r, 0, root).data().toString();
  return names;
}
}  // namespace

// The picker gets the filter the SQL window passes in the Windows form and
// lists the script; its list speaks Japanese, dates included.
TEST(ModalSeam, PickerListsTheFilesOfTheChosenFilterInJapanese) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.sql", "b.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  const QStringList filters = ui::FileFilterList("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*");
  std::unique_ptr<QFileDialog> d(ui::CreateFileDialog(nullptr, "open", dir.path(), filters, false));
  d->setDirectory(dir.path());
  d->show();
  QTRY_VERIFY_WITH_TIMEOUT(listedNames(*d).contains("a.sql"), 10000);
  EXPECT_FALSE(listedNames(*d).contains("b.txt"));
  d->selectNameFilter(filters.at(1));
  QTRY_VERIFY_WITH_TIMEOUT(listedNames(*d).contains("b.txt"), 10000);
  EXPECT_TRUE(listedNames(*d).contains("a.sql"));
  // the details columns: folder type, size and date in the Japanese form
  auto* view = d->findChild<QAbstractItemView*>("treeView");
  ASSERT_NE(view, nullptr);
  const QModelIndex root = view->rootIndex();
  QAbstractItemModel* m = view->model();
  QString folderType, date;
  for (int r = 0; r < m->rowCount(root); ++r) {
    const QString name = m->index(r, 0, root).data().toString();
    if (name == "sub") folderType = m->index(r, 2, root).data().toString();
    if (name == "a.sql") date = m->index(r, 3, root).data().toString();
  }
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) {
    d->setViewMode(QFileDialog::Detail);
    d->resize(800, 450);
    QCoreApplication::processEvents();
    d->grab().save(shots + "/file-dialog.png");
  }
  EXPECT_EQ(folderType, QStringLiteral("フォルダー"));
  const QDateTime modified = QFileInfo(dir.filePath("a.sql")).lastModified();
  EXPECT_EQ(date, modified.toString("yyyy/MM/dd HH:mm"));
  EXPECT_EQ(d->locale().language(), QLocale::Japanese);
}
