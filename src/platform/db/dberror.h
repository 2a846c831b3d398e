#pragma once
// Errors of the data-access layer. A server error (anything the server
// answered with an ORA- code) is EOCINativeException; every other failure
// (no connection, bad parameter list, a driver or client-library problem,
// a result that cannot be edited) is EDbError. EOCINativeException derives
// from EDbError, so one handler can take both.
#include <QString>
#include <exception>
#include <string>

namespace kx::db {

class EDbError : public std::exception {
 public:
  // Codes of failures that are not the server's.
  enum Kind {
    General = 0,
    NotConnected,
    InvalidParams,
    ClientLibraryMissing = 1309,   // the client library could not be loaded
    ClientLibraryBitness = 1334,   // client and program of different bitness
    NotUpdatable,
    Unsupported,                   // the driver cannot run this statement
    Cancelled,
    Timeout,
    Busy,                          // the connection is serving another call
  };
  explicit EDbError(const QString& message, int kind = General)
      : message_(message), kind_(kind), what_(message.toStdString()) {}
  const QString& message() const noexcept { return message_; }
  int kind() const noexcept { return kind_; }
  const char* what() const noexcept override { return what_.c_str(); }
  // The class name as the framework reports it; callers compare it.
  virtual const char* className() const noexcept { return "EFDException"; }

 private:
  QString message_;
  int kind_;
  std::string what_;
};

// An error the server returned. message() is the server's text unchanged
// ("ORA-00942: table or view does not exist"), code() its number (942),
// offset() the 0-based character position in the statement the server
// pointed at (-1 when it gave none).
class EOCINativeException : public EDbError {
 public:
  EOCINativeException(int code, const QString& serverText, int offset = -1, const QString& sql = {})
      : EDbError(serverText), code_(code), offset_(offset), sql_(sql) {}
  int code() const noexcept { return code_; }
  int offset() const noexcept { return offset_; }
  // For array DML: the 0-based row of the parameter arrays that failed, else -1.
  int rowIndex() const noexcept { return row_; }
  void setRowIndex(int row) noexcept { row_ = row; }
  // Success with information (ORA-24344 after a CREATE that compiled with
  // errors) is not raised; the statement reports it instead.
  static bool isConnectionLost(int code) noexcept;
  const QString& sql() const noexcept { return sql_; }
  const char* className() const noexcept override { return "EOCINativeException"; }

  // "ORA-" + five digits + ": " + text, as the server words it.
  static QString format(int code, const QString& text);

 private:
  int code_;
  int offset_;
  int row_ = -1;
  QString sql_;
};

}  // namespace kx::db
