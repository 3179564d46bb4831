// The options dialog's record round trip, the custom file choice, the spinner and list rules, the examples.
#include "core/settings/option_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvane {
namespace {

// The first folder ends in a backslash and the second does not. Defaults are joined onto them as
// they stand, so dropping the first one's backslash would change every expected path built from
// it.
const SettingsContext kContext{"C:\\Mirvane\\", "C:\\WINDOWS"};
// Must equal the default GetCusFile for kContext. Storing with the standard file chosen writes
// this path into the record, so a different spelling would break the round trip of the defaults.
const std::string kStandardFile = "C:\\Mirvane\\Mirvane.txt";

Settings Defaults() { return DefaultSettings(kContext).settings; }

// A record of edge values: numbers beyond both ends, empty strings where the defaults have text,
// and choices the lists do not offer. GetCusNo, GetCusFile and GetUserFile must agree (slot 2
// holds D:\b.txt), because storing derives the number and the path from the selected list entry.
Settings Varied() {
  Settings s = Defaults();
  s.AppIcon = true;
  s.AutoPaste = false;
  s.PasteMode = 1;
  s.SaveGraphic = true;
  s.EditExText = "";
  s.MaxTCnt = 500;  // outside every range: shown and stored as the nearest end
  s.MultiEnter = false;
  s.MultiLine = "----";
  s.Infu = "";
  s.InfuE = "\x81\x76";
  s.MaxGCnt = 0;
  s.JPG = 100;
  s.MaxMCnt = -3;
  s.MaxmnuLen = 81;
  s.PopupDspMode = 7;  // not 0 reads as the mouse cursor and is stored back as 1
  s.GetUserFile = {"C:\\a.txt", "D:\\b.txt", ""};
  s.GetCusNo = 2;
  s.GetCusFile = "D:\\b.txt";
  s.AutoFile = "";
  // No list row stands for 9, so the combo shows -1. Storing with nothing selected leaves the 9 in
  // the record.
  s.AutoBmpex = 9;
  s.ActClick = -1;
  s.ActDblClick = 3;
  s.DropFold = "";
  return s;
}

// Stores into a copy of the original, not a blank record, so a value that StoreOptionControls
// leaves alone survives the trip.
Settings RoundTrip(const Settings& original) {
  Settings stored = original;
  StoreOptionControls(ControlsFromSettings(original), kStandardFile, stored);
  return stored;
}

TEST(OptionControls, ShowingThenOkWithoutChangesLeavesTheRecordEqual) {
  EXPECT_EQ(RoundTrip(Defaults()), Defaults());
  Settings varied = Varied();
  Settings expected = varied;
  expected.PopupDspMode = 1;
  // What the spinners show is what OK keeps.
  expected.MaxTCnt = 100;
  // The nearest end replaces each number out of range: 500 becomes 100, 0 and -3 become 1, 81
  // becomes 80.
  expected.MaxGCnt = 1;
  expected.MaxMCnt = 1;
  expected.MaxmnuLen = 80;
  EXPECT_EQ(RoundTrip(varied), expected);
}

TEST(OptionControls, ControlsShowTheRecord) {
  const OptionControls c = ControlsFromSettings(Varied());
  EXPECT_TRUE(c.optPIns);
  EXPECT_EQ(c.UpDownTCnt, (SpinnerValue{100}));
  EXPECT_EQ(c.UpDownGCnt.position, 1);
  EXPECT_EQ(c.UpDownJpg.position, 100);
  EXPECT_EQ(c.UpDownMCnt.position, 1);
  EXPECT_EQ(c.UpDownMLen.position, 80);
  EXPECT_TRUE(c.optPopDspM);
  // The format list counts from zero while AutoBmpex counts from one: 6 selects row 5 below, and 9
  // selects none. The click actions are used as row numbers directly, so 3 stays 3.
  EXPECT_EQ(c.cboExct, -1);
  EXPECT_EQ(c.cboActClick, -1);
  EXPECT_EQ(c.cboActDblClick, 3);
  EXPECT_TRUE(c.optUserFile);
  EXPECT_EQ(c.lstUserFile, (std::vector<std::string>{"C:\\a.txt", "D:\\b.txt"}));
  // Slot 2 is row 1 because slot 1 is filled; the empty third slot gets no row.
  EXPECT_EQ(c.lstUserFileIndex, 1);

  Settings jpg = Defaults();
  jpg.AutoBmpex = 6;
  EXPECT_EQ(ControlsFromSettings(jpg).cboExct, 5);
  EXPECT_EQ(kBmpFormatNames[5], std::string("JPG ﾌｧｲﾙ       (*.Jpg)"));
}

TEST(OptionControls, ChangedControlsAreStored) {
  Settings s = Varied();
  OptionControls c = ControlsFromSettings(s);
  c.UpDownTCnt = {99};
  c.UpDownGCnt = {1};
  c.cboExct = 0;
  c.cboActClick = 2;
  c.optPIns = false;
  c.edtFile = "Snap";
  StoreOptionControls(c, kStandardFile, s);
  EXPECT_EQ(s.MaxTCnt, 99);
  EXPECT_EQ(s.MaxGCnt, 1);
  // This spinner was not touched, yet the record's -3 is replaced by the 1 it showed.
  EXPECT_EQ(s.MaxMCnt, 1);
  EXPECT_EQ(s.AutoBmpex, 1);
  EXPECT_EQ(s.ActClick, 2);
  EXPECT_EQ(s.PasteMode, 0);
  EXPECT_EQ(s.AutoFile, "Snap");
}

// Empty slots are left out of the list, so a slot number cannot simply be lowered by one to get
// the row. With slot 1 empty, slot 2 is row 0 and slot 3 is row 1. Slot 1 (empty) and number 4 (no
// such slot) select nothing, though any number other than 0 still turns the user file option on.
TEST(OptionControls, TheEntryOfTheChosenSlotIsSelectedEvenAfterAnEmptySlot) {
  Settings s = Defaults();
  s.GetUserFile = {"", "B.txt", "C.txt"};
  const struct {
    int cusNo;
    int index;
  } cases[] = {{0, -1}, {1, -1}, {2, 0}, {3, 1}, {4, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cusNo);
    s.GetCusNo = c.cusNo;
    const OptionControls controls = ControlsFromSettings(s);
    EXPECT_EQ(controls.lstUserFile, (std::vector<std::string>{"B.txt", "C.txt"}));
    EXPECT_EQ(controls.lstUserFileIndex, c.index);
    EXPECT_EQ(controls.optUserFile, c.cusNo != 0);
  }

  // Stored back, the files move to the first slots and the number follows them.
  s.GetCusNo = 3;
  s.GetCusFile = "C.txt";
  // The controls are complete before the call begins to write, so the same record can be source
  // and target.
  StoreOptionControls(ControlsFromSettings(s), kStandardFile, s);
  EXPECT_EQ(s.GetUserFile, (std::array<std::string, 3>{"B.txt", "C.txt", ""}));
  EXPECT_EQ(s.GetCusNo, 2);
  EXPECT_EQ(s.GetCusFile, "C.txt");
}

TEST(OptionControls, CustomFileChoice) {
  Settings s = Defaults();
  s.GetUserFile = {"A.txt", "B.txt", ""};
  OptionControls c = ControlsFromSettings(s);
  EXPECT_EQ(CheckOptionControls(c), std::nullopt);

  // The standard file with the first user file deleted: the second moves to slot 1.
  c.lstUserFile.erase(c.lstUserFile.begin());
  // With the standard file chosen, the list is still stored and closes up, while the number
  // becomes 0 and the path the standard one.
  StoreOptionControls(c, kStandardFile, s);
  EXPECT_EQ(s.GetUserFile, (std::array<std::string, 3>{"B.txt", "", ""}));
  EXPECT_EQ(s.GetCusNo, 0);
  EXPECT_EQ(s.GetCusFile, kStandardFile);

  // Reloading gives a list of one file with no row selected, so turning the option on is not
  // enough: the check reports the missing choice until a row is set.
  c = ControlsFromSettings(s);
  c.optUserFile = true;
  EXPECT_EQ(CheckOptionControls(c), kNoUserFileSelected);
  c.lstUserFile.push_back("E.txt");
  c.lstUserFileIndex = 1;
  EXPECT_EQ(CheckOptionControls(c), std::nullopt);
  StoreOptionControls(c, kStandardFile, s);
  EXPECT_EQ(s.GetCusNo, 2);
  EXPECT_EQ(s.GetCusFile, "E.txt");
  EXPECT_EQ(s.GetUserFile, (std::array<std::string, 3>{"B.txt", "E.txt", ""}));
}

TEST(OptionControls, SaveExamples) {
  // The number 001 goes straight onto the base name. An empty base leaves a single message in the
  // first field and the other three blank.
  EXPECT_EQ(SaveExamplesFor("AtCp"),
            (SaveExamples{"AtCp001.txt", "AtCp001.bmp    or", "AtCp001.jpg", "AtCp001.emf"}));
  EXPECT_EQ(SaveExamplesFor(""), (SaveExamples{"保存ダイアログを表示", "", "", ""}));
}

TEST(OptionControls, UserFilesAreAtMostThreeWithoutDuplicatesIgnoringCase) {
  std::vector<std::string> list{"C:\\Texts\\a.txt"};
  EXPECT_EQ(AddUserFile(list, "c:\\TEXTS\\A.TXT"), AddUserFileResult::AlreadyListed);
  // "ア" and "ャ" differ only in a trail byte that looks like "A" and "a".
  EXPECT_EQ(AddUserFile(list, "C:\\\x83\x41.txt"), AddUserFileResult::Added);
  EXPECT_EQ(AddUserFile(list, "C:\\\x83\x61.txt"), AddUserFileResult::Added);
  // The list already holds three files. Neither this path nor the differently cased one above is
  // in the final list: a refused path leaves it unchanged.
  EXPECT_EQ(AddUserFile(list, "C:\\d.txt"), AddUserFileResult::Full);
  EXPECT_EQ(list, (std::vector<std::string>{"C:\\Texts\\a.txt", "C:\\\x83\x41.txt", "C:\\\x83\x61.txt"}));
}

}  // namespace
}  // namespace mirvane
