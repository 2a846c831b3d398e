#pragma once
// Stands in for the person at the DDL execution window while a caller waits
// on it (an editor's compile, ExecuteAndWait): each wait takes the next
// queued answer and sees the log as the user would. A wait nobody expected
// fails the test with the window's log and ends the run, so a failure never
// hangs a headless test.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"

namespace kx::test {

class DdlExecUser {
 public:
  DdlExecUser() {
    previous_ = sqlexec::TfrmDDLExec::SetUser([this](sqlexec::TfrmDDLExec& w) { wait(w); });
  }
  ~DdlExecUser() {
    sqlexec::TfrmDDLExec::SetUser(std::move(previous_));
    if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " answer(s) to the execution window never used";
  }
  DdlExecUser(const DdlExecUser&) = delete;
  DdlExecUser& operator=(const DdlExecUser&) = delete;

  // Closes the window with its button; a halted run's stop question
  // "処理を中断しますか？" is answered yes.
  DdlExecUser& close() {
    answers_.push_back([](sqlexec::TfrmDDLExec& w) { clickClose(w); });
    return *this;
  }
  // Goes on after the failure that halted the run (継続).
  DdlExecUser& resume() {
    answers_.push_back([](sqlexec::TfrmDDLExec& w) {
      EXPECT_TRUE(w.Halted()) << "継続 is not available";
      w.btnOK()->click();
    });
    return *this;
  }
  // Any other handling of the waiting window.
  DdlExecUser& then(std::function<void(sqlexec::TfrmDDLExec&)> act) {
    answers_.push_back(std::move(act));
    return *this;
  }

  // The window's log each time it waited, in order.
  const QList<QStringList>& logs() const { return logs_; }
  QStringList lastLog() const { return logs_.isEmpty() ? QStringList() : logs_.last(); }
  int pending() const { return int(answers_.size()); }

 private:
  // Answers the stop question alone; every other dialog goes on to the
  // responder the test set up.
  struct StopAnswer : ui::ModalResponder {
    ui::ModalResponder* next = nullptr;
    bool asked = false;
    int respond(ui::ModalRequest& r) override {
      if (!asked && r.kind == ui::ModalRequest::Kind::MessageBox && r.text == QStringLiteral("処理を中断しますか？")) {
        asked = true;
        return ui::IDYES;
      }
      return next ? next->respond(r) : int(ui::IDCANCEL);
    }
  };
  static void clickClose(sqlexec::TfrmDDLExec& w) {
    const bool asks = !w.EndProc();
    StopAnswer stop;
    stop.next = ui::setResponder(&stop);
    w.btnCancel()->click();
    ui::setResponder(stop.next);
    EXPECT_EQ(stop.asked, asks) << "the stop question";
    EXPECT_TRUE(w.Closed());
  }
  void wait(sqlexec::TfrmDDLExec& w) {
    logs_ << w.LogLines();
    if (answers_.empty()) {
      ADD_FAILURE() << "The execution window waited for the user:\n"
                    << w.LogLines().join(QLatin1Char('\n')).toStdString();
      clickClose(w);
      return;
    }
    auto act = std::move(answers_.front());
    answers_.pop_front();
    act(w);
  }

  sqlexec::TfrmDDLExec::User previous_;
  std::deque<std::function<void(sqlexec::TfrmDDLExec&)>> answers_;
  QList<QStringList> logs_;
};

}  // namespace kx::test
