// The preview text MemoPreview: a read-only view that shows a text of any size at once, and an edit control
// that takes over while the text is being edited.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace mirvane::win {

// The system's multi-line edit control measures every line of its text before it shows any,
// which under Wine costs seconds for a text of some megabytes. The view keeps the text and
// where its lines start and draws only the lines in sight; the edit control is filled only
// when the user edits a text it measures quickly, where its caret, selection, undo and input
// method are needed. A text too big for it the view edits itself: caret, selection, typing
// and committed input, the clipboard and one level of undo, as the edit control has them.
class TextView : public Window {
 public:
  TextView();
  ~TextView() override;

  void Create(HWND parent, int id);
  HWND Editor() const { return editor_; }

  void SetText(std::string_view cp932);
  // The text as the system holds it, characters code page 932 has no place for included.
  void SetWideText(std::wstring text);
  std::string Text() const;
  std::wstring WideText() const;
  std::size_t Length() const;  // in UTF-16 units

  // Read-only in the menu colour, or editable in the window colours.
  void SetEditable(bool editable);
  // Editing with the edit control would measure more lines or characters than it does in a
  // few tenths of a second under Wine; the view edits such a text itself.
  static bool TooBigForEditor(std::size_t lines, std::size_t units) {
    return lines > kEditorLines || units > kEditorUnits;
  }
  static constexpr std::size_t kEditorLines = 5000;
  static constexpr std::size_t kEditorUnits = 1000000;
  // Editable, and edited by the view itself rather than the edit control.
  bool EditsItself() const { return editable_ && selfEditing_; }
  bool Editable() const { return editable_; }
  bool Modified() const;
  void SetModified(bool modified);
  // Blue text: the preview shows what a paste would insert now.
  void SetBlue(bool blue);
  void SetFont(HFONT font);

  // The selection of the read-only view, in UTF-16 units; anchor and caret in either order.
  std::size_t SelectionStart() const { return std::min(anchor_, caret_); }
  std::size_t SelectionEnd() const { return std::max(anchor_, caret_); }
  void Select(std::size_t anchor, std::size_t caret);
  // Puts the selected text on the clipboard, as the edit control's copy does.
  void CopySelection();

  std::function<void()> onDblClick;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void IndexLines();
  void MeasureFont();
  void UpdateScrollBars();
  void ScrollTo(int firstLine, int x);
  void Scroll(int bar, WPARAM wp);
  void Paint(HDC dc, const RECT& dirty);
  void PlaceEditor();
  int VisibleLines() const;
  int LineOf(std::size_t pos) const;
  std::size_t LineEnd(int line) const;
  // The character boundary nearest to a point of the client area.
  std::size_t PositionAt(int x, int y) const;
  void DragTo(int x, int y);
  void ShowContextMenu(POINT screen);
  void NotifyParent(WORD code);

  // Editing a text too big for the edit control.
  int Advance(int width, wchar_t c) const;
  int LineWidth(std::size_t from, std::size_t to) const;
  void Replace(std::size_t from, std::size_t to, std::wstring_view text, bool typing);
  void Undo();
  void MoveCaret(std::size_t pos, bool extend);
  std::size_t NextPosition(std::size_t pos) const;
  std::size_t PreviousPosition(std::size_t pos) const;
  std::size_t WordPosition(std::size_t pos, bool forward) const;
  std::size_t PositionInLine(int line, int x) const;
  void ScrollToCaret();
  void PlaceCaret();
  bool EditKey(WPARAM key);
  void EditChar(wchar_t c);
  void Paste();

  std::wstring text_;
  std::vector<std::uint32_t> lineStarts_;
  int widest_ = 0;  // pixels, tabs expanded
  HFONT font_ = nullptr;
  int lineHeight_ = 16;
  int tabWidth_ = 64;
  int firstLine_ = 0;
  int scrollX_ = 0;
  bool blue_ = false;
  bool editable_ = false;
  HWND editor_ = nullptr;
  std::vector<int> charWidths_;  // the font's advance of every UTF-16 unit
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  bool selecting_ = false;
  bool selfEditing_ = false;
  bool modified_ = false;
  int caretX_ = -1;  // the column Up and Down keep, in pixels from the line's start
  // The last change, which undo reverses (and undo again restores).
  struct Change {
    std::size_t at = 0;
    std::wstring removed;
    std::wstring inserted;
  };
  std::optional<Change> undo_;
  bool typing_ = false;  // the last change was typed, and the next typed character joins it
};

}  // namespace mirvane::win
