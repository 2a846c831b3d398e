/*
 * Answers modal requests from a first-in, first-out queue of expectations. Each builder pushes an
 * Expectation whose answer lambda fills the request and returns its result code, and returns *this
 * so calls can be chained. respond records what was shown, pops the front expectation and checks
 * its kind and text; an empty queue or a mismatch adds a gtest failure and returns a cancel
 * result. The listener resets the single instance and installs it before each test, and verifies
 * it afterwards.
 */
#include "support/responder.h"

#include <QDialog>

namespace kx::test {

// One process-wide instance, shared by the listener and by the tests that queue answers.
Responder& Responder::instance() {
  static Responder r;
  return r;
}

Responder& Responder::message(const QString& text, int result) {
  // The fourth field, where, is left empty.
  queue_.push_back({ModalRequest::Kind::MessageBox, text,
                    [result](ModalRequest&) { return result; }, {}});
  return *this;
}

Responder& Responder::messageWithChecks(const QString& text, QList<bool> checks, int result) {
  queue_.push_back({ModalRequest::Kind::MessageWithChecks, text,
                    [checks, result](ModalRequest& r) {
                      // Copies only as many states as both lists hold; the request keeps its own
                      // states for any extra boxes.
                      for (int i = 0; i < checks.size() && i < r.checks.size(); ++i)
                        r.checks[i] = checks[i];
                      return result;
                    },
                    {}});
  return *this;
}

Responder& Responder::input(const QString& prompt, const QString& value, bool ok,
                            QList<bool> checks) {
  queue_.push_back({ModalRequest::Kind::InputQuery, prompt,
                    [value, ok, checks](ModalRequest& r) {
                      // On cancel r.value is left unchanged.
                      if (!ok) return int(kx::ui::IDCANCEL);
                      r.value = value;
                      for (int i = 0; i < checks.size() && i < r.checks.size(); ++i)
                        r.checks[i] = checks[i];
                      return int(kx::ui::IDOK);
                    },
                    {}});
  return *this;
}

Responder& Responder::combo(const QString& prompt, int index) {
  queue_.push_back({ModalRequest::Kind::ComboQuery, prompt,
                    [index](ModalRequest& r) {
                      // A negative index means cancel.
                      if (index < 0) return int(kx::ui::IDCANCEL);
                      r.itemIndex = index;
                      return int(kx::ui::IDOK);
                    },
                    {}});
  return *this;
}

Responder& Responder::dialog(const QString& objectName, std::function<int(QDialog&)> drive) {
  queue_.push_back({ModalRequest::Kind::Dialog, objectName,
                    [drive](ModalRequest& r) { return drive(*r.dialog); }, {}});
  return *this;
}

// An empty path sets r.value to empty and answers cancel.
Responder& Responder::file(const QString& path) {
  queue_.push_back({ModalRequest::Kind::FileDialog, QString(),
                    [path](ModalRequest& r) {
                      r.value = path;
                      return path.isEmpty() ? int(kx::ui::IDCANCEL) : int(kx::ui::IDOK);
                    },
                    {}});
  return *this;
}

Responder& Responder::any(ModalRequest::Kind kind, const QString& text,
                          std::function<int(ModalRequest&)> answer) {
  queue_.push_back({kind, text, std::move(answer), {}});
  return *this;
}

// Gives readable names for failure messages; "?" covers a value outside the listed kinds.
static const char* kindName(ModalRequest::Kind k) {
  switch (k) {
    case ModalRequest::Kind::MessageBox: return "message box";
    case ModalRequest::Kind::MessageWithChecks: return "message box with checks";
    case ModalRequest::Kind::InputQuery: return "input query";
    case ModalRequest::Kind::ComboQuery: return "combo query";
    case ModalRequest::Kind::Dialog: return "dialog";
    case ModalRequest::Kind::FileDialog: return "file dialog";
  }
  return "?";
}

int Responder::respond(ModalRequest& r) {
  // A dialog is matched by its object name; every other kind by its text.
  const QString what = r.kind == ModalRequest::Kind::Dialog ? r.dialogName : r.text;
  // Recorded before any check, so unexpected requests also appear in shown().
  shown_ << what;
  if (queue_.empty()) {
    ADD_FAILURE() << "Unexpected " << kindName(r.kind) << ": " << what.toStdString();
    // With no expectation left, a dialog is rejected and other kinds are cancelled, so the code
    // under test takes its cancel path.
    return r.kind == ModalRequest::Kind::Dialog ? int(QDialog::Rejected) : int(kx::ui::IDCANCEL);
  }
  Expectation e = queue_.front();
  // The expectation is used up even on a mismatch, so the next request is checked against the next
  // expectation.
  queue_.pop_front();
  // An empty textContains matches any text. QString::contains is case-sensitive here.
  if (e.kind != r.kind || (!e.textContains.isEmpty() && !what.contains(e.textContains))) {
    ADD_FAILURE() << "Expected " << kindName(e.kind) << " containing '" << e.textContains.toStdString()
                  << "' but got " << kindName(r.kind) << ": " << what.toStdString();
    return r.kind == ModalRequest::Kind::Dialog ? int(QDialog::Rejected) : int(kx::ui::IDCANCEL);
  }
  return e.answer(r);
}

void Responder::reset() {
  queue_.clear();
  shown_.clear();
}

// Reports all unused expectations in one failure, then empties the queue so they are not reported
// again. shown_ is kept.
void Responder::verify() {
  if (!queue_.empty()) {
    QStringList left;
    for (const auto& e : queue_) left << QString::fromLatin1(kindName(e.kind)) + ": " + e.textContains;
    ADD_FAILURE() << "Dialogs expected but never shown: " << left.join(QStringLiteral("; ")).toStdString();
  }
  queue_.clear();
}

void ResponderListener::OnTestStart(const ::testing::TestInfo&) {
  // Reset before installing, so nothing queued or shown by the previous test carries over.
  Responder::instance().reset();
  kx::ui::setResponder(&Responder::instance());
}

void ResponderListener::OnTestEnd(const ::testing::TestInfo&) {
  // Failures raised here are reported against the test that just ended.
  Responder::instance().verify();
}

}  // namespace kx::test
