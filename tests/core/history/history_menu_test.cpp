// Content of the history and custom popup menus.
#include "core/history/history_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvane {
namespace {

// Builds popup menus from small hand-made inputs and checks what lands in the MenuModel: captions,
// children, flags, tags and indexes. A test fills a HistoryMenuInput, passes it to
// BuildHistoryMenu with a popup kind and a callback that adds custom groups, then reads the items
// back. The paste test goes one step further and lets PasteCommands number the finished items and
// look them up again. The callback declared here is for cases where custom groups must not be
// requested, so being called is itself the failure.
const CustomMenuBuilder kNoCustom = [](MenuModel&) -> bool {
  ADD_FAILURE() << "custom groups asked for";
  return false;
};

std::vector<std::string> Captions(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const MenuItem& item : items) out.push_back(item.caption);
  return out;
}

TEST(HistoryMenu, EmptyListsGiveThreeDisabledSections) {
  HistoryMenuInput input;
  input.RireAdd = false;
  MenuModel menu;
  // The build must start by emptying the model; otherwise this item would show up as a fourth
  // caption.
  menu.Add("stale");
  EXPECT_TRUE(BuildHistoryMenu(PopupKind::History, input, menu, kNoCustom));
  EXPECT_EQ(Captions(menu.Items()), (std::vector<std::string>{"クリップテキストの履歴", "保存テキストの履歴",
                                                              "クリップグラフィックの履歴"}));
  for (const MenuItem& section : menu.Items()) {
    // An empty section is disabled, not left out, so the three sections keep positions 0 to 2.
    EXPECT_FALSE(section.enabled);
    EXPECT_TRUE(section.children.empty());
    EXPECT_FALSE(section.pastes);
    EXPECT_EQ(section.tag, 0);
  }
}

TEST(HistoryMenu, SearchItemComesLastAndLeavesTheSectionsInPlace) {
  const std::vector<std::string> texts = {"t0", "t1"};
  // The limits keep their defaults here; the at(1) lookup at the end needs a default that lets at
  // least two texts through.
  HistoryMenuInput input;
  input.textHistory = texts;
  input.RireAdd = true;
  MenuModel menu;
  ASSERT_TRUE(BuildHistoryMenu(PopupKind::History, input, menu, [](MenuModel& m) {
    m.Add("定型文").AddChild("こんにちは", 1, true);
    return true;
  }));
  // This has to come after the build, which empties the model. The one call adds a separator and
  // the item, hence the second "-" in the expected captions.
  AppendSearchItem(menu);
  EXPECT_EQ(Captions(menu.Items()),
            (std::vector<std::string>{"クリップテキストの履歴", "保存テキストの履歴",
                                      "クリップグラフィックの履歴", "-", "定型文", "-", "検索(&F)..."}));
  const MenuItem& search = menu.Items().back();
  EXPECT_TRUE(search.pastes);
  EXPECT_EQ(search.tag, kTagSearch);
  EXPECT_EQ(menu.Items()[0].children.at(1).caption, "t1");
}

TEST(HistoryMenu, SectionsHoldAtMostMaxMCntItemsInListOrder) {
  const std::vector<std::string> texts = {"t0", "t1", "t2", "t3", "t4"};
  const std::vector<std::string> saved = {"s0"};
  const std::vector<GraphicMenuEntry> graphics = {{"B", "w0", 1, 2}, {"M", "w1", 3, 4}, {"B", "w2", 5, 6}};
  // Positional fields: the three lists, then the most items a section may hold (2), the caption
  // length in bytes (40) and whether custom groups follow.
  HistoryMenuInput input{texts, saved, graphics, 2, 40, false};
  MenuModel menu;
  ASSERT_TRUE(BuildHistoryMenu(PopupKind::History, input, menu, kNoCustom));
  const auto& items = menu.Items();
  EXPECT_EQ(Captions(items[0].children), (std::vector<std::string>{"t0", "t1"}));
  EXPECT_EQ(Captions(items[1].children), (std::vector<std::string>{"s0"}));
  // A graphic caption is built as [type]title<width×height>, so {"B", "w0", 1, 2} gives
  // "[B]w0<1×2>". The third graphic falls to the limit of 2.
  EXPECT_EQ(Captions(items[2].children), (std::vector<std::string>{"[B]w0<1×2>", "[M]w1<3×4>"}));
  const int tags[] = {kTagTextHistory, kTagSavedTexts, kTagGraphicHistory};
  for (int s = 0; s < 3; ++s) {
    EXPECT_TRUE(items[s].enabled);
    for (std::size_t i = 0; i < items[s].children.size(); ++i) {
      EXPECT_EQ(items[s].children[i].tag, tags[s]);
      // Indexes start again at 0 in each section, so an item is identified only by tag and index
      // together.
      EXPECT_EQ(items[s].children[i].index, static_cast<int>(i));
      EXPECT_TRUE(items[s].children[i].pastes);
    }
  }
}

