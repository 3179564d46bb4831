// The drop methods against real lists: headings, one item per file or per drag, the extension rule, the
// order.
#include "core/files/file_drop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/files/file_system.h"
#include "core/pictures/bmp_file.h"
#include "core/platform_error.h"
#include "fake_text_codec.h"
#include "list_test_support.h"

namespace mirvane {
namespace {

using testing::Limits;
using testing::Texts;
using testing::Titles;

// Binary mode keeps the CR LF pairs and zero bytes of a metafile as they are on disk. A missing
// file is recorded as a failure, but EXPECT does not leave the function, so the caller goes on
// with an empty string.
std::string Load(const char* name) {
  std::ifstream in(std::string(MIRVANE_TEST_DATA "/") + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing test data " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A whole bitmap file in memory: 16 pixel bytes make two rows of 8. With the 54 header bytes that
// BitmapHead cuts off, the file is 70 bytes long, which is what the cut at 60 further down relies
// on.
std::string SmallBmp() {
  DibImage dib;
  dib.width = 2;
  dib.height = 2;
  dib.pixels.assign(16, 0x5A);
  const std::vector<std::uint8_t> bytes = WriteBmp(dib);
  return std::string(AsChars(bytes));
}

// Filled by position in the tests, so the order of the fields matters: name, bytes, isFile, size,
// unicode. Trailing fields may be left out and keep their defaults.
struct FakeFile {
  std::string name;
  std::optional<std::string> bytes;  // nullopt: a folder, or a file that cannot be read
  bool isFile = true;
  std::uint64_t size{};      // the size the file claims, when it is not the bytes' own
  std::u16string unicode{};  // the name as the system spells it, when code page 932 cannot
};

// Stands in for the dropped names and logs which index was read and how. The logs are filled
// before a read can fail, so a refused read still counts. An index past the end throws
// std::out_of_range from at() instead of reading beyond the list.
class FakeDrop : public DroppedFiles {
 public:
  explicit FakeDrop(std::vector<FakeFile> files) : files_(std::move(files)) {}
  int Count() const override { return static_cast<int>(files_.size()); }
  std::string Name(int index) const override { return files_.at(index).name; }
  std::u16string UnicodeName(int index) const override { return files_.at(index).unicode; }
  bool IsFile(int index) const override { return files_.at(index).isFile; }
  // Two different refusals: missing bytes throw a FileError, while bytes over maxBytes come back
  // as nullopt, leaving the wording of that error to the caller. Exactly maxBytes is still taken.
  std::optional<std::string> ReadBytes(int index, std::size_t maxBytes) const override {
    reads.push_back(index);
    limits.push_back(maxBytes);
    const FakeFile& f = files_.at(index);
    if (!f.bytes) throw FileError(f.isFile ? "access denied" : "is a folder");
    if (f.bytes->size() > maxBytes) return std::nullopt;
    return f.bytes;
  }
  // Logged apart from the other reads, so a test can tell a look at the header from a read of the
  // contents.
  FileHead ReadHead(int index, std::size_t count) const override {
    heads.push_back(index);
    headCounts.push_back(count);
    const FakeFile& f = files_.at(index);
    if (!f.bytes) throw FileError(f.isFile ? "access denied" : "is a folder");
    // substr stops at the end of the bytes, so a short file gives a short head, not an error. A
    // size of 0 stands for the real length; any other value lets a few bytes pose as a file of
    // gigabytes.
    return {f.bytes->substr(0, count), f.size != 0 ? f.size : f.bytes->size()};
  }
  // Shares the reads log with ReadBytes but adds nothing to limits, since it is handed a buffer,
  // not a maximum.
  void ReadAt(int index, std::uint64_t offset, std::span<std::uint8_t> into) const override {
    reads.push_back(index);
    const FakeFile& f = files_.at(index);
    if (!f.bytes) throw FileError("access denied");
    // The offset is tested first so that the unsigned subtraction cannot wrap: 54 bytes at offset
    // 60 would otherwise leave a huge remainder and let the copy run past the end.
    if (offset > f.bytes->size() || into.size() > f.bytes->size() - offset)
      throw FileError("the file ended early");
    std::copy_n(f.bytes->data() + offset, into.size(), into.data());
  }
  // Fails only for an entry that is not a file and whose name ends in "broken"; a file of that
  // name still gets its icon. The contents are not consulted, so an entry without bytes has an
  // icon too.
  Picture IconPicture(int index) const override {
    if (!files_.at(index).isFile && files_.at(index).name.ends_with("broken")) throw PlatformError("no icon");
    DibImage icon;
    icon.width = 32;
    icon.height = 32;
    icon.pixels.assign(icon.Stride() * 32, 0xFF);
    return Picture{icon};
  }

  // Mutable because the interface's read methods are const. Holds the indexes from ReadBytes and
  // ReadAt together, in call order.
  mutable std::vector<int> reads;
  mutable std::vector<int> heads;
  // Runs in step with heads: one requested length for each ReadHead call.
  mutable std::vector<std::size_t> headCounts;
  // One entry per ReadBytes call, so it is shorter than reads as soon as ReadAt has been used.
  mutable std::vector<std::size_t> limits;

 private:
  std::vector<FakeFile> files_;
};

// The main window's part: texts to the current list, pictures to the graphic history, at the top.
struct ListTarget : DropTarget {
  // Each item goes in at the top, so a finished list reads in the reverse of the drop order, with
  // the last file at index 0.
  void AddText(CapturedText text) override { AddTextItem(texts, std::move(text), Position::Top, Limits()); }
  void AddPicture(Picture picture, std::string title) override {
    AddGraphicItem(pictures, std::move(picture), title, Position::Top, Limits());
  }
  TextList texts;
  GraphicList pictures;
};

// The first heading goes before files, the second before folders.
const DropHeadings kDefaultHeadings{"[FILE]", "[DIR]"};
const testing::FakeTextCodec kCodec;

// Texts and pictures alternate in the drop, so each list must come out in reverse order on its
// own: c, b, a for the texts and box, frame, pic for the pictures.
TEST(FileDrop, ContentMethodPutsTheLastFileOnTopAndPicturesInTheGraphicHistory) {
  // The ".jpg" bytes hold a zero, so their length is given as 7; without it the string would end
  // after three bytes.
  FakeDrop drop({{"C:\\d\\a.txt", "alpha"},
                 {"C:\\d\\pic.BMP", SmallBmp()},
                 {"C:\\d\\b.jpg", std::string("\xFF\xD8\xFF\0raw", 7)},
                 {"C:\\d\\frame.emf", Load("metafile/frame_100x50.emf")},
                 {"C:\\d\\box.Wmf", Load("metafile/box_96x48.wmf")},
                 {"C:\\d\\c.txt", "gamma\r\n"}});
  ListTarget target;
  DropFiles(DropMethod::Content, drop, kDefaultHeadings, kCodec, target);

  // A ".jpg" is not one of the three picture kinds: its raw bytes become a text.
  EXPECT_EQ(Texts(target.texts),
            (std::vector<std::string>{"gamma\r\n", std::string("\xFF\xD8\xFF\0raw", 7), "alpha"}));
  // Titles are the file names without their folders, in the case they were dropped with, though
  // the extension is matched without regard to case.
  EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"box.Wmf", "frame.emf", "pic.BMP"}));
  EXPECT_TRUE(target.pictures.Record(2).Picture.IsBitmap());
  EXPECT_EQ(target.pictures.Record(0).Picture.Meta().form, Metafile::Form::Placeable);
  EXPECT_EQ(target.pictures.Record(1).Picture.Meta().form, Metafile::Form::Enhanced);
  // The bitmap's pixels are read straight into the picture, after its header.
  EXPECT_EQ(drop.limits,
            (std::vector<std::size_t>{kMaxDroppedTextBytes, kMaxDroppedTextBytes, kMaxDroppedTextBytes}));
  // Index 1 is the bitmap, logged by ReadAt without a limit, hence four reads against three
  // limits. The metafiles at 3 and 4 are absent: both fit in the first head, so that one call
  // brought the whole file.
  EXPECT_EQ(drop.reads, (std::vector<int>{0, 1, 2, 5}));
  EXPECT_EQ(drop.heads, (std::vector<int>{1, 3, 4}));
}

// Only the last extension of the file name counts, whatever its case. A name that is nothing but
// an extension, such as ".bmp", still has one.
TEST(FileDrop, ExtensionRule) {
  const struct {
    const char* path;
    std::optional<PictureFileKind> kind;
  } cases[] = {
      {"C:\\a.bmp", PictureFileKind::Bitmap},
      {"C:\\a.bMp", PictureFileKind::Bitmap},
      {"C:\\a.WMF", PictureFileKind::Metafile},
      {"C:\\a.emf", PictureFileKind::Metafile},
      {"C:\\.bmp", PictureFileKind::Bitmap},
      {"C:\\a.bmp.txt", std::nullopt},
      {"C:\\a.bmpx", std::nullopt},
      {"C:\\a.ico", std::nullopt},
      {"C:\\a.jpg", std::nullopt},
      {"C:\\pics.bmp\\readme", std::nullopt},  // the folder's extension is not the file's
      {"C:\\bmp", std::nullopt},
      // "ソ" ends in the byte "\": it is not a separator.
      {"C:\\\x83\x5C.emf", PictureFileKind::Metafile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PictureKindOfName(c.path), c.kind);
  }
  // The two bytes 83 5C are one Shift-JIS character. A search for the last 5C byte would cut
  // inside it and return ".emf".
  EXPECT_EQ(FileNameOfPath("C:\\d\\\x83\x5C.emf"), "\x83\x5C.emf");
  // A path without a separator comes back whole.
  EXPECT_EQ(FileNameOfPath("noFolder.txt"), "noFolder.txt");
}

// AllPaths makes one text with the names in drop order, a CR LF after each. EachPath makes one
// item per name, and adding at the top turns the order round. An empty heading leaves the bare
// path.
TEST(FileDrop, PathMethodsWithHeadings) {
  const std::vector<FakeFile> files{
      {"C:\\a.txt", "", true}, {"C:\\b.txt", "", true}, {"C:\\d", std::nullopt, false}};
  const struct {
    DropMethod method;
    DropHeadings headings;
    std::vector<std::string> texts;
  } cases[] = {
      {DropMethod::AllPaths, kDefaultHeadings, {"[FILE]C:\\a.txt\r\n[FILE]C:\\b.txt\r\n[DIR]C:\\d\r\n"}},
      {DropMethod::AllPaths, {"", ""}, {"C:\\a.txt\r\nC:\\b.txt\r\nC:\\d\r\n"}},
      {DropMethod::EachPath,
       kDefaultHeadings,
       {"[DIR]C:\\d\r\n", "[FILE]C:\\b.txt\r\n", "[FILE]C:\\a.txt\r\n"}},
      {DropMethod::EachPath, {"F:", "D:"}, {"D:C:\\d\r\n", "F:C:\\b.txt\r\n", "F:C:\\a.txt\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    FakeDrop drop(files);
    ListTarget target;
    DropFiles(c.method, drop, c.headings, kCodec, target);
    EXPECT_EQ(Texts(target.texts), c.texts);
    // The path methods work from names alone. The folder has no bytes, so reading it would throw.
    EXPECT_TRUE(drop.reads.empty());
    EXPECT_EQ(target.pictures.Count(), 0);
  }
}

// A name code page 932 cannot spell shows with "?" in the Shift-JIS form; the text keeps the
// name as the system gave it, as a copied text does, so the path pasted back is the real one.
// Outside the test macros, which spell their arguments in code page 932.
const std::u16string kBentName = u"C:\\été\\😀.txt";
// What the text of bom.txt must be in UTF-16, without the byte order mark.
const std::u16string kUtf8Text = u"日本語のテキスト😀";

// The system's spelling is kept in Original only where the Shift-JIS text loses something; an
// empty Original means Text is already exact.
TEST(FileDrop, PathTextsKeepNamesCodePage932CannotSpell) {
  // The 0 in the second entry only fills the size field to reach the unicode name after it; it
  // leaves the size at that of the bytes.
  const std::vector<FakeFile> files{
      {"C:\\a.txt", "", true}, {"C:\\?t?\\??.txt", "", true, 0, kBentName}, {"C:\\d", std::nullopt, false}};
  ListTarget each;
  DropFiles(DropMethod::EachPath, FakeDrop(files), kDefaultHeadings, kCodec, each);
  // ASSERT, not EXPECT: the records read below would not exist if the count were wrong.
  ASSERT_EQ(each.texts.Count(), 3);
  EXPECT_EQ(each.texts.Record(1).Text, "[FILE]C:\\?t?\\??.txt\r\n");
  EXPECT_EQ(each.texts.Record(1).Original, u"[FILE]" + kBentName + u"\r\n");
  EXPECT_TRUE(each.texts.Record(0).Original.empty());
  EXPECT_TRUE(each.texts.Record(2).Original.empty());

  ListTarget all;
  DropFiles(DropMethod::AllPaths, FakeDrop(files), kDefaultHeadings, kCodec, all);
  ASSERT_EQ(all.texts.Count(), 1);
  EXPECT_EQ(all.texts.Record(0).Text, "[FILE]C:\\a.txt\r\n[FILE]C:\\?t?\\??.txt\r\n[DIR]C:\\d\r\n");
  // One name that cannot be spelled is enough for the joined text to carry an Original, and that
  // Original holds all the lines, not just the one that needs it.
  EXPECT_EQ(all.texts.Record(0).Original, u"[FILE]C:\\a.txt\r\n[FILE]" + kBentName + u"\r\n[DIR]C:\\d\r\n");
}

// Four encodings in one drop: UTF-8 with a mark, UTF-8 without one, UTF-16 with a mark, and
// Shift-JIS. All must end as code page 932 text.
TEST(FileDrop, ContentMethodReadsUtf8AndUtf16Files) {
  const std::u8string utf8 = u8"日本語のテキスト😀";
  const std::u8string plain = u8"テキスト";
  // In wide.txt the mark FF FE announces low byte first, so E5 65 and 2C 67 are read as 65E5 and
  // 672C, the two characters "日本".
  FakeDrop drop({{"C:\\bom.txt", "\xEF\xBB\xBF" + std::string(utf8.begin(), utf8.end())},
                 {"C:\\plain.txt", std::string(plain.begin(), plain.end())},
                 {"C:\\wide.txt", std::string("\xFF\xFE\xE5\x65\x2C\x67", 6)},
                 {"C:\\sjis.txt", "日本語"}});
  ListTarget target;
  DropFiles(DropMethod::Content, drop, kDefaultHeadings, kCodec, target);
  // The last file is on top, so bom.txt is at index 3. Its closing emoji takes two UTF-16 units
  // and shows as two question marks.
  EXPECT_EQ(Texts(target.texts),
            (std::vector<std::string>{"日本語", "日本", "テキスト", "日本語のテキスト??"}));
  for (const int i : {0, 1, 2}) EXPECT_TRUE(target.texts.Record(i).Original.empty());
  EXPECT_EQ(target.texts.Record(3).Original, kUtf8Text);
}

// After the first drop b.txt is above a.txt. Dropping a.txt again lifts the existing item instead
// of adding a copy, so the list still has two items, in the other order.
TEST(FileDrop, AFileDroppedAgainMovesItsEarlierItemToTheTop) {
  ListTarget target;
  DropFiles(DropMethod::EachPath, FakeDrop({{"C:\\a.txt", ""}, {"C:\\b.txt", ""}}), kDefaultHeadings, kCodec,
            target);
  DropFiles(DropMethod::EachPath, FakeDrop(std::vector<FakeFile>{{"C:\\a.txt", ""}}), kDefaultHeadings,
            kCodec, target);
  EXPECT_EQ(Texts(target.texts), (std::vector<std::string>{"[FILE]C:\\a.txt\r\n", "[FILE]C:\\b.txt\r\n"}));
}

TEST(FileDrop, IconMethodTitlesEachPictureWithItsFileName) {
  FakeDrop drop({{"C:\\d\\a.txt", "x"}, {"C:\\folder", std::nullopt, false}});
  ListTarget target;
  DropFiles(DropMethod::Icon, drop, kDefaultHeadings, kCodec, target);
  EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"folder", "a.txt"}));
  EXPECT_EQ(target.texts.Count(), 0);
  // An icon needs no contents, so the folder without bytes gets its picture as a file does.
  EXPECT_TRUE(drop.reads.empty());
}

