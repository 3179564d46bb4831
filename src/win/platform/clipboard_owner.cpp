// Which program made the clipboard's content.
#include "platform/clipboard_owner.h"

#include <windows.h>

#include "ui/handles.h"
#include "ui/text.h"

namespace mirvane::win {

// Asks the system which process a window belongs to and reads that process's image path. The
// clipboard lookup feeds it the owner window or, failing that, the foreground window; a failed
// step gives an empty string.
std::string ProgramOfWindow(HWND window) {
  DWORD pid = 0;
  if (!window || !GetWindowThreadProcessId(window, &pid) || pid == 0) return {};
  UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  wchar_t path[MAX_PATH * 4] = {};
  DWORD size = MAX_PATH * 4;
  // size goes in as the buffer's capacity and comes back as the path's length without its NUL.
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
  return NarrowPath(std::wstring_view(path, size));
}

std::string ClipboardOwnerProgram() {
  const HWND owner = GetClipboardOwner();
  return ProgramOfWindow(owner ? owner : GetForegroundWindow());
}

}  // namespace mirvane::win
