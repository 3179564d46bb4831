// The drop methods against real lists: headings, one item per file or per drag, the extension rule, the
// order.
#include "core/files/file_drop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/files/file_system.h"
#include "core/pictures/bmp_file.h"
#include "core/platform_error.h"
#include "list_test_support.h"

namespace mirvane {
namespace {

using testing::Limits;
using testing::Texts;
using testing::Titles;

std::string Load(const char* name) {
  std::ifstream in(std::string(MIRVANE_TEST_DATA "/") + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing test data " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string SmallBmp() {
  DibImage dib;
  dib.width = 2;
  dib.height = 2;
  dib.pixels.assign(16, 0x5A);
  const std::vector<std::uint8_t> bytes = WriteBmp(dib);
  return std::string(AsChars(bytes));
}

struct FakeFile {
  std::string name;
  std::optional<std::string> bytes;  // nullopt: a folder, or a file that cannot be read
  bool isFile = true;
};

class FakeDrop : public DroppedFiles {
 public:
  explicit FakeDrop(std::vector<FakeFile> files) : files_(std::move(files)) {}
  int Count() const override { return static_cast<int>(files_.size()); }
  std::string Name(int index) const override { return files_.at(index).name; }
  bool IsFile(int index) const override { return files_.at(index).isFile; }
  std::optional<std::string> ReadBytes(int index, std::size_t maxBytes) const override {
    reads.push_back(index);
    limits.push_back(maxBytes);
    const FakeFile& f = files_.at(index);
    if (!f.bytes) throw FileError(f.isFile ? "access denied" : "is a folder");
    if (f.bytes->size() > maxBytes) return std::nullopt;
    return f.bytes;
  }
  Picture IconPicture(int index) const override {
    if (!files_.at(index).isFile && files_.at(index).name.ends_with("broken")) throw PlatformError("no icon");
    DibImage icon;
    icon.width = 32;
    icon.height = 32;
    icon.pixels.assign(icon.Stride() * 32, 0xFF);
    return Picture{icon};
  }

  mutable std::vector<int> reads;
  mutable std::vector<std::size_t> limits;

 private:
  std::vector<FakeFile> files_;
};

// The main window's part: texts to the current list, pictures to the graphic history, at the top.
struct ListTarget : DropTarget {
  void AddText(std::string text) override { AddTextItem(texts, std::move(text), Position::Top, Limits()); }
  void AddPicture(Picture picture, std::string title) override {
    AddGraphicItem(pictures, std::move(picture), title, Position::Top, Limits());
  }
  TextList texts;
  GraphicList pictures;
};

const DropHeadings kDefaultHeadings{"[FILE]", "[DIR]"};

TEST(FileDrop, ContentMethodPutsTheLastFileOnTopAndPicturesInTheGraphicHistory) {
  FakeDrop drop({{"C:\\d\\a.txt", "alpha"},
                 {"C:\\d\\pic.BMP", SmallBmp()},
                 {"C:\\d\\b.jpg", std::string("\xFF\xD8\xFF\0raw", 7)},
                 {"C:\\d\\frame.emf", Load("metafile/frame_100x50.emf")},
                 {"C:\\d\\box.Wmf", Load("metafile/box_96x48.wmf")},
                 {"C:\\d\\c.txt", "gamma\r\n"}});
  ListTarget target;
  DropFiles(DropMethod::Content, drop, kDefaultHeadings, target);

  // A ".jpg" is not one of the three picture kinds: its raw bytes become a text.
  EXPECT_EQ(Texts(target.texts),
            (std::vector<std::string>{"gamma\r\n", std::string("\xFF\xD8\xFF\0raw", 7), "alpha"}));
  EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"box.Wmf", "frame.emf", "pic.BMP"}));
  EXPECT_TRUE(target.pictures.Record(2).Picture.IsBitmap());
  EXPECT_EQ(target.pictures.Record(0).Picture.Meta().form, Metafile::Form::Placeable);
  EXPECT_EQ(target.pictures.Record(1).Picture.Meta().form, Metafile::Form::Enhanced);
  EXPECT_EQ(drop.limits, (std::vector<std::size_t>{kMaxDroppedTextBytes, SIZE_MAX, kMaxDroppedTextBytes,
                                                   SIZE_MAX, SIZE_MAX, kMaxDroppedTextBytes}));
}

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
  EXPECT_EQ(FileNameOfPath("C:\\d\\\x83\x5C.emf"), "\x83\x5C.emf");
  EXPECT_EQ(FileNameOfPath("noFolder.txt"), "noFolder.txt");
}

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
    DropFiles(c.method, drop, c.headings, target);
    EXPECT_EQ(Texts(target.texts), c.texts);
    EXPECT_TRUE(drop.reads.empty());
    EXPECT_EQ(target.pictures.Count(), 0);
  }
}