// The bad entry sits at index 2 of four. What came before it stays in the lists, the entry after
// it is not touched, and the error from the fake arrives as a DropError that names the file.
TEST(FileDrop, AFailureKeepsWhatWasAddedAndSkipsTheRestNamingTheFile) {
  // One byte past the limit, the smallest size that must be refused.
  const std::string tooLarge(kMaxDroppedTextBytes + 1, 'x');
  // The reason is only a fragment to look for in the message. The cut bitmap keeps 60 of its 70
  // bytes: a complete header and 6 of its 16 pixel bytes, so the failure comes from the pixels,
  // not the header.
  const struct {
    DropMethod method;
    FakeFile bad;
    const char* reason;
  } cases[] = {
      {DropMethod::Content, {"C:\\locked.txt", std::nullopt}, "access denied"},
      {DropMethod::Content, {"C:\\folder", std::nullopt, false}, "is a folder"},
      {DropMethod::Content, {"C:\\big.log", tooLarge}, "64 MB"},
      {DropMethod::Content, {"C:\\bad.bmp", "BM\x10\0\0\0"}, "ビットマップ"},
      {DropMethod::Content, {"C:\\cut.bmp", SmallBmp().substr(0, 60)}, "途中で切れています"},
      // A metafile under a bitmap's name is refused, not taken by its content.
      {DropMethod::Content, {"C:\\meta.bmp", Load("metafile/frame_100x50.emf")}, "ビットマップ"},
      {DropMethod::Content, {"C:\\bitmap.emf", SmallBmp()}, "メタファイル"},
      {DropMethod::Content, {"C:\\empty.wmf", ""}, "メタファイル"},
      {DropMethod::Icon, {"C:\\broken", std::nullopt, false}, "no icon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.name);
    FakeDrop drop(
        {{"C:\\first.txt", "first"}, {"C:\\one.bmp", SmallBmp()}, c.bad, {"C:\\after.txt", "after"}});
    ListTarget target;
    // Caught by hand because the message has to be examined. A FileError or PlatformError that got
    // through unconverted would not match the handler and would fail the test.
    try {
      DropFiles(c.method, drop, kDefaultHeadings, kCodec, target);
      ADD_FAILURE() << "the drop did not fail";
    } catch (const DropError& e) {
      const std::string message = e.what();
      // rfind with position 0 tests for a prefix: the path must open the message, followed by CR
      // LF.
      EXPECT_EQ(message.rfind(c.bad.name + "\r\n", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // Both logs are searched for index 3, since contents can be reached through a head as well as
    // a full read.
    for (const std::vector<int>* read : {&drop.reads, &drop.heads}) {
      EXPECT_EQ(std::count(read->begin(), read->end(), 3), 0) << "a name after the failure was read";
    }
    // Under Content the two good entries split into a text and a picture; under Icon both become
    // pictures, the later one on top.
    if (c.method == DropMethod::Content) {
      EXPECT_EQ(Texts(target.texts), (std::vector<std::string>{"first"}));
      EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"one.bmp"}));
    } else {
      EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"one.bmp", "first.txt"}));
    }
  }
}

