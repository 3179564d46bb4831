// Hot keys, the history and custom popup menus at the caret, and the paste into the window in front.
#include <windows.h>

#include <string>

#include "app/application.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "core/quote_lines.h"
#include "core/shortcut.h"
#include "core/text_tags.h"
#include "dialogs/hot_key_dialog.h"
#include "dialogs/input_box.h"
#include "dialogs/input_wizard_dialog.h"
#include "platform/win32_clipboard.h"
#include "platform/win32_clock.h"
#include "platform/win32_file_system.h"
#include "platform/win32_key_names.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// The clipboard's text for the tags, as a paste finds it.
class ClipboardTextSource : public ClipboardText {
 public:
  explicit ClipboardTextSource(HWND owner) : owner_(owner) {}
  std::optional<std::string> ReadText() override {
    Win32Clipboard clipboard(owner_);
    if (!clipboard.HasText()) return std::nullopt;
    return clipboard.ReadText();
  }

 private:
  HWND owner_;
};

// A "-" caption is drawn as a separator line that cannot be chosen.
void AppendItems(HMENU menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::wstring caption = Wide(item.caption);
    const UINT state = item.enabled ? MF_ENABLED : MF_GRAYED;
    if (!item.children.empty()) {
      HMENU sub = CreatePopupMenu();
      AppendItems(sub, item.children);
      AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
    } else {
      const UINT_PTR id =
          item.pastes ? static_cast<UINT_PTR>(kPasteCommandBase + item.tag * 32 + item.index) : 0;
      AppendMenuW(menu, MF_STRING | state, id, caption.c_str());
    }
  }
}

bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

// Wine activates a window of another thread by a message to that thread: until it
// has run, the target has no focus and the keystroke lands on its frame and is lost.
// When the control that had the focus is known, the wait is for that control:
// the frame holds the focus for a moment before it hands it on.
// The wait is bounded, so a target that never takes the input still gets the keys.
void WaitUntilTargetTakesInput(HWND target, HWND focus) {
  const DWORD thread = target ? GetWindowThreadProcessId(target, nullptr) : 0;
  if (!thread || thread == GetCurrentThreadId()) return;
  for (int waited = 0; waited < 500; waited += 10) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info)) return;
    const bool active = info.hwndFocus && (info.hwndActive == target || IsChild(target, info.hwndFocus));
    if (active && (!focus || !IsWindow(focus) || info.hwndFocus == focus)) break;
    Sleep(10);
  }
  // One round trip through the target's message loop: the activation it was
  // sent is handled before the keys arrive.
  SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, nullptr);
}

}  // namespace

void TfrmMirva::CreateDialogs() {
  keyNames_ = std::make_unique<Win32KeyNames>();
  customFiles_ = std::make_unique<Win32CustomFileSource>();
  customTexts_ = std::make_unique<CustomTextStore>(*customFiles_, static_cast<MessageSink&>(*this));
  frmHotKey_ = std::make_unique<TfrmHotKey>(settings_, *keyNames_);
  frmHotKey_->Create(hwnd());
  frmTag_ = std::make_unique<TfrmTag>();
  frmTag_->Create(hwnd());
  inputBox_ = std::make_unique<InputBox>();
  inputBox_->Create(hwnd());
}

void TfrmMirva::ShowMessage(std::string_view text) { win::ShowMessage(text); }

void TfrmMirva::RegisterHotKeys() {
  const std::pair<const std::string*, int> keys[] = {{&settings_.Active, kHotKeyActive},
                                                     {&settings_.PopupR, kHotKeyPopupR},
                                                     {&settings_.PopupS, kHotKeyPopupS}};
  for (const auto& [text, id] : keys) {
    if (text->empty()) continue;
    const Shortcut shortcut = TextToShortcut(*text, *keyNames_);
    if (!RegisterHotKey(hwnd(), id, HotKeyModifiers(shortcut), shortcut.key)) {
      win::ShowMessage(*text + "=RegisterHotKey();に設定に失敗しました");
    }
  }
}

void TfrmMirva::UnregisterHotKeys() {
  if (!settings_.Active.empty()) UnregisterHotKey(hwnd(), kHotKeyActive);
  if (!settings_.PopupR.empty()) UnregisterHotKey(hwnd(), kHotKeyPopupR);
  if (!settings_.PopupS.empty()) UnregisterHotKey(hwnd(), kHotKeyPopupS);
}

void TfrmMirva::WMHotKey(WPARAM id) {
  switch (id) {
    case kHotKeyActive:
      ShowWindow(hwnd(), SW_SHOW);
      SetForegroundWindow(hwnd());
      break;
    case kHotKeyPopupR:
      ShowPopupMenu(PopupKind::History, settings_.PopupDspMode, false);
      break;
    case kHotKeyPopupS:
      ShowPopupMenu(PopupKind::Custom, settings_.PopupDspMode, false);
      break;
    default:
      break;
  }
}

void TfrmMirva::mnuOptHotKeyClick() {
  frmHotKey_->HotKeyShow([this] { UnregisterHotKeys(); }, [this] { RegisterHotKeys(); });
}

bool TfrmMirva::LoadCustomFile() { return customTexts_->LoadCustomFile(settings_.GetCusFile); }