TEST(FileDrop, AFileDroppedAgainMovesItsEarlierItemToTheTop) {
  ListTarget target;
  DropFiles(DropMethod::EachPath, FakeDrop({{"C:\\a.txt", ""}, {"C:\\b.txt", ""}}), kDefaultHeadings, target);
  DropFiles(DropMethod::EachPath, FakeDrop(std::vector<FakeFile>{{"C:\\a.txt", ""}}), kDefaultHeadings,
            target);
  EXPECT_EQ(Texts(target.texts), (std::vector<std::string>{"[FILE]C:\\a.txt\r\n", "[FILE]C:\\b.txt\r\n"}));
}

TEST(FileDrop, IconMethodTitlesEachPictureWithItsFileName) {
  FakeDrop drop({{"C:\\d\\a.txt", "x"}, {"C:\\folder", std::nullopt, false}});
  ListTarget target;
  DropFiles(DropMethod::Icon, drop, kDefaultHeadings, target);
  EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"folder", "a.txt"}));
  EXPECT_EQ(target.texts.Count(), 0);
  EXPECT_TRUE(drop.reads.empty());
}

TEST(FileDrop, AFailureKeepsWhatWasAddedAndSkipsTheRestNamingTheFile) {
  const std::string tooLarge(kMaxDroppedTextBytes + 1, 'x');
  const struct {
    DropMethod method;
    FakeFile bad;
    const char* reason;
  } cases[] = {
      {DropMethod::Content, {"C:\\locked.txt", std::nullopt}, "access denied"},
      {DropMethod::Content, {"C:\\folder", std::nullopt, false}, "is a folder"},
      {DropMethod::Content, {"C:\\big.log", tooLarge}, "64 MB"},
      {DropMethod::Content, {"C:\\bad.bmp", "BM\x10\0\0\0"}, "BMP:"},
      // A metafile under a bitmap's name is refused, not taken by its content.
      {DropMethod::Content, {"C:\\meta.bmp", Load("metafile/frame_100x50.emf")}, "BMP:"},
      {DropMethod::Content, {"C:\\bitmap.emf", SmallBmp()}, "metafile"},
      {DropMethod::Content, {"C:\\empty.wmf", ""}, "metafile"},
      {DropMethod::Icon, {"C:\\broken", std::nullopt, false}, "no icon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.name);
    FakeDrop drop(
        {{"C:\\first.txt", "first"}, {"C:\\one.bmp", SmallBmp()}, c.bad, {"C:\\after.txt", "after"}});
    ListTarget target;
    try {
      DropFiles(c.method, drop, kDefaultHeadings, target);
      ADD_FAILURE() << "the drop did not fail";
    } catch (const DropError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(c.bad.name + "\r\n", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(drop.reads.size(), c.method == DropMethod::Content ? 3u : 0u);
    if (c.method == DropMethod::Content) {
      EXPECT_EQ(Texts(target.texts), (std::vector<std::string>{"first"}));
      EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"one.bmp"}));
    } else {
      EXPECT_EQ(Titles(target.pictures), (std::vector<std::string>{"one.bmp", "first.txt"}));
    }
  }
}

TEST(FileDrop, ATextOfExactlyTheLimitIsTaken) {
  FakeDrop drop({{"C:\\edge.txt", std::string(kMaxDroppedTextBytes, 'y')}});
  ListTarget target;
  DropFiles(DropMethod::Content, drop, kDefaultHeadings, target);
  ASSERT_EQ(target.texts.Count(), 1);
  EXPECT_EQ(target.texts.Record(0).Text.size(), kMaxDroppedTextBytes);
}

// A list block as another program hands it over: the header, then the names as they come.
std::vector<std::uint8_t> FileListBlock(bool wide, std::vector<std::uint8_t> names,
                                        std::uint32_t offset = 20) {
  std::vector<std::uint8_t> block = std::move(names);
  block.insert(block.begin(), 20, 0);
  block[0] = static_cast<std::uint8_t>(offset);
  block[16] = wide ? 1 : 0;
  return block;
}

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
  for (const auto& c : cases) EXPECT_EQ(IsCompleteFileList(c.block), c.complete) << c.what;
}

TEST(FileDrop, OnlyTheIconMethodMayDropOnTheGraphicTab) {
  EXPECT_FALSE(MethodAllowedOnGraphicTab(DropMethod::Content));
  EXPECT_TRUE(MethodAllowedOnGraphicTab(DropMethod::Icon));
  EXPECT_FALSE(MethodAllowedOnGraphicTab(DropMethod::EachPath));
  EXPECT_FALSE(MethodAllowedOnGraphicTab(DropMethod::AllPaths));
}

}  // namespace
}  // namespace mirvane
