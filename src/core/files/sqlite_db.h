// A thin owner of an SQLite database and its statements, for the journal: errors become FileError.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/files/file_system.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mirvane {

// What SQLite reports, with its code; the message is SQLite's own (ASCII).
class SqliteError : public FileError {
 public:
  SqliteError(int code, const std::string& message) : FileError(message), code_(code) {}
  int Code() const { return code_; }
  // The file is not a database, or its content is damaged.
  bool Damaged() const;
  // The disk is full, or the file cannot be written.
  bool DiskFull() const;

 private:
  int code_;
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, std::string_view sql);
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Parameters count from 1. Texts and blobs are copied by SQLite when they are bound.
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& BindBlob(int index, std::span<const std::uint8_t> bytes);
  SqliteStatement& BindNull(int index);
  // True while a row is at hand; false once the statement is done. Throws SqliteError.
  bool Step();
  // Runs a statement that gives no rows to its end, then readies it for another run.
  void Run();
  void Reset();

  // Columns count from 0; a view stays valid until the next Step or Reset.
  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  std::span<const std::uint8_t> Blob(int column) const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
 public:
  // Opens the database at path (UTF-8, as SQLite names files), creating it when asked.
  // Throws SqliteError.
  static SqliteDb Open(const std::string& path, bool create, bool readOnly = false);

  SqliteDb() = default;
  SqliteDb(SqliteDb&& other) noexcept;
  SqliteDb& operator=(SqliteDb&& other) noexcept;
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;
  ~SqliteDb();

  bool IsOpen() const { return db_ != nullptr; }
  void Close();
  // Makes the statement under way on another thread stop with SQLITE_INTERRUPT.
  void Interrupt();
  // Closes without copying the write-ahead log into the file first: for a database about to
  // be deleted.
  void CloseUnchecked();
  // Runs statements that give no rows. Throws SqliteError.
  void Exec(std::string_view sql);
  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_, sql); }
  std::int64_t IntOf(std::string_view sql);
  std::int64_t LastInsertId() const;

 private:
  explicit SqliteDb(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// Throws SqliteError for a result code that is not a success.
void CheckSqlite(sqlite3* db, int code);

}  // namespace mirvane
