// The preview text view: its text through both of its faces, the modified flag and the messages tools read.
#include "ui/text_view.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <string>

#include "ui/application.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// What the clipboard holds as Unicode text; empty when it cannot be opened.
std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    view_.Create(parent_, 7);
    SetWindowPos(view_.hwnd(), nullptr, 0, 0, 400, 300, SWP_NOZORDER);
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND parent_ = nullptr;
  TextView view_;
};

TEST_F(TextViewTest, KeepsTheTextThroughEditingAndBack) {
  const std::string text = "一行目\r\n\tタブの行\r\n\r\n最後の行（改行なし）";
  view_.SetText(text);
  EXPECT_EQ(view_.Text(), text);
  EXPECT_FALSE(view_.Modified());

  view_.SetEditable(true);
  EXPECT_TRUE(view_.Editable());
  EXPECT_EQ(view_.Text(), text);
  EXPECT_FALSE(view_.Modified());
  EXPECT_FALSE(GetWindowLongPtrW(view_.Editor(), GWL_STYLE) & ES_READONLY);

  // Typing into the editor sets the flag, as the user's changes do.
  SendMessageW(view_.Editor(), EM_SETSEL, 0, 0);
  SendMessageW(view_.Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"追加"));
  EXPECT_TRUE(view_.Modified());
  EXPECT_EQ(view_.Text(), "追加" + text);
  view_.SetModified(false);
  EXPECT_FALSE(view_.Modified());

  view_.SetEditable(false);
  EXPECT_EQ(view_.Text(), "追加" + text);
  EXPECT_FALSE(view_.Modified());
  EXPECT_FALSE(IsWindowVisible(view_.Editor()));
}

TEST_F(TextViewTest, KeepsCharactersCodePage932LacksThroughEditingAndBack) {
  const std::wstring text = L"\u7D75\U0001F600\r\n\uD55C\uAD6D\uC5B4";
  view_.SetWideText(text);
  view_.SetEditable(true);
  EXPECT_EQ(view_.WideText(), text);
  view_.SetEditable(false);
  EXPECT_EQ(view_.WideText(), text);
}

