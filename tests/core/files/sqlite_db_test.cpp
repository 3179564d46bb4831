// The SQLite owner: statements, blobs that hold any byte, and errors that name what went wrong.
#include "core/files/sqlite_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace mirvane {
namespace {

// Runs a SQLite wrapper against real files in the test temp folder. Values pass through a prepared
// insert and come back through a select, while a file of garbage and a path whose folder is
// missing must both end in SqliteError.
std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

TEST(SqliteDb, BlobsAndTextsComeBackByteForByte) {
  const std::string path = TempPath("sqlite_db_test.db");
  // A table left by an earlier run would make CREATE TABLE fail, so the file goes first.
  std::remove(path.c_str());
  SqliteDb db = SqliteDb::Open(path, true);
  db.Exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name BLOB, data BLOB)");
  const std::vector<std::uint8_t> bytes = {0, 0xFF, 0x5C, 0x81, 0, 7};
  const std::string sjis = "\x95\x5C\x8E\xA6";  // a trail byte 0x5C, as Shift-JIS has it
  SqliteStatement insert = db.Prepare("INSERT INTO t(name, data) VALUES(?, ?)");
  insert.Bind(1, sjis).BindBlob(2, bytes).Run();
  // The statement is bound and run a second time. The empty blob must come back as zero bytes and
  // not as NULL, which IsNull tells apart below.
  insert.Bind(1, std::string_view()).BindBlob(2, {}).Run();
  SqliteStatement select = db.Prepare("SELECT name, data FROM t ORDER BY id");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.Text(0), sjis);
  EXPECT_EQ(std::vector<std::uint8_t>(select.Blob(1).begin(), select.Blob(1).end()), bytes);
  ASSERT_TRUE(select.Step());
  EXPECT_FALSE(select.IsNull(1));
  EXPECT_TRUE(select.Blob(1).empty());
  EXPECT_FALSE(select.Step());
  EXPECT_EQ(db.IntOf("SELECT count(*) FROM t"), 2);
}

TEST(SqliteDb, AFileThatIsNoDatabaseIsReportedAsDamaged) {
  const std::string path = TempPath("sqlite_db_garbage.db");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string garbage(8192, 'x');
  std::fwrite(garbage.data(), 1, garbage.size(), f);
  std::fclose(f);
  try {
    SqliteDb db = SqliteDb::Open(path, false);
    // SQLite may open a file without reading it, so a query forces the header to be looked at.
    db.IntOf("SELECT count(*) FROM sqlite_master");
    FAIL() << "garbage opened as a database";
  } catch (const SqliteError& e) {
    EXPECT_TRUE(e.Damaged()) << e.what();
  }
  EXPECT_THROW(SqliteDb::Open(TempPath("no/such/folder.db"), true), SqliteError);
}

}  // namespace
}  // namespace mirvane
