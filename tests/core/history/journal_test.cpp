// The journal: the stored lists come back as they stood, deleted content leaves the file, and
// a damaged or foreign file gives what it can prove whole.
#include "core/history/journal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/pictures/packed_bitmap.h"
#include "core/pictures/png_codec.h"
#include "list_test_support.h"

namespace mirvane {
namespace {

using testing::Limits;
using testing::MakeTexts;
using testing::Texts;
using testing::Titles;

// Runs the journal against real SQLite files in the test's temporary directory. Lists go through
// JournalDiff, which turns them into a batch of changes since its previous call; Journal::Apply
// stores the batch, and Reopened reads the file into new lists for comparison. The diff counts a
// batch as stored once it has handed it out, so a batch that is lost must be followed by Reset.
// Tests begin by deleting the database together with its -wal and -shm companions, because a
// leftover log could bring back content from an earlier run.
std::string FreshPath(const char* name) {
  const std::string path = ::testing::TempDir() + name;
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  return path;
}

// Reads in binary so that the bytes are searched as stored. A file that can't be opened gives an
// empty string, so a missing -wal file counts as holding nothing.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

DibImage Gradient(int width, int height) {
  DibImage image;
  image.width = width;
  image.height = height;
  image.bitCount = 24;
  image.pixels.resize(image.Stride() * height);
  // The value rises by one every 97 bytes and wraps to 0 after 256 × 97 = 24832. It depends only
  // on the position, so a second call with the same size gives an equal image to compare with.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i / 97);
  return image;
}

struct Lists {
  TextList clip, saved;
  GraphicList graphic;
};

// Writes what the diff makes of the lists into the journal.
void Write(Journal& journal, JournalDiff& diff, const Lists& lists, bool keepGraphic = true) {
  journal.Apply(diff.Next(&lists.clip, &lists.saved, keepGraphic ? &lists.graphic : nullptr));
}

// Opens a connection of its own, so it sees what has reached the database even while the test
// still holds its journal open.
Lists Reopened(const std::string& path, JournalContents* seen = nullptr) {
  Journal journal = Journal::Open(path);
  JournalContents contents = journal.Read();
  if (seen) {
    // The two counts must be copied before contents is moved into the restore below. The lists
    // themselves are not copied to seen.
    seen->dropped = contents.dropped;
    seen->damaged = contents.damaged;
  }
  Lists lists;
  JournalDiff diff;
  RestoreJournalLists(std::move(contents), lists.clip, lists.saved, lists.graphic, Limits(), diff);
  return lists;
}

TEST(Journal, EveryKeptListComesBackInOrderWithOriginalsAndPictureForms) {
  const std::string path = FreshPath("journal_round.db");
  Lists lists;
  lists.clip = MakeTexts({"one", "two"});
  ClipFormats formats;
  formats.Html = "<b>?</b>";
  formats.Files = {u"C:\\a.txt"};
  // Position::Top puts this text before "one", so it is Record(0) in the checks. Its "?" stands
  // for a character that only the UTF-16 original carries.
  AddTextItem(lists.clip, CapturedText{"?", u"\U0001F600"}, Position::Top, Limits(),
              std::make_shared<const ClipFormats>(formats));
  lists.saved = MakeTexts({"saved"});
  const DibImage big = Gradient(800, 600);  // packed as the lists hold large bitmaps
  AddGraphicItem(lists.graphic, PackBitmap(Picture{big}), "big", Position::Bottom, Limits());
  AddGraphicItem(lists.graphic, Picture{Gradient(5, 3)}, "small", Position::Bottom, Limits());
  AddGraphicItem(lists.graphic, Picture{MakePngImage(EncodePng(Gradient(4, 4)))}, "png", Position::Bottom,
                 Limits());
  AddGraphicItem(lists.graphic, Picture{Gradient(700, 500)}, "", Position::Bottom, Limits());  // raw, large
  {
    // The block ends the journal's life before the file is opened again.
    Journal journal = Journal::Open(path);
    JournalDiff diff;
    Write(journal, diff, lists);
  }
  const Lists back = Reopened(path);
  EXPECT_EQ(Texts(back.clip), Texts(lists.clip));
  EXPECT_EQ(back.clip.Record(0).Original, u"\U0001F600");
  ASSERT_TRUE(back.clip.Record(0).Formats);
  EXPECT_EQ(*back.clip.Record(0).Formats, formats);
  EXPECT_FALSE(back.clip.Record(1).Formats);
  EXPECT_EQ(Texts(back.saved), std::vector<std::string>{"saved"});
  EXPECT_EQ(Titles(back.graphic), Titles(lists.graphic));
  ASSERT_EQ(back.graphic.Count(), 4);
  // Packed going in, this picture is compared by its unpacked pixels. The small one below is
  // compared as a Picture, so its form counts as well.
  EXPECT_EQ(*BitmapOf(back.graphic.Record(0).Picture), big);
  EXPECT_EQ(back.graphic.Record(1).Picture, Picture{Gradient(5, 3)});
  EXPECT_TRUE(back.graphic.Record(2).Picture.IsPng());
  EXPECT_EQ(back.graphic.Record(2).TypeCode, "P");
  EXPECT_EQ(*BitmapOf(back.graphic.Record(3).Picture), Gradient(700, 500));
}

TEST(Journal, ChangesWriteOnlyWhatChangedAndDeletedTextsLeaveTheFiles) {
  const std::string path = FreshPath("journal_changes.db");
  const std::string secret = "secret-9f3a-never-on-disk";
  Lists lists;
  lists.clip = MakeTexts({"keep", secret});
  Journal journal = Journal::Open(path);
  JournalDiff diff;
  Write(journal, diff, lists);
  // Nothing changed since the previous call, so the diff must find nothing to write.
  EXPECT_TRUE(diff.Next(&lists.clip, &lists.saved, &lists.graphic).Empty());

  // MakeTexts appends in order, so index 1 is the text to be deleted.
  lists.clip.Select(1, true);
  const auto removed = DeleteSelectedItems(lists.clip);
  AddTextItem(lists.clip, "new", Position::Top, Limits());
  JournalBatch batch = diff.Next(&lists.clip, &lists.saved, &lists.graphic);
  // "keep" moves from place 0 to place 1, but a moved record is not written again: only "new" is
  // added.
  EXPECT_EQ(batch.added.size(), 1u);
  EXPECT_EQ(batch.removed.size(), 1u);
  journal.Apply(batch);
  EXPECT_EQ(Texts(Reopened(path).clip), (std::vector<std::string>{"new", "keep"}));
  // SQLite can leave deleted bytes in free pages or in the write-ahead log, so reading the rows
  // would not be enough; the raw files are searched.
  for (const char* suffix : {"", "-wal"})
    EXPECT_EQ(FileBytes(path + suffix).find(secret), std::string::npos) << suffix;

  // An undo brings the very record back: it is written anew.
  RestoreItems(lists.clip, DeleteSelectedItems(lists.clip), 50);
  journal.Apply(diff.Next(&lists.clip, &lists.saved, &lists.graphic));
  EXPECT_EQ(Texts(Reopened(path).clip), Texts(lists.clip));

  // A list whose setting went off is no longer kept; the others stay.
  journal.Apply(diff.Next(&lists.clip, &lists.saved, nullptr));
  const Lists back = Reopened(path);
  EXPECT_EQ(Texts(back.clip), Texts(lists.clip));

  journal.Clear();
  JournalContents none = journal.Read();
  EXPECT_FALSE(none.HoldsLists());
  // Clearing must remove the bytes from the file as well as the rows, here while the journal is
  // still open.
  EXPECT_EQ(FileBytes(path).find("keep"), std::string::npos);
}

TEST(Journal, AWriteAfterAFailureRewritesEverything) {
  const std::string path = FreshPath("journal_reset.db");
  Lists lists;
  lists.clip = MakeTexts({"a", "b"});
  Journal journal = Journal::Open(path);
  JournalDiff diff;
  diff.Next(&lists.clip, &lists.saved, nullptr);  // lost: never applied
  // Without the reset the diff would take the lost batch as stored, and the next one would hold no
  // items.
  diff.Reset();
  JournalBatch batch = diff.Next(&lists.clip, &lists.saved, nullptr);
  EXPECT_TRUE(batch.rewrite);
  EXPECT_EQ(batch.added.size(), 2u);
  journal.Apply(batch);
  EXPECT_EQ(Texts(Reopened(path).clip), (std::vector<std::string>{"a", "b"}));
}

TEST(Journal, APictureAboutToBePackedWaitsForItsPackedForm) {
  const std::string path = FreshPath("journal_later.db");
  Lists lists;
  AddGraphicItem(lists.graphic, Picture{Gradient(4, 4)}, "small", Position::Bottom, Limits());
  AddGraphicItem(lists.graphic, Picture{Gradient(800, 600)}, "raw", Position::Top, Limits());
  Journal journal = Journal::Open(path);
  JournalDiff diff;
  // Picks the records to hold back: still a plain bitmap and 800 wide. The 4×4 picture is a bitmap
  // too, but its width lets it through.
  const auto raw = [](const TGrhClipRec& rec) { return rec.Picture.IsBitmap() && rec.Width == 800; };
  JournalBatch first = diff.Next(&lists.clip, &lists.saved, &lists.graphic, raw);
  EXPECT_EQ(first.added.size(), 1u);
  journal.Apply(first);
  EXPECT_EQ(Titles(Reopened(path).graphic), std::vector<std::string>{"small"});

  // Swapping in the packed form means the predicate no longer holds the record back, so the next
  // diff adds it, at its place above "small".
  HoldPictureAs(lists.graphic, &lists.graphic.Record(0), PackBitmap(lists.graphic.Record(0).Picture));
  journal.Apply(diff.Next(&lists.clip, &lists.saved, &lists.graphic, raw));
  EXPECT_EQ(Titles(Reopened(path).graphic), (std::vector<std::string>{"raw", "small"}));
}

TEST(Journal, DamagedEntriesAreLeftOutAndTheRestStands) {
  const std::string path = FreshPath("journal_damaged.db");
  Lists lists;
  lists.clip = MakeTexts({"first", "second", "third"});
  {
    Journal journal = Journal::Open(path);
    JournalDiff diff;
    Write(journal, diff, lists);
  }
  {
    SqliteDb db = SqliteDb::Open(path, false);
    // Items are numbered from 1 in the order written, so id 2 is "second" and id 3 is "third".
    db.Exec("UPDATE item SET data = X'54' WHERE id = 2");  // cut inside its fields
    db.Exec("DELETE FROM item WHERE id = 3");              // a place with no entry
  }
  JournalContents seen;
  const Lists back = Reopened(path, &seen);
  EXPECT_EQ(Texts(back.clip), std::vector<std::string>{"first"});
  // One entry that can't be decoded and one place whose entry is gone make two.
  EXPECT_EQ(seen.dropped, 2);
}

TEST(Journal, ForeignOrCutFilesNeverPassAsWhole) {
  const std::string path = FreshPath("journal_cut.db");
  Lists lists;
  // The long middle text makes the file large enough for cuts to fall inside stored content.
  lists.clip = MakeTexts({"alpha", std::string(200000, 'x'), "gamma"});
  {
    Journal journal = Journal::Open(path);
    JournalDiff diff;
    Write(journal, diff, lists);
    journal.Clear();
    Write(journal, diff, lists);  // nothing new: only the places
    // After Clear the diff still believes the texts are stored, so the write above adds none of
    // them. Only the reset makes the next write put them back.
    diff.Reset();
    Write(journal, diff, lists);
  }
  const std::string whole = FileBytes(path);
  for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{65536}, whole.size() / 2,
                          whole.size() - 1}) {
    const std::string cutPath = FreshPath("journal_cut_copy.db");
    // The temporary stream is closed at the end of this statement, so the cut copy is complete on
    // disk before it is opened.
    std::ofstream(cutPath, std::ios::binary) << whole.substr(0, cut);
    // Two outcomes are accepted for a cut file: it opens and yields only texts that were written,
    // unaltered, or it throws an error that reports damage.
    try {
      Journal journal = Journal::Open(cutPath);
      JournalContents seen = journal.Read();
      for (const auto& list : seen.lists) {
        if (!list) continue;
        for (const JournalItem& item : *list) {
          const auto& text = std::get<CapturedText>(item.content).Text;
          EXPECT_TRUE(text == "alpha" || text == "gamma" || text == std::string(200000, 'x')) << cut;
        }
      }
    } catch (const SqliteError& e) {
      EXPECT_TRUE(e.Damaged()) << cut << ": " << e.what();
    }
  }

  const std::string garbage = FreshPath("journal_garbage.db");
  std::ofstream(garbage, std::ios::binary) << std::string(100000, '\x5A');
  // Open and Read are both inside, so it doesn't matter which of them notices that this is no
  // database.
  EXPECT_THROW(
      {
        Journal journal = Journal::Open(garbage);
        journal.Read();
      },
      SqliteError);

  const std::string newer = FreshPath("journal_newer.db");
  {
    Journal journal = Journal::Open(newer);
  }
  // Opening alone has already created the version row, so this update finds one to change. The
  // temporary connection closes before the journal is opened again.
  SqliteDb::Open(newer, false).Exec("UPDATE meta SET value = 99 WHERE key = 'version'");
  EXPECT_THROW(Journal::Open(newer), JournalTooNew);
}

}  // namespace
}  // namespace mirvane
