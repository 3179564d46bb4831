// The tray menu and images on the Win32 side.
#include "app/tray_popup.h"

#include "res/resource.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

// Four numbers a command: the custom file items share one command by their tag.
constexpr int kTagsPerCommand = 4;

// Adds the entries at the end of menu in list order and calls itself for an entry with children,
// so submenus may nest. Hidden entries leave no gap and take their children with them.
void AppendEntries(HMENU menu, const std::vector<TrayMenuEntry>& entries) {
  for (const TrayMenuEntry& entry : entries) {
    if (!entry.visible) continue;
    if (entry.caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // caption has to live until InsertMenuItemW below, because item.dwTypeData points into its
    // buffer.
    const std::wstring caption = Wide(entry.caption);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_ID;
    item.fType = entry.radio ? MFT_RADIOCHECK : MFT_STRING;
    item.fState = entry.checked ? MFS_CHECKED : MFS_UNCHECKED;
    item.dwTypeData = const_cast<wchar_t*>(caption.c_str());
    item.wID = static_cast<UINT>(TrayCommandId(entry.command, entry.tag));
    if (!entry.children.empty()) {
      HMENU submenu = CreatePopupMenu();
      if (!submenu) ThrowLastError();
      AppendEntries(submenu, entry.children);
      // Once inserted, the submenu belongs to its parent and DestroyMenu on the parent destroys it
      // too, so it gets no owner of its own here.
      item.fMask |= MIIM_SUBMENU;
      item.hSubMenu = submenu;
    }
    if (!InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &item)) ThrowLastError();
  }
}

}  // namespace

// Packs command and tag into one number: value 3 with tag 2 gives 0x800 + 3 * 4 + 2 = 0x80E. The
// tag has to stay within 0 to 3, or the number would name the next command.
int TrayCommandId(TrayCommand command, int tag) {
  return kTrayCommandBase + static_cast<int>(command) * kTagsPerCommand + tag;
}

TrayChoice TrayCommandOf(int id) {
  const int offset = id - kTrayCommandBase;
  const int last = static_cast<int>(TrayCommand::mnuTrayExit);
  // Refuses the four numbers of enumerator value 0 and whatever lies past those of mnuTrayExit. An
  // enumerator placed after mnuTrayExit would therefore not be recognised.
  if (offset < kTagsPerCommand || offset >= (last + 1) * kTagsPerCommand) return {};
  return {static_cast<TrayCommand>(offset / kTagsPerCommand), offset % kTagsPerCommand};
}

UniqueMenu CreateTrayMenu(const std::vector<TrayMenuEntry>& entries) {
  UniqueMenu menu(CreatePopupMenu());
  if (!menu) ThrowLastError();
  AppendEntries(menu.get(), entries);
  return menu;
}

UniqueIcon LoadTrayImage(TrayImage image, UINT dpi) {
  using MetricsForDpi = int(WINAPI*)(int, UINT);
  // GetSystemMetricsForDpi is looked up at run time because older Windows does not export it, and
  // a direct import would keep the program from loading there. Without it, 16 pixels are scaled by
  // hand.
  const auto metrics = reinterpret_cast<MetricsForDpi>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  const int size = metrics ? metrics(SM_CXSMICON, dpi) : ScaleForDpi(16, dpi);
  const int id = image == TrayImage::ImaTrayStop  ? IDI_TRAY_STOP
                 : image == TrayImage::ImaTrayAll ? IDI_TRAY_ALL
                                                  : IDI_TRAY_TXT;
  // Loaded without LR_SHARED, so the icon is the caller's to destroy, which the returned
  // UniqueIcon takes care of.
  return UniqueIcon(static_cast<HICON>(
      LoadImageW(Application::Instance(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace mirvane::win
