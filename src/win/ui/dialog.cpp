// The modal dialog base: controls, font, DPI layout, keyboard handling and the modal loop.
#include "ui/dialog.h"

#include <commctrl.h>

#include <cwchar>
#include <string>
#include <utility>

#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Functions of newer Windows versions, looked up at run time so the program
// still starts where they are missing.
template <typename Fn>
Fn User32Function(const char* name) {
  const FARPROC proc = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  ~ScreenDC() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

class SelectFont {
 public:
  SelectFont(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
  SelectFont(const SelectFont&) = delete;
  SelectFont& operator=(const SelectFont&) = delete;
  ~SelectFont() { SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

bool HasJapaneseGlyphs(HFONT font) {
  const ScreenDC dc;
  const SelectFont select(dc.get(), font);
  WORD glyphs[2]{};
  return GetGlyphIndicesW(dc.get(), L"\u30df\u3042", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 2 &&
         glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
}

// The message font at the given DPI. On a system whose message font has no
// kana, a Japanese font takes its place: the texts here are all Japanese.
UniqueFont CreateDialogFont(UINT dpi) {
  UniqueFont font(CreateMessageFont(dpi));
  LOGFONTW description{};
  if (font && !HasJapaneseGlyphs(font.get()) && GetObjectW(font.get(), sizeof description, &description)) {
    wcscpy(description.lfFaceName, L"MS UI Gothic");
    description.lfCharSet = SHIFTJIS_CHARSET;
    font.reset(CreateFontIndirectW(&description));
  }
  return font;
}

HFONT FontOrDefault(const UniqueFont& font) {
  return font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool IsHotKeyControl(HWND hwnd) {
  wchar_t name[32]{};
  GetClassNameW(hwnd, name, 32);
  return _wcsicmp(name, HOTKEY_CLASSW) == 0;
}

wchar_t Upper(wchar_t c) {
  CharUpperBuffW(&c, 1);
  return c;
}

// The mnemonic of a control's text: the character after a single "&", upper-cased.
wchar_t MnemonicOf(HWND control) {
  wchar_t text[256]{};
  GetWindowTextW(control, text, 256);
  for (const wchar_t* p = text; *p; ++p) {
    if (*p != L'&') continue;
    if (p[1] == L'&') {
      ++p;
      continue;
    }
    return p[1] ? Upper(p[1]) : 0;
  }
  return 0;
}

bool Usable(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

}  // namespace

// Windows' own dialog manager looks for a mnemonic among the controls in sight; Wine's also
// matches one on a hidden page of a tabbed dialog, so the match is made here, among the
// visible and enabled controls, in tab order. A label or a group box hands the focus to the
// next control that takes it; a button is pressed as its click would.
bool Dialog::Mnemonic(wchar_t key) {
  const wchar_t wanted = Upper(key);
  for (HWND control = GetWindow(hwnd(), GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
    if (!Usable(control) || MnemonicOf(control) != wanted) continue;
    wchar_t name[16]{};
    GetClassNameW(control, name, 16);
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool button = _wcsicmp(name, L"Button") == 0 && type != BS_GROUPBOX;
    if (button) {
      if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) SetFocus(control);
      SendMessageW(control, BM_CLICK, 0, 0);
      return true;
    }
    for (HWND next = GetWindow(control, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
      if (!Usable(next) || !(GetWindowLongW(next, GWL_STYLE) & WS_TABSTOP)) continue;
      SetFocus(next);
      if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
      return true;
    }
    return false;
  }
  return false;
}

void Dialog::CreateDialogWindow(const wchar_t* className, std::string_view caption, HWND owner) {
  CreateWindowObject(WindowClass{className}, kDialogStyle, kDialogExStyle, caption, owner, 0, 0, 100, 100);
}

HWND Dialog::AddControl(const wchar_t* className, std::string_view text, DWORD style, int id, DWORD exStyle) {
  const std::wstring wide = Wide(text);
  HWND control =
      CreateWindowExW(exStyle, className, wide.c_str(), style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Application::Instance(), nullptr);
  if (!control) ThrowLastError();
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(font_)), FALSE);
  return control;
}

void Dialog::SetButtons(int defaultId, int cancelId) {
  defaultId_ = defaultId;
  cancelId_ = cancelId;
  SendMessageW(Item(defaultId), BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
}

void Dialog::ApplyDpi(UINT dpi) {
  dpi_ = dpi ? dpi : 96;
  UniqueFont font = CreateDialogFont(dpi_);
  const HFONT handle = FontOrDefault(font);
  {
    const ScreenDC dc;
    const SelectFont select(dc.get(), handle);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc.get(), &metrics)) lineHeight_ = metrics.tmHeight + metrics.tmExternalLeading;
  }
  for (HWND child = GetWindow(hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(handle), FALSE);
  }
  // The controls hold the new font now; the old one may go.
  font_ = std::move(font);

  const SIZE client = Layout();
  RECT frame{0, 0, client.cx, client.cy};
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjust = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
  if (!adjust || !adjust(&frame, kDialogStyle, FALSE, kDialogExStyle, dpi_)) {
    AdjustWindowRectEx(&frame, kDialogStyle, FALSE, kDialogExStyle);
  }
  SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

int Dialog::TextWidth(std::string_view text) const {
  const std::wstring wide = Wide(text);
  const ScreenDC dc;
  const SelectFont select(dc.get(), FontOrDefault(font_));
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

int Dialog::WrappedTextHeight(std::string_view text, int width) const {
  const std::wstring wide = Wide(text);
  const ScreenDC dc;
  const SelectFont select(dc.get(), FontOrDefault(font_));
  RECT rect{0, 0, width, 0};
  DrawTextW(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &rect,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  return rect.bottom;
}

void Dialog::Place(int id, int x, int y, int width, int height) const {
  SetWindowPos(Item(id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Dialog::CenterOnScreen() const {
  // The screen the user is working on: that of the window in front.
  HMONITOR monitor = MonitorFromWindow(GetForegroundWindow(), MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return;
  RECT window{};
  GetWindowRect(hwnd(), &window);
  const RECT& area = info.rcWork;
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(hwnd(), nullptr, x > area.left ? x : area.left, y > area.top ? y : area.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Dialog::ShowModal() {
  if (modal_) return;
  HWND owner = GetActiveWindow();
  if (!owner || owner == hwnd()) owner = GetWindow(hwnd(), GW_OWNER);

  CenterOnScreen();
  ApplyDpi(DpiOf(hwnd()));
  CenterOnScreen();
  OnShow();

  // A window that another modal dialog had disabled stays disabled after this one.
  struct Restore {
    HWND dialog;
    HWND owner;
    bool reenable;
    bool hideLater;
    bool& modal;
    ~Restore() {
      modal = false;
      // The owner comes back first, so the system activates it rather than
      // some other program's window when the dialog disappears.
      if (reenable) EnableWindow(owner, TRUE);
      if (!hideLater) ShowWindow(dialog, SW_HIDE);
    }
  } restore{hwnd(), owner, owner && !EnableWindow(owner, FALSE), hideLater_, modal_};

  modal_ = true;
  lastFocus_ = nullptr;
  ShowWindow(hwnd(), SW_SHOW);
  SetForegroundWindow(hwnd());
  if (HWND first = GetNextDlgTabItem(hwnd(), nullptr, FALSE)) SetFocus(first);

  MSG msg;
  while (modal_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The quit request belongs to the outer loop; the dialog ends as cancelled.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool Dialog::PreTranslate(MSG& msg) {
  if (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd)) return false;
  switch (msg.message) {
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // A hot key control records Alt combinations; untranslated, they never
      // become mnemonics of the buttons ("&OK", "ﾍﾙﾌﾟ(&H)").
      if (IsHotKeyControl(msg.hwnd)) {
        DispatchMessageW(&msg);
        return true;
      }
      break;
    case WM_SYSCHAR:
      if (Mnemonic(static_cast<wchar_t>(msg.wParam))) return true;
      break;
    case WM_KEYDOWN:
      if (OnKey(msg.wParam)) return true;
      // A focused push button answers Enter itself, not the default button.
      if (msg.wParam == VK_RETURN && (SendMessageW(msg.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
        PressButton(GetDlgCtrlID(msg.hwnd));
        return true;
      }
      break;
  }
  return IsDialogMessageW(hwnd(), &msg) != FALSE;
}

void Dialog::PressButton(int id) {
  HWND button = Item(id);
  if (button && IsWindowEnabled(button)) {
    SendMessageW(hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
}

LRESULT Dialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // The dialog manager's Esc and Enter arrive as IDCANCEL and IDOK; no control uses those ids.
      if (LOWORD(wp) == IDCANCEL) {
        if (cancelId_) PressButton(cancelId_);
      } else if (LOWORD(wp) == IDOK) {
        if (defaultId_) PressButton(defaultId_);
      } else {
        OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      }
      return 0;
    case DM_GETDEFID:
      return defaultId_ ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
    case WM_CLOSE:
      if (cancelId_) {
        PressButton(cancelId_);
      } else {
        EndModal();
      }
      return 0;
    case WM_ACTIVATE:
      // A plain window gives the focus to itself on activation; a dialog gives
      // it back to the control that had it.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd(), focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsChild(hwnd(), lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wp));
      const auto* suggested = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
  }
  return Default(msg, wp, lp);
}

}  // namespace mirvane::win
