// The popup menus at the caret: built from the lists and the custom text file, shown, and the chosen item
// pasted.
#include "app/popup_menus.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clipboard_watcher.h"
#include "app/main_window_ids.h"
#include "app/paste_target.h"
#include "core/text/quote_lines.h"
#include "core/text/shown_line.h"
#include "core/text/text_tags.h"
#include "dialogs/input_box.h"
#include "dialogs/input_wizard_dialog.h"
#include "platform/win32_clipboard.h"
#include "platform/win32_clock.h"
#include "platform/win32_file_system.h"
#include "ui/application.h"
#include "ui/handles.h"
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
    return clipboard.ReadText().Text;
  }

 private:
  HWND owner_;
};

// A "-" caption is drawn as a separator line that cannot be chosen.
void AppendItems(HMENU menu, const std::vector<MenuItem>& items, PasteCommands& commands,
                 const std::function<std::wstring(const MenuItem&)>& captionOf) {
  for (const MenuItem& item : items) {
    if (item.caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::wstring caption = WideOf(WithLineBreakMarks(U16Of(captionOf(item))));
    const UINT state = item.enabled ? MF_ENABLED : MF_GRAYED;
    if (!item.children.empty()) {
      HMENU sub = CreatePopupMenu();
      AppendItems(sub, item.children, commands, captionOf);
      AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
    } else {
      const int id = item.pastes ? commands.Add(item) : 0;
      AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(id), caption.c_str());
    }
  }
}

bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

PopupMenus::PopupMenus(const Settings& settings, PopupLists lists, PasteTarget& target,
                       ClipboardWatcher& watcher)
    : settings_(settings), lists_(lists), target_(target), watcher_(watcher) {}

PopupMenus::~PopupMenus() {
  if (menuOwner_) DestroyWindow(menuOwner_);
}

void PopupMenus::Create(HWND owner) {
  owner_ = owner;
  menuOwner_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               Application::Instance(), nullptr);
  customFiles_ = std::make_unique<Win32CustomFileSource>();
  customTexts_ = std::make_unique<CustomTextStore>(*customFiles_, static_cast<MessageSink&>(*this));
  frmTag_ = std::make_unique<TfrmTag>();
  frmTag_->Create(owner);
  inputBox_ = std::make_unique<InputBox>();
  inputBox_->Create(owner);
  // The paste that follows them does not wait for them to hide; PasteMenuItemClick hides them after it.
  frmTag_->HideLater(true);
  inputBox_->HideLater(true);
}

void PopupMenus::ShowMessage(std::string_view text) { win::ShowMessage(text); }

void PopupMenus::HideAskedDialogs() {
  KillTimer(owner_, kTimerHideDialogs);
  for (Dialog* dialog : {static_cast<Dialog*>(frmTag_.get()), static_cast<Dialog*>(inputBox_.get())}) {
    if (!dialog->Modal() && dialog->Visible()) dialog->Show(SW_HIDE);
  }
}

bool PopupMenus::LoadCustomFile() { return customTexts_->LoadCustomFile(settings_.GetCusFile); }

bool PopupMenus::BuildHistoryMenu(PopupKind kind) {
  std::vector<std::string> clipLines, textLines;
  std::vector<GraphicMenuEntry> graphics;
  for (int i = 0; i < lists_.clipItems.Count(); ++i) clipLines.push_back(lists_.clipItems.Line(i));
  for (int i = 0; i < lists_.textItems.Count(); ++i) textLines.push_back(lists_.textItems.Line(i));
  for (int i = 0; i < lists_.graphicItems.Count(); ++i) {
    const TGrhClipRec& rec = lists_.graphicItems.Record(i);
    graphics.push_back(GraphicMenuEntry{rec.TypeCode, lists_.graphicItems.Line(i), rec.Width, rec.Height});
  }
  HistoryMenuInput input{clipLines,         textLines,           graphics,
                         settings_.MaxMCnt, settings_.MaxmnuLen, settings_.RireAdd};
  const bool shown = mirvane::BuildHistoryMenu(kind, input, PopupMenu, [this](MenuModel& menu) {
    return mirvane::BuildCustomMenu(*customTexts_, settings_.GetCusFile, settings_.MaxmnuLen, menu);
  });
  if (shown && kind == PopupKind::History) AppendSearchItem(PopupMenu);
  return shown;
}

void PopupMenus::ShowSearchWindow(int positionMode) {
  if (asking_) {
    if (HWND dialog = GetActiveWindow()) SetForegroundWindow(dialog);
    return;
  }
  menuPoint_ = target_.RememberForeground(positionMode);
  if (onSearch) onSearch(menuPoint_);
}

