#pragma once
// The test side of the modal seam: answers expected dialogs in order and
// fails the test on a dialog nobody expected or an expectation left over.
#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <functional>

#include "platform/ui/modal.h"

namespace kx::test {

using ModalRequest = kx::ui::ModalRequest;

struct Expectation {
  ModalRequest::Kind kind;
  QString textContains;  // empty: any text
  std::function<int(ModalRequest&)> answer;
  QString where;  // for failure messages
};

class Responder : public kx::ui::ModalResponder {
 public:
  static Responder& instance();

  // Expect a message box whose text contains `text`; answer with `result`.
  Responder& message(const QString& text, int result = kx::ui::IDOK);
  // Expect a message box with check boxes; set the check states, answer `result`.
  Responder& messageWithChecks(const QString& text, QList<bool> checks, int result);
  // Expect an input query; fill `value` and confirm (or cancel when ok is false).
  Responder& input(const QString& prompt, const QString& value, bool ok = true,
                   QList<bool> checks = {});
  Responder& combo(const QString& prompt, int index);
  // Expect a modal dialog by objectName; `drive` acts on it and returns the result.
  Responder& dialog(const QString& objectName, std::function<int(QDialog&)> drive);
  Responder& file(const QString& path);  // any file picker; empty path = cancel
  Responder& any(ModalRequest::Kind kind, const QString& text,
                 std::function<int(ModalRequest&)> answer);

  int respond(ModalRequest& r) override;

  // Everything shown so far (text or dialog name), for assertions.
  QStringList shown() const { return shown_; }
  int pending() const { return static_cast<int>(queue_.size()); }
  void reset();
  // Fails the current test when expectations are left.
  void verify();

 private:
  std::deque<Expectation> queue_;
  QStringList shown_;
};

// Installed by the shared main: resets the responder before each test and
// verifies it after.
class ResponderListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override;
  void OnTestEnd(const ::testing::TestInfo&) override;
};

}  // namespace kx::test
