// Clipboard monitoring: which notifications arm the timer, what the timer takes, and the viewer chain link.
#include "core/history/clipboard_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform_error.h"
#include "fake_text_codec.h"

namespace mirvane {
namespace {

// A clipboard whose every read must come inside an open session.
class FakeClipboard : public ClipboardSource {
 public:
  std::optional<std::string> text;
  std::optional<Picture> picture;
  bool pictureUnreadable = false;
  bool privateMark = false;
  std::map<Kept, std::string> formats;
  // The limit passed with each read, so a test can check that the caller hands its own bound down
  // to the clipboard.
  std::map<Kept, std::size_t> askedLimit;
  std::string owner = "C:\\Windows\\notepad.exe";
  int busyOpens = 0;       // the next opens that fail, another program holding the clipboard
  int movesWhileRead = 0;  // the next reads during which the content changes
  // The value itself does not matter, only whether it changes between the start and the end of a
  // read.
  std::uint32_t sequence = 7;
  // Counts successful opens only; an attempt that finds the clipboard busy is left out.
  int opens = 0;

  bool Open() override {
    if (busyOpens > 0) {
      --busyOpens;
      return false;
    }
    // A caller that reads again has to close the session first, or the test fails here.
    EXPECT_FALSE(open_) << "opened twice";
    open_ = true;
    ++opens;
    return true;
  }
  void Close() override { open_ = false; }
  std::uint32_t Sequence() override { return sequence; }
  std::string OwnerProgram() override { return InSession(owner); }
  bool HasText() override { return InSession(text.has_value()); }
  CapturedText ReadText() override {
    // The content changes before the text is handed over, so the caller sees another sequence
    // number after the read than before it.
    Moved();
    return {InSession(*text), {}};
  }
  bool HasPicture() override { return InSession(picture.has_value()); }
  Picture ReadPicture() override {
    Moved();
    if (pictureUnreadable) throw PlatformError("クリップボードを開けません");
    return InSession(*picture);
  }
  bool IsPrivate() override { return InSession(privateMark); }
  bool Offers(Kept format) override { return InSession(formats.count(format) != 0); }
  std::optional<std::string> ReadFormat(Kept format, std::size_t limit) override {
    // Noted before the lookup, so the limit is on record even when the read yields nothing.
    askedLimit[format] = limit;
    const auto it = formats.find(format);
    // The session check comes first in the condition, so it also runs for a format that is not
    // there. A block over the limit looks the same to the caller as a missing one.
    if (!InSession(it != formats.end()) || it->second.size() > limit) return std::nullopt;
    return it->second;
  }
  bool IsOpen() const { return open_; }

 private:
  // Answers pass through here so that a read outside the session fails the test. The argument is
  // evaluated before the check, so ReadText and ReadPicture need their content to be set
  // beforehand.
  template <typename T>
  T InSession(T value) {
    EXPECT_TRUE(open_) << "read outside the session";
    return value;
  }
  // Each read uses up one move: with movesWhileRead at 2, the first two reads are disturbed and
  // the third holds still.
  void Moved() {
    if (movesWhileRead > 0) {
      --movesWhileRead;
      ++sequence;
    }
  }
  bool open_ = false;
};

class FakeForeground : public ForegroundWindow {
 public:
  std::string className = "Notepad";
  std::string title = "(無題) - メモ帳";
  // Lets a test show that the window was not asked when the answer could not matter.
  int classNameAsked = 0;

  std::string ClassName() override {
    ++classNameAsked;
    return className;
  }
  std::string Title() override { return title; }
};

// Texts, originals and formats grow together, so the same index in all three belongs to one
// capture.
class RecordingSink : public CaptureSink {
 public:
  std::vector<std::string> texts;
  std::vector<std::u16string> originals;
  std::vector<std::shared_ptr<const ClipFormats>> formats;
  std::vector<std::pair<Picture, std::string>> pictures;
  bool failPictures = false;