TEST_F(TextViewTest, AnswersTheTextMessagesInBothFaces) {
  view_.SetText("abc\r\nあいう");
  for (const bool editable : {false, true}) {
    SCOPED_TRACE(editable);
    view_.SetEditable(editable);
    EXPECT_EQ(SendMessageW(view_.hwnd(), WM_GETTEXTLENGTH, 0, 0), 8);
    EXPECT_EQ(GetText(view_.hwnd()), "abc\r\nあいう");
  }
  view_.SetEditable(false);
  SetWindowTextW(view_.hwnd(), L"x\ty");
  EXPECT_EQ(view_.Text(), "x\ty");
  EXPECT_EQ(SendMessageW(view_.hwnd(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, DLGC_WANTTAB);
}

TEST_F(TextViewTest, ABigTextIsKeptWhole) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\r\n";
  view_.SetText(big);
  EXPECT_EQ(view_.Length(), big.size());
  EXPECT_EQ(view_.Text(), big);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  GetScrollInfo(view_.hwnd(), SB_VERT, &si);
  EXPECT_EQ(si.nMax, 20000);  // 20000 lines and the empty one after the last line end
}

// A text the edit control would take seconds to measure is edited by the view itself, with the
// keys, the clipboard and the undo the edit control gives.
TEST_F(TextViewTest, ATextTooBigForTheEditControlIsEditedByTheViewItself) {
  std::wstring rest;
  for (std::size_t i = 0; i < TextView::kEditorLines; ++i) rest += L"line " + std::to_wstring(i) + L"\r\n";
  const std::wstring first = L"\U0001F600ab cd\r\n";
  view_.SetWideText(first + rest);
  view_.SetEditable(true);
  ASSERT_TRUE(view_.EditsItself());
  EXPECT_FALSE(IsWindowVisible(view_.Editor()));
  EXPECT_FALSE(GetWindowLongPtrW(view_.hwnd(), GWL_STYLE) & ES_READONLY);
  EXPECT_FALSE(view_.Modified());

  const auto keys = [](std::initializer_list<int> down) {
    BYTE state[256]{};
    for (const int key : down) state[key] = 0x80;
    SetKeyboardState(state);
  };
  const auto press = [&](WPARAM key, std::initializer_list<int> down = {}) {
    keys(down);
    SendMessageW(view_.hwnd(), WM_KEYDOWN, key, 0);
    keys({});
  };
  const auto type = [&](std::wstring_view chars) {
    for (const wchar_t c : chars) SendMessageW(view_.hwnd(), WM_CHAR, c, 0);
  };
  const auto firstLine = [&] { return view_.WideText().substr(0, view_.WideText().find(L"line 0")); };

  // The emoji is one step and one Delete; End goes before the line break; typing joins one undo.
  press(VK_RIGHT);
  EXPECT_EQ(view_.SelectionStart(), 2u);
  press(VK_HOME);
  press(VK_DELETE);
  EXPECT_EQ(firstLine(), L"ab cd\r\n");
  press(VK_END);
  type(L"ef");
  EXPECT_EQ(firstLine(), L"ab cdef\r\n");
  EXPECT_TRUE(view_.Modified());
  press('Z', {VK_CONTROL});
  EXPECT_EQ(firstLine(), L"ab cd\r\n");
  press('Z', {VK_CONTROL});
  EXPECT_EQ(firstLine(), L"ab cdef\r\n");
  // What undo put back is selected, as the edit control leaves it.
  EXPECT_EQ(view_.SelectionEnd() - view_.SelectionStart(), 2u);
  press(VK_END);

  // Enter breaks the line as the text does, Backspace takes the break back whole, and Delete
  // at a line's end joins the next line.
  type(L"\r");
  EXPECT_EQ(firstLine(), L"ab cdef\r\n\r\n");
  type(L"\b");
  EXPECT_EQ(firstLine(), L"ab cdef\r\n");
  press(VK_DELETE);
  EXPECT_EQ(view_.WideText().substr(0, 13), L"ab cdefline 0");
  type(L"\r");

  // Shift and the arrows select, a word at a time with Ctrl; Ctrl+X cuts, Ctrl+V pastes.
  press(VK_HOME, {VK_CONTROL});
  press(VK_RIGHT, {VK_SHIFT, VK_CONTROL});
  EXPECT_EQ(view_.SelectionEnd(), 3u);
  press('X', {VK_CONTROL});
  EXPECT_EQ(firstLine(), L"cdef\r\n");
  press(VK_DOWN);
  press('V', {VK_CONTROL});
  EXPECT_EQ(view_.WideText().substr(0, 17), L"cdef\r\nab line 0\r\n");

  // Down keeps the column; the lines after a change still start where they are drawn.
  press(VK_HOME, {VK_CONTROL});
  press(VK_DOWN);
  press(VK_DOWN);
  press(VK_END, {VK_SHIFT});
  view_.CopySelection();
  EXPECT_EQ(ClipboardText(), L"line 1");

  // Back to read-only, the edited text stays and the flag goes.
  const std::wstring edited = view_.WideText();
  view_.SetEditable(false);
  EXPECT_FALSE(view_.EditsItself());
  EXPECT_EQ(view_.WideText(), edited);
  EXPECT_FALSE(view_.Modified());
  EXPECT_TRUE(GetWindowLongPtrW(view_.hwnd(), GWL_STYLE) & ES_READONLY);
}

// A drag with the mouse selects what it passes over, as the read-only edit control did; the
// clicks land by the widths and tab stops the text is drawn with.
TEST_F(TextViewTest, TheMouseSelectsAndCopyPutsTheSelectionOnTheClipboard) {
  view_.SetText("ab\tcd\r\n二行目\r\nlast");
  const auto press = [&](UINT msg, int x, int y, WPARAM keys = 0) {
    SendMessageW(view_.hwnd(), msg, keys, MAKELPARAM(x, y));
  };
  // From the far left of line 1 to past the end of line 2: line 2 and its line end.
  press(WM_LBUTTONDOWN, 0, 20);
  press(WM_MOUSEMOVE, 390, 35);
  press(WM_LBUTTONUP, 390, 35);
  const std::size_t line1 = std::string("ab\tcd\r\n").size();
  EXPECT_EQ(view_.SelectionStart(), line1);
  EXPECT_EQ(view_.SelectionEnd(), std::wstring(L"ab\tcd\r\n二行目\r\nlast").size());

  // Just right of the tab stop is after the tab, well left of it before it.
  press(WM_LBUTTONDOWN, 5, 5);
  press(WM_LBUTTONUP, 5, 5);
  const std::size_t nearStart = view_.SelectionStart();
  EXPECT_LE(nearStart, 1u);
  TEXTMETRICW tm{};
  HDC dc = GetDC(view_.hwnd());
  const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(view_.hwnd(), dc);
  const int tabStop = 2 + 8 * tm.tmAveCharWidth;
  press(WM_LBUTTONDOWN, tabStop + 1, 5, MK_SHIFT);
  press(WM_LBUTTONUP, tabStop + 1, 5);
  EXPECT_EQ(view_.SelectionStart(), nearStart);
  EXPECT_EQ(view_.SelectionEnd(), 3u);

  view_.Select(3, 15);
  SendMessageW(view_.hwnd(), WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), L"cd\r\n二行目\r\nlas");

  // A new text starts without a selection.
  view_.SetText("other");
  EXPECT_EQ(view_.SelectionStart(), view_.SelectionEnd());
}

TEST_F(TextViewTest, AssistiveToolsReadAReadOnlyTextWithItsText) {
  CoInitialize(nullptr);
  const std::wstring text = L"\u4E00\u884C\u76EE\r\n\U0001F600";
  view_.SetWideText(text);
  IAccessible* object = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(view_.hwnd(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&object)),
            S_OK);
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role, state;
  ASSERT_EQ(object->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.vt, VT_I4);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
  ASSERT_EQ(object->get_accState(self, &state), S_OK);
  EXPECT_TRUE(state.lVal & STATE_SYSTEM_READONLY);
  BSTR value = nullptr;
  ASSERT_EQ(object->get_accValue(self, &value), S_OK);
  EXPECT_EQ(std::wstring(value, SysStringLen(value)), text);
  SysFreeString(value);
  object->Release();
  CoUninitialize();
}

}  // namespace
}  // namespace mirvane::win
