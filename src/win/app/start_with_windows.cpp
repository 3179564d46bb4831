// Starting with Windows through the Run value.
#include "app/start_with_windows.h"

#include <vector>

#include "core/settings/start_with_windows.h"
#include "ui/application.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Any failure to read the attributes counts as no program file, whether the file is missing or out
// of reach; a folder of that name does not count either.
bool ProgramFileExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(WideOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool AskToTakeOver(HWND owner, const std::u16string& named, const std::u16string& ours) {
  const std::wstring text =
      Wide(
          "Windows の起動時には、別の場所にあるミルベインが起動するように設定されています。\r\n\r\n"
          "設定されているもの：\r\n") +
      WideOf(named) + Wide("\r\n\r\n今起動したもの：\r\n") + WideOf(ours) +
      Wide(
          "\r\n\r\nWindows の起動時に、今起動したミルベインを起動するように変更しますか？\r\n"
          "（「いいえ」を選ぶと、この設定が変わるまでは次回から確認しません。）");
  return MessageBoxW(owner, text.c_str(), Wide(Application::Title()).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

}  // namespace

std::u16string RunningProgramPath() {
  // MAX_PATH is just the first try. A path that does not fit doubles the buffer, from 260 to 520
  // and so on, until the call has room to spare.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // GetModuleFileNameW returns the full buffer size when it had to cut the path, so n equal to
    // the size means too small. The result is built from n characters, without the terminator.
    if (n < buffer.size()) return U16Of(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

bool StartWithWindows::On() const { return StartsWithWindows(registry_.Read(), RunningProgramPath()); }

void StartWithWindows::Set(bool on) {
  if (on) {
    registry_.Write(RunCommandFor(RunningProgramPath()));
  } else {
    registry_.Remove();
  }
}

// Reads the entry once, so the decision, the question and a remembered refusal all concern the
// same command even if the registry changes while the message box is open.
void StartWithWindows::CheckAtStart(HWND owner) {
  const RunEntry entry = registry_.Read();
  const std::u16string ours = RunningProgramPath();
  const std::u16string named = entry.command ? ProgramOfRunCommand(*entry.command) : std::u16string();
  switch (RunEntryAtStartFor(entry, ours, ProgramFileExists(named), registry_.DeclinedCommand())) {
    case RunEntryAtStart::Leave:
      return;
    case RunEntryAtStart::Follow:
      registry_.Write(RunCommandFor(ours));
      return;
    case RunEntryAtStart::Ask:
      if (AskToTakeOver(owner, named, ours)) {
        registry_.Write(RunCommandFor(ours));
      } else {
        // The whole command is remembered, not the path taken from it, because DeclinedCommand is
        // handed to the same decision at a later start.
        registry_.SetDeclinedCommand(*entry.command);
      }
      return;
  }
}

}  // namespace mirvane::win