  void AddText(CapturedText text, std::shared_ptr<const ClipFormats> kept) override {
    texts.push_back(std::move(text.Text));
    originals.push_back(std::move(text.Original));
    formats.push_back(std::move(kept));
  }
  void AddPicture(const Picture& picture, std::string title) override {
    // Throws before anything is recorded, like a list that could not take the picture.
    if (failPictures) throw std::runtime_error("out of resources");
    pictures.emplace_back(picture, std::move(title));
  }
};

// The flag says whether pictures are wanted, and the null pointer means that no program is
// excluded.
constexpr CaptureRules kPictures{true, nullptr};
constexpr CaptureRules kTextsOnly{false, nullptr};

Picture SmallBitmap() {
  DibImage dib;
  dib.width = 1;
  dib.height = 1;
  dib.pixels = {0x10, 0x20, 0x30, 0x00};
  return Picture{dib};
}

// Three of the flags suppress the timer by themselves. WordSkip does so only when the foreground
// class is OPUSAPP, compared as a whole and without regard to case, so OPUSAPP2 and an empty class
// still arm it.
TEST(ClipWatch, NotificationArmsTheTimerOnlyWhenNothingSuppressesIt) {
  const struct {
    ClipWatchState state;
    const char* foregroundClass;
    bool arms;
  } cases[] = {
      {{}, "OPUSAPP", true},
      {{.ClipViewStop = true}, "Notepad", false},
      {{.FEditMode = true}, "Notepad", false},
      {{.FClipWriting = true}, "Notepad", false},
      {{.WordSkip = true}, "Notepad", true},
      {{.WordSkip = true}, "OPUSAPP", false},
      {{.WordSkip = true}, "OpusApp", false},
      {{.WordSkip = true}, "opusapp", false},
      {{.WordSkip = true}, "OPUSAPP2", true},
      {{.WordSkip = true}, "", true},
  };
  for (const auto& c : cases) {
    FakeForeground foreground;
    foreground.className = c.foregroundClass;
    EXPECT_EQ(ShouldArmClipTimer(c.state, foreground), c.arms) << c.foregroundClass;
    // Without WordSkip the state alone decides, so the window must not be asked for its class at
    // all.
    if (!c.state.WordSkip) {
      EXPECT_EQ(foreground.classNameAsked, 0);
    }
  }
}

TEST(ClipCapture, TextIsTakenBeforeAnyPictureEvenWhenEmpty) {
  // The empty string shows that a text wins by being offered, not by having content.
  for (const char* text : {"コピーした文", ""}) {
    FakeClipboard clipboard;
    clipboard.text = text;
    clipboard.picture = SmallBitmap();
    FakeForeground foreground;
    RecordingSink sink;
    CaptureClipboard(clipboard, foreground, kPictures, sink);
    EXPECT_EQ(sink.texts, std::vector<std::string>{text});
    EXPECT_TRUE(sink.pictures.empty());
  }
}

TEST(ClipCapture, PictureIsTakenWithTheForegroundTitleOnlyWhenWanted) {
  FakeClipboard clipboard;
  clipboard.picture = SmallBitmap();
  FakeForeground foreground;
  // An empty title is passed on unchanged; the substitute for it is put in later, when the picture
  // is added to a list.
  foreground.title = "";
  RecordingSink sink;

  CaptureClipboard(clipboard, foreground, kTextsOnly, sink);
  EXPECT_TRUE(sink.pictures.empty());

  CaptureClipboard(clipboard, foreground, kPictures, sink);
  ASSERT_EQ(sink.pictures.size(), 1u);
  EXPECT_EQ(sink.pictures[0].first, SmallBitmap());
  EXPECT_EQ(sink.pictures[0].second, "");
  EXPECT_TRUE(sink.texts.empty());

  // With neither text nor picture on offer the sink is not called, so the counts stay as they
  // were.
  FakeClipboard nothing;
  CaptureClipboard(nothing, foreground, kPictures, sink);
  EXPECT_EQ(sink.pictures.size(), 1u);
  EXPECT_TRUE(sink.texts.empty());
}

TEST(ClipCapture, PrivateContentIsNeverTaken) {
  FakeClipboard clipboard;
  clipboard.privateMark = true;
  clipboard.text = "パスワード";
  clipboard.picture = SmallBitmap();
  FakeForeground foreground;
  RecordingSink sink;
  CaptureClipboard(clipboard, foreground, kPictures, sink);
  // With the text gone the picture would be next in line, and the mark has to stop that as well.
  clipboard.text.reset();
  CaptureClipboard(clipboard, foreground, kPictures, sink);
  EXPECT_TRUE(sink.texts.empty());
  EXPECT_TRUE(sink.pictures.empty());
}

// The first four bytes are read as a little-endian DWORD that must equal 1. A block of {1, 0, 0,
// 1} gives 0x01000001 and is refused, a block shorter than four bytes is refused whatever it
// holds, and bytes after the fourth are ignored.
TEST(ClipCapture, OnlyAWholeDwordOfOneAllowsTheHistory) {
  struct Case {
    std::vector<std::uint8_t> block;
    bool allows;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, true},  {{1, 0, 0, 0, 0, 0, 0, 0}, true},  // rounded up by the allocator
      {{0, 0, 0, 0}, false}, {{2, 0, 0, 0}, false},
      {{1, 0, 0, 1}, false}, {{}, false},
      {{1}, false},          {{1, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(AllowsClipboardHistory(c.block), c.allows) << c.block.size();
}

TEST(ClipCapture, PictureFailuresAreSwallowed) {
  FakeForeground foreground;
  {
    FakeClipboard clipboard;
    clipboard.picture = SmallBitmap();
    // Here the read itself throws, after the clipboard has already announced a picture.
    clipboard.pictureUnreadable = true;
    RecordingSink sink;
    EXPECT_NO_THROW(CaptureClipboard(clipboard, foreground, kPictures, sink));
    EXPECT_TRUE(sink.pictures.empty());
  }
  {
    FakeClipboard clipboard;
    clipboard.picture = SmallBitmap();
    RecordingSink sink;
    // Here the read succeeds and the sink throws, so the capture has to contain errors from both
    // sides.
    sink.failPictures = true;
    EXPECT_NO_THROW(CaptureClipboard(clipboard, foreground, kPictures, sink));
  }
  {
    FakeClipboard clipboard;
    clipboard.picture = Picture{};  // offered, but nothing usable came back
    RecordingSink sink;
    CaptureClipboard(clipboard, foreground, kPictures, sink);
    EXPECT_TRUE(sink.pictures.empty());
  }
}

TEST(ClipCapture, ABusyClipboardIsLeftForLaterAndAMovingContentIsReadAgain) {
  FakeForeground foreground;
  {
    FakeClipboard clipboard;
    clipboard.text = "あとで";
    // One failed open is enough to end the attempt: the first call reports Busy and gives the sink
    // nothing, and the second call takes the text.
    clipboard.busyOpens = 1;
    RecordingSink sink;
    EXPECT_EQ(CaptureClipboard(clipboard, foreground, kPictures, sink), CaptureOutcome::Busy);
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(CaptureClipboard(clipboard, foreground, kPictures, sink), CaptureOutcome::Done);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"あとで"});
    EXPECT_FALSE(clipboard.IsOpen());
  }
  // A content that changed while it was read is read again, whole; one that will not hold
  // still is left for later, with nothing taken.
  const struct {
    int moves;
    CaptureOutcome outcome;
    int opens;
    std::size_t taken;
  } cases[] = {
      {1, CaptureOutcome::Done, 2, 1}, {2, CaptureOutcome::Done, 3, 1}, {3, CaptureOutcome::Busy, 3, 0}};
  // The capture makes at most three attempts and opens the clipboard anew for each. One move costs
  // a second open, two cost a third, and three moves spoil every attempt, so the result is Busy.
  // The sink must not see a disturbed read, which is why the number taken is 1 or 0 and never
  // more.
  for (const auto& c : cases) {
    // Texts and pictures must both go through the same retry.
    for (const bool asText : {true, false}) {
      FakeClipboard clipboard;
      if (asText) {
        clipboard.text = "動く";
      } else {
        clipboard.picture = SmallBitmap();
      }
      clipboard.movesWhileRead = c.moves;
      RecordingSink sink;
      EXPECT_EQ(CaptureClipboard(clipboard, foreground, kPictures, sink), c.outcome) << c.moves;
      EXPECT_EQ(clipboard.opens, c.opens);
      EXPECT_EQ(sink.texts.size() + sink.pictures.size(), c.taken);
      EXPECT_FALSE(clipboard.IsOpen());
    }
  }
}

TEST(ClipCapture, AnExcludedProgramsContentIsNeverTaken) {
  // The list is separated by semicolons and compared with the file name at the end of the owner's
  // path, ignoring case: the entry Vault.exe also covers an owner given as vault.exe.
  const ExcludedApps excluded("KeePass.exe;Vault.exe");
  const CaptureRules rules{true, &excluded};
  FakeForeground foreground;
  for (const char* owner : {"C:\\Tools\\KeePass.exe", "vault.exe"}) {
    FakeClipboard clipboard;
    clipboard.owner = owner;
    clipboard.text = "秘密";
    RecordingSink sink;
    // The outcome is Done and not Busy: the content was dealt with by leaving it out, so there is
    // nothing to come back for.
    EXPECT_EQ(CaptureClipboard(clipboard, foreground, rules, sink), CaptureOutcome::Done);
    // Without a text the picture would be taken, so the exclusion has to hold for it too.
    clipboard.text.reset();
    clipboard.picture = SmallBitmap();
    CaptureClipboard(clipboard, foreground, rules, sink);
    EXPECT_TRUE(sink.texts.empty()) << owner;
    EXPECT_TRUE(sink.pictures.empty()) << owner;
  }
  // The default owner is not on the list, which shows that the rules do not block everything.
  FakeClipboard clipboard;
  clipboard.text = "公開";
  RecordingSink sink;
  CaptureClipboard(clipboard, foreground, rules, sink);
  EXPECT_EQ(sink.texts, std::vector<std::string>{"公開"});
}

// Builds a sound HTML block around the fragment. The head already has ten digits in every number,
// so filling in the real offsets does not change its length: 13 + 22 + 20 + 26 + 24 = 105 bytes,
// where the document starts.
std::string HtmlBlock(std::string_view fragment) {
  const std::string head =
      "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000000\r\nStartFragment:0000000000\r\n"
      "EndFragment:0000000000\r\n";
  std::string body =
      "<html><body><!--StartFragment-->" + std::string(fragment) + "<!--EndFragment--></body></html>";
  // Must give exactly ten digits, or the replacements below would shift the offsets that were just
  // computed.
  const auto at = [](std::size_t n) {
    std::string digits = std::to_string(n);
    return std::string(10 - digits.size(), '0') + digits;
  };
  std::string block = head;
  const std::size_t start = head.size();
  // The search takes the first match, so the fragment must not also occur in the wrapper before
  // it: the fragment <body> would be found at 6, inside the wrapper.
  const std::size_t fragStart = start + body.find(fragment);
  // The added 10, 8, 14 and 12 are the lengths of the keys with their colons and lead to the first
  // digit of each number.
  block.replace(block.find("StartHTML:") + 10, 10, at(start));
  block.replace(block.find("EndHTML:") + 8, 10, at(start + body.size()));
  block.replace(block.find("StartFragment:") + 14, 10, at(fragStart));
  block.replace(block.find("EndFragment:") + 12, 10, at(fragStart + fragment.size()));
  return block + body;
}

std::string DropBlock(const std::vector<std::u16string>& files) {
  const std::vector<std::uint8_t> bytes = WriteDropFiles(files);
  return std::string(bytes.begin(), bytes.end());
}

TEST(ClipCapture, ATextTakesItsHtmlAndRtfWhenSoundAndWithinTheLimit) {
  const testing::FakeTextCodec codec;
  const CaptureRules rules{true, nullptr, &codec};
  const std::string html = HtmlBlock("<b>表</b>");
  const std::string rtf = "{\\rtf1 {\\b table}}";
  const struct {
    const char* name;
    std::string html, rtf;
    std::string keptHtml, keptRtf;
  } cases[] = {
      {"both", html + std::string(3, '\0') + "garbage", rtf + '\0', html, rtf},
      {"lying header", "StartHTML:50\r\nEndHTML:900\r\nStartFragment:60\r\nEndFragment:70\r\n<html>", rtf, "",
       rtf},
      {"not rtf", html, "plain", html, ""},
      {"html over the limit", std::string(kMaxKeptFormatBytes + 1, '<'), rtf, "", rtf},
  };
  FakeForeground foreground;
  for (const auto& c : cases) {
    FakeClipboard clipboard;
    clipboard.text = "表";
    // Both formats are offered beside the text in every case, so an empty result means that one
    // was refused, not that it was missing.
    clipboard.formats = {{ClipboardSource::Kept::Html, c.html}, {ClipboardSource::Kept::Rtf, c.rtf}};
    RecordingSink sink;
    CaptureClipboard(clipboard, foreground, rules, sink);
    // A refused format costs neither the text nor the other format.
    ASSERT_EQ(sink.texts, std::vector<std::string>{"表"}) << c.name;
    // The limit goes to the clipboard with the request, so a block that is too large can be turned
    // down there before it is handed over.
    EXPECT_EQ(clipboard.askedLimit[ClipboardSource::Kept::Html], kMaxKeptFormatBytes);
    ASSERT_TRUE(sink.formats[0]) << c.name;
    EXPECT_EQ(sink.formats[0]->Html, c.keptHtml) << c.name;
    EXPECT_EQ(sink.formats[0]->Rtf, c.keptRtf) << c.name;
  }
  // A plain text keeps nothing beside it.
  FakeClipboard clipboard;
  clipboard.text = "plain";
  RecordingSink sink;
  CaptureClipboard(clipboard, foreground, rules, sink);
  // With nothing kept the sink gets a null pointer, not an empty ClipFormats.
  EXPECT_EQ(sink.formats, std::vector<std::shared_ptr<const ClipFormats>>{nullptr});
}

TEST(ClipCapture, CopiedFilesWithoutATextBecomeTheTextOfTheirPaths) {
  const testing::FakeTextCodec codec;
  const CaptureRules rules{true, nullptr, &codec};
  FakeForeground foreground;
  FakeClipboard clipboard;
  // The accented letters have no place in Shift-JIS, so the two forms of the captured text have to
  // differ.
  const std::vector<std::u16string> files = {u"C:\\docs\\a.txt", u"C:\\docs\\\u00E9t\u00E9.txt"};
  clipboard.formats = {{ClipboardSource::Kept::Files, DropBlock(files)},
                       {ClipboardSource::Kept::DropEffect, std::string("\x02\0\0\0", 4)}};
  RecordingSink sink;
  CaptureClipboard(clipboard, foreground, rules, sink);
  ASSERT_EQ(sink.texts.size(), 1u);
  // The paths are joined by line breaks. In the byte text each letter that cannot be represented
  // becomes a question mark, while the original and the file list keep the exact names.
  EXPECT_EQ(sink.texts[0], "C:\\docs\\a.txt\r\nC:\\docs\\?t?.txt");
  EXPECT_EQ(sink.originals[0], u"C:\\docs\\a.txt\r\nC:\\docs\\\u00E9t\u00E9.txt");
  EXPECT_EQ(sink.formats[0]->Files, files);
  EXPECT_EQ(sink.formats[0]->DropEffect, kDropEffectMove);

  // A broken list with no text takes nothing; private files are never taken.
  for (const bool broken : {true, false}) {
    FakeClipboard other;
    other.formats = {
        {ClipboardSource::Kept::Files, broken ? std::string("\x14\0\0\0", 4) : DropBlock(files)}};
    // Only the intact list carries the private mark, so each of the two is refused for a single
    // reason. The broken block is 4 bytes long although its offset says that the names start at
    // 20.
    other.privateMark = !broken;
    RecordingSink none;
    CaptureClipboard(other, foreground, rules, none);
    EXPECT_TRUE(none.texts.empty()) << broken;
  }
}

// The arguments are the viewer we pass messages to, the one leaving, and the one after it. Our
// link changes only when the first two are equal. 0 stands for no next viewer: it is taken over
// when the last one leaves, and stays when we are at the end ourselves.
TEST(ClipChain, NextViewerFollowsOnlyWhenItIsTheOneLeaving) {
  EXPECT_EQ(NextViewerAfterChainChange(0x100, 0x100, 0x200), 0x200u);
  EXPECT_EQ(NextViewerAfterChainChange(0x100, 0x100, 0), 0u);
  EXPECT_EQ(NextViewerAfterChainChange(0x100, 0x300, 0x400), 0x100u);
  EXPECT_EQ(NextViewerAfterChainChange(0, 0x300, 0x400), 0u);
}

}  // namespace
}  // namespace mirvane