void PopupMenus::ShowPopupMenu(PopupKind kind, int positionMode, bool fromTray, bool keepOnTop) {
  // A second paste would take over the open dialog (its prompt, its field, the target):
  // the dialog stays in front and the menu does not open.
  if (asking_) {
    if (HWND dialog = GetActiveWindow()) SetForegroundWindow(dialog);
    return;
  }
  const POINT p = target_.RememberForeground(positionMode);
  menuPoint_ = p;
  SetForegroundWindow(menuOwner_);
  if (fromTray) target_.FindPasteTarget(owner_, keepOnTop);
  int chosen = 0;
  PasteCommands commands(kPasteCommandBase, kPasteCommandLast);
  if (BuildHistoryMenu(kind)) {
    UniqueMenu menu(CreatePopupMenu());
    // A text kept with its original shows the original's characters, as far as the
    // caption cut from its Shift-JIS form reaches.
    const auto captionOf = [this](const MenuItem& item) {
      if (item.pastes && (item.tag == kTagTextHistory || item.tag == kTagSavedTexts)) {
        const TextList& list = item.tag == kTagTextHistory ? lists_.clipItems : lists_.textItems;
        if (item.index < list.Count() && !list.Record(item.index).Original.empty()) {
          return WideOf(CutUnicode(list.Record(item.index).Original, item.caption.size(), Cp932Codec()));
        }
      }
      return Wide(item.caption);
    };
    AppendItems(menu.get(), PopupMenu.Items(), commands, captionOf);
    chosen = TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, p.x,
                            p.y, 0, menuOwner_, nullptr);
    // Lets the menu close properly when the user clicks elsewhere.
    PostMessageW(menuOwner_, WM_NULL, 0, 0);
  }
  if (target_.TargetWindow()) SetForegroundWindow(target_.TargetWindow());
  if (const std::optional<PasteChoice> choice = commands.Find(chosen)) {
    PostMessageW(owner_, kWmPasteItem, static_cast<WPARAM>(choice->tag) | (fromTray ? kPasteFromTray : 0),
                 static_cast<LPARAM>(choice->index));
  }
}

void PopupMenus::PasteMenuItemClick(int tag, int index, bool fromTray) {
  if (asking_) return;
  if (tag == kTagSearch) {
    if (onSearch) onSearch(menuPoint_);
    return;
  }
  struct AskingFlag {
    bool& flag;
    explicit AskingFlag(bool& f) : flag(f) { flag = true; }
    ~AskingFlag() { flag = false; }
  };
  // The dialogs asked in stay shown until the paste has arrived, on every path: the target
  // asks our thread about its activation before it takes the keys, and under Wine without
  // a window manager hiding a window holds the thread for two seconds.
  struct HideDialogsLater {
    HWND owner;
    ~HideDialogsLater() { SetTimer(owner, kTimerHideDialogs, 300, nullptr); }
  } hideDialogs{owner_};
  std::string head, tail;
  const PasteTarget::State saved = target_.Saved();

  bool isText = true;
  std::string text;
  std::u16string original;  // what a history text was copied as, when its Shift-JIS form loses some of it
  std::shared_ptr<const ClipFormats> formats;  // what was copied beside a history text
  const Picture* picture = nullptr;
  if (tag == kTagTextHistory || tag == kTagSavedTexts) {
    // The item is fetched by its index in the list as it stands now.
    const TextList& list = tag == kTagTextHistory ? lists_.clipItems : lists_.textItems;
    if (index >= list.Count()) return;
    text = list.Record(index).Text;
    original = list.Record(index).Original;
    formats = list.Record(index).Formats;
  } else if (tag == kTagGraphicHistory) {
    if (index >= lists_.graphicItems.Count()) return;
    picture = &lists_.graphicItems.Record(index).Picture;
    isText = false;
  } else if (tag >= 1 && tag <= kCustomGroups) {
    text = customTexts_->Tables().CustomTexts[tag][index + 1];
    Win32Clock clock;
    Win32Locale locale;
    ClipboardTextSource clipboard(owner_);
    text = ExpandDateTags(text, clock, locale);
    text = ExpandCaseTag(text, clipboard);
    text = ExpandQuoteTag(text, clipboard);
    if (!frmTag_->Running()) {
      const AskingFlag asking(asking_);
      SetForegroundWindow(owner_);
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
      const AskingFlag asking(asking_);
      SetForegroundWindow(owner_);
      head = inputBox_->Ask("引用符入力ダイアログ", "行頭に付加する引用符を入力して下さい。");
      tail = inputBox_->Ask("引用符入力ダイアログ", "行末に付加する引用符を入力して下さい。");
    }
  }
  // A menu opened while a dialog above was up may have moved the target; this paste keeps its own.
  target_.Restore(saved);

  const bool quoted = !head.empty() || !tail.empty();
  if (isText && formats && !quoted && (fromTray || settings_.PasteFormats)) {
    watcher_.WriteText(original.empty() ? Wide(text) : WideOf(original), formats.get());
  } else if (isText && !original.empty()) {
    watcher_.WriteText(
        WideOf(quoted ? QuoteLines(original, U16Of(Wide(head)), U16Of(Wide(tail))) : original));
  } else if (isText) {
    watcher_.WriteText(head.empty() && tail.empty() ? text : QuoteLines(text, head, tail));
  } else {
    watcher_.WritePicture(*picture);
  }

  target_.Activate(settings_.SetCur);
  if (settings_.AutoPaste) target_.Paste(settings_.PasteMode);
}

}  // namespace mirvane::win
