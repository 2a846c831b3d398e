#pragma once
// Results of the stand-in's SQL functions handed to SQLite without a fresh
// allocation a call.
//
// sqlite3_result_value copies a text or blob that SQLite does not hold as a
// constant into a newly allocated buffer on every call (and frees the one
// before): for DECODE or NVL over many rows that is two allocator calls a
// row under SQLite's memory lock. sqlite3_result_text with SQLITE_TRANSIENT
// copies into the result's own buffer instead, which SQLite keeps from row
// to row, as long as the text comes with its terminator: a text given by
// its length gets the terminator added when it is read, which shrinks that
// buffer below SQLite's smallest and so costs two allocations a row again.
// A value carrying a subtype (an interval's text) keeps going through
// sqlite3_result_value, which carries the subtype along.
#include <sqlite3.h>
#include <cstring>

namespace kx::db::sim {

// n bytes of text as the result; terminated when it holds no NUL of its own.
inline void simResultText(sqlite3_context* c, const char* p, int n) {
  char buf[256];
  if (n >= 0 && n < int(sizeof buf) && (n == 0 || std::memchr(p, 0, size_t(n)) == nullptr)) {
    if (n > 0) std::memcpy(buf, p, size_t(n));
    buf[n] = '\0';
    sqlite3_result_text(c, buf, -1, SQLITE_TRANSIENT);
    return;
  }
  sqlite3_result_text(c, p, n, SQLITE_TRANSIENT);
}

// An argument handed back as the result.
inline void simResultArg(sqlite3_context* c, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
      if (sqlite3_value_subtype(v) == 0) {
        // A text read from a row or made by these functions has its terminator already, so
        // sqlite3_value_text costs no copy; the length tells whether a NUL is part of it.
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (p && std::strlen(p) == size_t(n)) sqlite3_result_text(c, p, -1, SQLITE_TRANSIENT);
        else simResultText(c, p ? p : "", p ? n : 0);
        return;
      }
      break;
    case SQLITE_BLOB:
      // an empty blob's pointer is null, which sqlite3_result_blob would make a NULL
      if (sqlite3_value_subtype(v) == 0 && sqlite3_value_bytes(v) > 0) {
        sqlite3_result_blob(c, sqlite3_value_blob(v), sqlite3_value_bytes(v), SQLITE_TRANSIENT);
        return;
      }
      break;
    default:
      break;
  }
  sqlite3_result_value(c, v);
}

}  // namespace kx::db::sim