// The header of a 32-bit bitmap of width x height, without its pixels.
std::string BitmapHead(std::uint32_t width, std::uint32_t height) {
  std::string head = SmallBmp().substr(0, 54);
  // Width is at offset 18 and height at 22, low byte first: 10000 is 2710 in hex and is stored as
  // 10 27 00 00.
  for (int i = 0; i < 4; ++i) {
    head[18 + i] = static_cast<char>(width >> (8 * i));
    head[22 + i] = static_cast<char>(height >> (8 * i));
  }
  return head;
}

// A huge bitmap is refused from its header: its pixels are never read, and the
// user is told which file and why, in the program's language.
TEST(FileDrop, ABitmapOverThePixelLimitIsRefusedBeforeItsPixelsAreRead) {
  // The limit is 50 million pixels. 10000 x 5001 is 50,010,000 and refused; 10000 x 5000 is
  // exactly 50,000,000 and goes on to the pixel read.
  const struct {
    std::uint32_t width, height;
    const char* reason;
  } cases[] = {
      {10000, 5001,
       "画像が大きすぎるため取り込めません（10000 × 5001 ピクセル。取り込めるのは 5000 "
       "万ピクセルまでです）。"},
      {200000, 100000, "画像が大きすぎるため取り込めません（200000 × 100000 ピクセル。"},
      // At the limit the size passes; the fake holds only the header, so the pixels are missing.
      {10000, 5000, "the file ended early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Widened to 64 bits before multiplying: 200000 x 100000 x 4 is 80,000,000,000, far beyond 32
    // bits.
    const std::uint64_t size = 54 + std::uint64_t{c.width} * c.height * 4;
    FakeDrop drop({{"C:\\d\\huge.bmp", BitmapHead(c.width, c.height), true, size}});
    ListTarget target;
    try {
      DropFiles(DropMethod::Content, drop, kDefaultHeadings, kCodec, target);
      ADD_FAILURE() << "the bitmap was taken";
    } catch (const DropError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("C:\\d\\huge.bmp\r\n", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // At the limit one ReadAt is attempted and fails, as the fake holds nothing after the header.
    // The refused sizes must not get that far.
    EXPECT_EQ(drop.reads.size(), c.height == 5000 ? 1u : 0u);
    EXPECT_EQ(target.pictures.Count(), 0);
  }
}

// Writes low byte first over four bytes that must already be there; indexing does not make the
// string longer.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A metafile is refused from its header when that says it is past the limit, and is read only
// as far as its header says it goes: neither a 2 GB metafile nor what trails a small one is read.
TEST(FileDrop, AMetafileIsReadOnlyAsFarAsItsHeaderSaysWithinTheLimit) {
  const std::string emf = Load("metafile/frame_100x50.emf"), wmf = Load("metafile/box_96x48.wmf");
  std::string hugeEmf = emf, hugeWmf = wmf;
  Put32(hugeEmf, 48, 0x80000000u);      // nBytes
  // The 22 bytes are the placeable header in front of the real one. The size counts 16-bit words,
  // so 0x40000000 means 0x80000000 bytes, the same 2 GB as the other case.
  Put32(hugeWmf, 22 + 6, 0x40000000u);  // the metafile's size in 16-bit words
  for (const auto& [name, bytes] : {std::pair{"C:\\big.emf", hugeEmf}, std::pair{"C:\\big.wmf", hugeWmf}}) {
    SCOPED_TRACE(name);
    // The claimed file size covers what either header announces, so the file is not simply shorter
    // than its header says.
    FakeDrop drop({{name, bytes, true, 0x80000000ull + 22}});
    ListTarget target;
    try {
      DropFiles(DropMethod::Content, drop, kDefaultHeadings, kCodec, target);
      ADD_FAILURE() << "the metafile was taken";
    } catch (const DropError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(name) + "\r\nファイルが大きすぎるため、画像として取り込めません。");
    }
    EXPECT_EQ(drop.headCounts, (std::vector<std::size_t>{4096}));
    EXPECT_TRUE(drop.reads.empty());
  }

  // 8000 bytes of comment between the header and the end record, then 5000 bytes of something else.
  std::string commented = emf.substr(0, 96);
  // 8 bytes for the record's type and size, then 7992 of filling, make the 8000 bytes entered as
  // its length.
  commented += std::string(8, '\0') + std::string(7992, 'c');
  Put32(commented, 96, 70);  // EMR_GDICOMMENT
  Put32(commented, 100, 8000);
  commented += emf.substr(96);
  // The header's total must grow with the inserted record, or the read would stop before the end
  // record. The 5000 bytes appended next are left out of it.
  Put32(commented, 48, static_cast<std::uint32_t>(commented.size()));
  FakeDrop drop({{"C:\\long.emf", commented + std::string(5000, 'x')}});
  ListTarget target;
  DropFiles(DropMethod::Content, drop, kDefaultHeadings, kCodec, target);
  ASSERT_EQ(target.pictures.Count(), 1);
  EXPECT_EQ(target.pictures.Record(0).Picture.Meta().bytes,
            std::vector<std::uint8_t>(commented.begin(), commented.end()));
  // The first head of 4096 bytes is too short for this metafile, so a second asks for exactly the
  // length the header gives. The trailing bytes are never requested.
  EXPECT_EQ(drop.headCounts, (std::vector<std::size_t>{4096, commented.size()}));
}

// The accepting side of the boundary: one byte more is the refused big.log above.
TEST(FileDrop, ATextOfExactlyTheLimitIsTaken) {
  FakeDrop drop({{"C:\\edge.txt", std::string(kMaxDroppedTextBytes, 'y')}});
  ListTarget target;
  DropFiles(DropMethod::Content, drop, kDefaultHeadings, kCodec, target);
  ASSERT_EQ(target.texts.Count(), 1);
  EXPECT_EQ(target.texts.Record(0).Text.size(), kMaxDroppedTextBytes);
}

// A list block as another program hands it over: the header, then the names as they come.
std::vector<std::uint8_t> FileListBlock(bool wide, std::vector<std::uint8_t> names,
                                        std::uint32_t offset = 20) {
  // The names move behind a 20-byte header, which is why 20 is the default offset.
  std::vector<std::uint8_t> block = std::move(names);
  block.insert(block.begin(), 20, 0);
  // Only the lowest byte of the offset is written, so a case must keep it below 256.
  block[0] = static_cast<std::uint8_t>(offset);
  // The flag at byte 16 says whether the names are UTF-16 or ANSI.
  block[16] = wide ? 1 : 0;
  return block;
}

// Each name ends in a zero character and an empty name closes the list, so "a", "b" needs the
// bytes a 0 b 0 0. In UTF-16 both bytes of a unit must be zero: 00 30 is a character, not an end.
TEST(FileDrop, AFileListMustEndInsideItsBlock) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> block;
    bool complete;
  } cases[] = {
      {"two ANSI names", FileListBlock(false, {'a', 0, 'b', 0, 0}), true},
      {"two UTF-16 names", FileListBlock(true, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}), true},
      {"an empty list", FileListBlock(false, {0}), true},
      {"a UTF-16 character with a zero low byte", FileListBlock(true, {0, 0x30, 0, 0, 0, 0}), true},
      {"a name without its end", FileListBlock(false, {'a', 'b'}), false},
      {"a list without its closing empty name", FileListBlock(false, {'a', 0}), false},
      {"UTF-16 names cut in the middle of the end", FileListBlock(true, {'a', 0, 0, 0, 0}), false},
      {"names starting past the block", FileListBlock(false, {'a', 0, 0}, 200), false},
      {"names starting inside the header", FileListBlock(false, {0, 0}, 4), false},
      {"a block shorter than the header", std::vector<std::uint8_t>(12, 0), false},
  };
  // The offset is checked at both ends: 200 lies past a block of 23 bytes, and 4 points into the
  // 20-byte header. A block of 12 bytes cannot even hold the header.
  for (const auto& c : cases) EXPECT_EQ(IsCompleteFileList(c.block), c.complete) << c.what;
}

// Icon is the method that yields nothing but pictures; Content can also bring texts, and the path
// methods bring only texts.
TEST(FileDrop, OnlyTheIconMethodMayDropOnTheGraphicTab) {
  EXPECT_FALSE(MethodAllowedOnGraphicTab(DropMethod::Content));
  EXPECT_TRUE(MethodAllowedOnGraphicTab(DropMethod::Icon));
  EXPECT_FALSE(MethodAllowedOnGraphicTab(DropMethod::EachPath));
  EXPECT_FALSE(MethodAllowedOnGraphicTab(DropMethod::AllPaths));
}

}  // namespace
}  // namespace mirvane
