// A thin owner of an SQLite database and its statements.
#include "core/files/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace mirvane {

// Wraps SQLite's handles in move-only owners and turns its result codes into exceptions.
// SqliteDb::Open makes the connection, Prepare makes statements on it, and a statement is bound,
// stepped and reset before it is bound again. Result codes that can signal failure go through
// CheckSqlite, which throws a SqliteError holding the full code. Open switches on extended codes,
// so the error tests look at the low byte, which holds the primary code.
bool SqliteError::Damaged() const {
  const int primary = code_ & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

bool SqliteError::DiskFull() const {
  // For example, SQLITE_IOERR_READ is 266, and 266 & 0xFF gives 10, which is SQLITE_IOERR.
  const int primary = code_ & 0xFF;
  return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
         primary == SQLITE_CANTOPEN;
}

void CheckSqlite(sqlite3* db, int code) {
  const int primary = code & 0xFF;
  // ROW and DONE are the normal results of a step, not errors.
  if (primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE) return;
  std::string message = sqlite3_errstr(code);
  // sqlite3_errmsg describes the latest call on the connection, so the check must directly follow
  // the call that failed. The detail is added only when it says more than the general text for the
  // code.
  if (db) {
    const char* detail = sqlite3_errmsg(db);
    if (detail && message != detail) message += std::string(": ") + detail;
  }
  throw SqliteError(code, "SQLite: " + message);
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed along, so sql needs no terminating zero. Only the first statement in the
  // text is compiled, as the pointer to the rest is not asked for.
  CheckSqlite(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
}

// The source is left with null handles, and its destructor then does nothing, since finalizing
// null is a no-op.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

// SQLite refuses to bind while a statement is partway through its rows, so Reset has to come
// first. An index out of range throws. Returning the statement lets calls be chained.
SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  CheckSqlite(db_, sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  CheckSqlite(db_,
              sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
  // An empty blob is bound as one, not as NULL: a pointer SQLite can hold is needed for that.
  static const std::uint8_t kNothing = 0;
  CheckSqlite(db_, sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kNothing : bytes.data(), bytes.size(),
                                       SQLITE_TRANSIENT));
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  CheckSqlite(db_, sqlite3_bind_null(stmt_, index));
  return *this;
}

bool SqliteStatement::Step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The reset makes the statement usable again after an error. The code was saved before it, so
  // the exception reports the failure of the step.
  sqlite3_reset(stmt_);
  CheckSqlite(db_, code);
  return false;
}

void SqliteStatement::Run() {
  while (Step()) {
  }
  // Not reached when Step throws; the bindings then stay in place until Reset is called.
  Reset();
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the bound values. Clearing them makes a parameter that is not bound
  // again NULL instead of a leftover from the last run.
  sqlite3_clear_bindings(stmt_);
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  // The size is asked for after the text, because sqlite3_column_text may convert the value and
  // the size must be that of the converted form. Using it keeps embedded zero bytes. NULL gives an
  // empty string; IsNull tells the two apart.
  const int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

std::span<const std::uint8_t> SqliteStatement::Blob(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  // SQLite gives a null pointer for an empty blob as well as for NULL, so both end up as an empty
  // span.
  if (!data || size <= 0) return {};
  return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
}

SqliteDb SqliteDb::Open(const std::string& path, bool create, bool readOnly) {
  sqlite3* db = nullptr;
  // readOnly wins over create. SQLITE_OPEN_NOMUTEX leaves out the connection's own locking, so two
  // threads must not use it at the same time; Interrupt is the exception.
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    (create && !readOnly ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  // SQLite usually hands back a connection even when opening fails. Taking ownership before the
  // check closes it when the check throws, and keeps it alive while the message is read.
  SqliteDb owner(db);
  CheckSqlite(db, code);
  sqlite3_extended_result_codes(db, 1);
  return owner;
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

SqliteDb::~SqliteDb() { Close(); }

void SqliteDb::Close() {
  // With sqlite3_close_v2 a statement may outlive this object: SQLite frees the connection once
  // the last statement is finalized.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqliteDb::CloseUnchecked() {
  // The setting belongs to the connection, so it has to be made before Close.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Close();
}

void SqliteDb::Interrupt() {
  if (db_) sqlite3_interrupt(db_);
}

void SqliteDb::Exec(std::string_view sql) {
  // sqlite3_exec reads up to a zero byte, which a string_view need not have. Unlike Prepare, it
  // runs all the statements in the text.
  const std::string terminated(sql);
  CheckSqlite(db_, sqlite3_exec(db_, terminated.c_str(), nullptr, nullptr, nullptr));
}

std::int64_t SqliteDb::IntOf(std::string_view sql) {
  SqliteStatement statement = Prepare(sql);
  // No row gives 0, the same as a stored 0 or NULL.
  return statement.Step() ? statement.Int(0) : 0;
}

std::int64_t SqliteDb::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace mirvane