// Remembers the window in front and its focused control, and finds where the menu opens.
POINT TfrmMirva::GetPopupPosition(int mode) {
  TargetWindow = GetForegroundWindow();
  TargetThread = GetWindowThreadProcessId(TargetWindow, nullptr);
  const DWORD self = GetCurrentThreadId();
  const bool attached = TargetThread != self && AttachThreadInput(self, TargetThread, TRUE);
  TargetFocus = GetFocus();
  POINT p{};
  if (mode == 0) {
    // Programs that draw their own caret still report it here; the system
    // caret's position alone would be 0,0 for them.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(TargetThread, &info) && info.hwndCaret && !IsRectEmpty(&info.rcCaret)) {
      p = POINT{info.rcCaret.left, info.rcCaret.top};
      ClientToScreen(info.hwndCaret, &p);
    } else {
      GetCaretPos(&p);
      ClientToScreen(TargetFocus, &p);
    }
  } else {
    GetCursorPos(&p);
  }
  if (attached) AttachThreadInput(self, TargetThread, FALSE);
  return p;
}

bool TfrmMirva::BuildHistoryMenu(PopupKind kind) {
  std::vector<std::string> clipLines, textLines;
  std::vector<GraphicMenuEntry> graphics;
  for (int i = 0; i < clipItems_.Count(); ++i) clipLines.push_back(clipItems_.Line(i));
  for (int i = 0; i < textItems_.Count(); ++i) textLines.push_back(textItems_.Line(i));
  for (int i = 0; i < graphicItems_.Count(); ++i) {
    const TGrhClipRec& rec = graphicItems_.Record(i);
    graphics.push_back(GraphicMenuEntry{rec.TypeCode, graphicItems_.Line(i), rec.Width, rec.Height});
  }
  HistoryMenuInput input{clipLines,         textLines,           graphics,
                         settings_.MaxMCnt, settings_.MaxmnuLen, settings_.RireAdd};
  return mirvane::BuildHistoryMenu(kind, input, PopupMenu, [this](MenuModel& menu) {
    return mirvane::BuildCustomMenu(*customTexts_, settings_.GetCusFile, settings_.MaxmnuLen, menu);
  });
}

void TfrmMirva::ShowPopupMenu(PopupKind kind, int positionMode, bool fromTray) {
  const POINT p = GetPopupPosition(positionMode);
  SetForegroundWindow(hwnd());
  if (fromTray) FindPasteTarget();
  int chosen = 0;
  if (BuildHistoryMenu(kind)) {
    UniqueMenu menu(CreatePopupMenu());
    AppendItems(menu.get(), PopupMenu.Items());
    chosen = TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, p.x,
                            p.y, 0, hwnd(), nullptr);
    // Lets the menu close properly when the user clicks elsewhere.
    PostMessageW(hwnd(), WM_NULL, 0, 0);
  }
  if (TargetWindow) SetForegroundWindow(TargetWindow);
  if (chosen >= kPasteCommandBase) {
    const int code = chosen - kPasteCommandBase;
    PostMessageW(hwnd(), kWmPasteItem, static_cast<WPARAM>(code / 32), static_cast<LPARAM>(code % 32));
  }
}

void TfrmMirva::PasteMenuItemClick(int tag, int index) {
  std::string head, tail;
  const HWND window = TargetWindow;
  const HWND focus = TargetFocus;
  const DWORD thread = TargetThread;

  bool isText = true;
  std::string text;
  const Picture* picture = nullptr;
  if (tag == kTagTextHistory || tag == kTagSavedTexts) {
    // The item is fetched by its index in the list as it stands now.
    const TextList& list = tag == kTagTextHistory ? clipItems_ : textItems_;
    if (index >= list.Count()) return;
    text = list.Record(index).Text;
  } else if (tag == kTagGraphicHistory) {
    if (index >= graphicItems_.Count()) return;
    picture = &graphicItems_.Record(index).Picture;
    isText = false;
  } else if (tag >= 1 && tag <= kCustomGroups) {
    text = customTexts_->Tables().CustomTexts[tag][index + 1];
    Win32Clock clock;
    Win32Locale locale;
    ClipboardTextSource clipboard(hwnd());
    text = ExpandDateTags(text, clock, locale);
    text = ExpandCaseTag(text, clipboard);
    text = ExpandQuoteTag(text, clipboard);
    if (!frmTag_->Running()) {
      SetForegroundWindow(hwnd());
      text = frmTag_->RunInputWizard(text);
    }
  } else {
    return;
  }

  if (isText) {
    if (KeyDown(VK_SHIFT)) {
      head = settings_.Infu;
      tail = settings_.InfuE;
    }
    if (KeyDown(VK_CONTROL)) {
      SetForegroundWindow(hwnd());
      head = inputBox_->Ask("引用符入力ダイアログ", "行頭に付加する引用符を入力して下さい。");
      tail = inputBox_->Ask("引用符入力ダイアログ", "行末に付加する引用符を入力して下さい。");
    }
  }
  // A menu opened while a dialog above was up may have moved the target; this paste keeps its own.
  TargetWindow = window;
  TargetFocus = focus;
  TargetThread = thread;

  FClipWriting = true;
  try {
    if (isText) {
      WriteClipboardText(hwnd(), head.empty() && tail.empty() ? text : QuoteLines(text, head, tail));
    } else {
      WriteClipboardPicture(hwnd(), *picture);
    }
  } catch (...) {
    FClipWriting = false;
    throw;
  }
  FClipWriting = false;

  SetForegroundWindow(TargetWindow);
  if (settings_.SetCur && TargetFocus) {
    const DWORD self = GetCurrentThreadId();
    AttachThreadInput(self, TargetThread, TRUE);
    SetForegroundWindow(TargetWindow);
    SetFocus(TargetFocus);
    AttachThreadInput(self, TargetThread, FALSE);
  }
  if (settings_.AutoPaste) {
    WaitUntilTargetTakesInput(TargetWindow, TargetFocus);
    SendPasteKeys();
  }
}

}  // namespace mirvane::win