TEST(HistoryMenu, CaptionsAreCutInBytesAndOtherwiseUnchanged) {
  const std::string a40(40, 'a');
  const std::vector<std::string> texts = {
      a40 + "b",                    // 41 bytes: the first 40 remain
      std::string(39, 'a') + "漢",  // the 40th byte is a lead byte: it remains alone
      "-",                          // drawn as a separator by the menu
      "a&b\r\nc",                   // nothing escaped or replaced
  };
  const std::vector<GraphicMenuEntry> graphics = {{"B", std::string(39, 'x') + "漢字", 1920, 1080}};
  HistoryMenuInput input{texts, {}, graphics, 30, 40, false};
  MenuModel menu;
  ASSERT_TRUE(BuildHistoryMenu(PopupKind::History, input, menu, kNoCustom));
  // In code page 932 "漢" takes two bytes, the first being 0x8A. 39 + 2 = 41 bytes, so a cut at 40
  // leaves that byte behind.
  EXPECT_EQ(Captions(menu.Items()[0].children),
            (std::vector<std::string>{a40, std::string(39, 'a') + "\x8a", "-", "a&b\r\nc"}));
  // The byte limit covers the title alone: the type prefix and the size suffix are added to the 40
  // bytes that remain.
  EXPECT_EQ(menu.Items()[2].children.at(0).caption, "[B]" + std::string(39, 'x') + "\x8a<1920×1080>");
}

TEST(HistoryMenu, RireAddAppendsSeparatorAndCustomGroupsWhoseLoadDecides) {
  // RireAdd is left at its default, which must be on for the callback to run.
  HistoryMenuInput input;
  for (const bool loaded : {true, false}) {
    MenuModel menu;
    const bool shown = BuildHistoryMenu(PopupKind::History, input, menu, [&](MenuModel& m) {
      m.Add("定型文").AddChild("挨拶", 1, true);
      return loaded;
    });
    // The callback's result is passed on as the return value, but false does not undo the menu:
    // the groups it added are still there.
    EXPECT_EQ(shown, loaded);
    EXPECT_EQ(Captions(menu.Items()),
              (std::vector<std::string>{"クリップテキストの履歴", "保存テキストの履歴",
                                        "クリップグラフィックの履歴", "-", "定型文"}));
  }
}

TEST(HistoryMenu, CustomKindHoldsTheGroupsAlone) {
  const std::vector<std::string> texts = {"t0"};
  HistoryMenuInput input{texts, {}, {}, 30, 40, true};
  MenuModel menu;
  menu.Add("stale");
  EXPECT_TRUE(BuildHistoryMenu(PopupKind::Custom, input, menu, [](MenuModel& m) {
    m.Add("定型文");
    return true;
  }));
  // The text history is filled and RireAdd is set, yet neither a section nor a separator appears
  // for this kind.
  EXPECT_EQ(Captions(menu.Items()), (std::vector<std::string>{"定型文"}));
}

// With more than 32 items a section, every pasting item still gets a number of
// its own that leads back to its own tag and index.
TEST(HistoryMenu, PasteCommandsLeadBackToTheItemChosenAtAnyMenuSize) {
  std::vector<std::string> texts, saved;
  std::vector<GraphicMenuEntry> graphics;
  for (int i = 0; i < 70; ++i) {
    texts.push_back("t" + std::to_string(i));
    saved.push_back("s" + std::to_string(i));
    graphics.push_back(GraphicMenuEntry{"B", "g" + std::to_string(i), 1, 1});
  }
  HistoryMenuInput input{texts, saved, graphics, 70, 40, false};
  MenuModel menu;
  ASSERT_TRUE(BuildHistoryMenu(PopupKind::History, input, menu, kNoCustom));
  PasteCommands commands(0x1000, 0xFFFF);
  std::vector<std::pair<int, PasteChoice>> numbered;
  for (const MenuItem& section : menu.Items()) {
    for (const MenuItem& item : section.children) {
      if (item.pastes) numbered.emplace_back(commands.Add(item), PasteChoice{item.tag, item.index});
    }
  }
  ASSERT_EQ(numbered.size(), 210u);
  for (const auto& [id, choice] : numbered) {
    // Zero is what Add returns when it has no number left, so it can't stand for an item.
    ASSERT_NE(id, 0);
    EXPECT_EQ(commands.Find(id), choice) << id;
  }
  EXPECT_EQ(commands.Find(numbered[32].first), (PasteChoice{kTagTextHistory, 32}));
  // 70 texts and 70 saved texts come first, so position 140 + 40 is the graphic with index 40.
  EXPECT_EQ(commands.Find(numbered[140 + 40].first), (PasteChoice{kTagGraphicHistory, 40}));
  EXPECT_EQ(commands.Find(0x0FFF), std::nullopt);
  // 210 items numbered from 0x1000 end at 0x10D1; this is the first number not handed out.
  EXPECT_EQ(commands.Find(0x1000 + 210), std::nullopt);

  // Both bounds belong to the range: 10 and 11 are given out, and the third item gets 0 instead of
  // a reused number.
  PasteCommands few(10, 11);
  EXPECT_EQ(few.Add(menu.Items()[0].children[0]), 10);
  EXPECT_EQ(few.Add(menu.Items()[0].children[1]), 11);
  EXPECT_EQ(few.Add(menu.Items()[0].children[2]), 0);
}

}  // namespace
}  // namespace mirvane
