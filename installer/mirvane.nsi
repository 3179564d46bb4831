; The setup: Mirvane for one user, without administrator rights, Japanese throughout.
; makensis defines: VERSION, PAYLOAD (a folder with Mirvane64.exe, Mirvane32.exe, Mirvane.chm,
; Mirvane.txt, Readme.txt), ICON, OUTFILE; AMD64 makes the 64-bit form the win64 tests run
; (the 32-bit form, the one shipped, runs on every Windows).
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
!ifdef AMD64
Target amd64-unicode
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include x64.nsh

!define PRODUCT "ミルベイン"
!define PUBLISHER "ミルベイン開発チーム"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirvane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define SETTINGS_KEY "Software\Mirvane"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The exit command of the hidden main menu (kMnuAppExit in src/win/app/main_window_ids.h): the
; program saves its settings and histories and ends, as its tray item "常駐しないで終了する" does.
!define EXIT_COMMAND 0x0100
!define MAIN_WINDOW_CLASS "TfrmMirva"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The program keeps its histories beside itself: the folder must be the user's own.
InstallDir "$LOCALAPPDATA\Programs\Mirvane"
BrandingText "${PRODUCT} ${VERSION}"
; Without its mnemonic the button's word fits at every font the system may put in for the
; language's own.
InstallButtonText "インストール"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "${PUBLISHER}"

Var WasRunning

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} ${VERSION} をインストールします。$\r$\n$\r$\nインストール先は $INSTDIR です。管理者の権限は要りません。$\r$\n$\r$\n${PRODUCT} が動いているときは、履歴を保存して終了させてから入れ替え、履歴と設定はそのまま引き継ぎます。$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "インストールのオプション"
!define MUI_PAGE_HEADER_SUBTEXT "必要な項目を選んでください。"
!define MUI_COMPONENTSPAGE_TEXT_TOP "スタートメニューにショートカットを作ります。Windows の起動時に自動で起動するかどうかは、あとからオプションやトレイのメニューでも変えられます。"
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "インストールする項目："
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} をインストールしました。$\r$\n$\r$\n起動すると、画面右下の通知領域にアイコンが表示されます。"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT} を今すぐ起動する(&R)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartMirvane
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_TEXT "アンインストールのオプション"
!define MUI_PAGE_HEADER_SUBTEXT "残しておくものを選んでください。"
!define MUI_COMPONENTSPAGE_TEXT_TOP "プログラムとショートカット、Windows の起動時の設定を削除します。履歴と保存テキストは、チェックしたときだけ削除します。"
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "削除する項目："
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

; Ends a running Mirvane through its own exit command, so it writes its settings and histories,
; and waits until it is gone. $WasRunning tells whether one ran.
!macro EndRunningMirvane un
Function ${un}EndRunningMirvane
  StrCpy $WasRunning 0
  FindWindow $0 "${MAIN_WINDOW_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  StrCpy $WasRunning 1
  DetailPrint "動いている ${PRODUCT} を終了しています..."
  retry:
  FindWindow $0 "${MAIN_WINDOW_CLASS}"
  ${If} $0 != 0
    ; Posted, not sent: the program ends inside the command and never answers.
    System::Call "user32::PostMessage(p r0, i ${WM_COMMAND}, p ${EXIT_COMMAND}, p 0)"
  ${EndIf}
  ; Saving many large pictures takes a while.
  ${For} $1 1 600
    FindWindow $0 "${MAIN_WINDOW_CLASS}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  ${If} $0 != 0
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} を終了できませんでした。$\r$\n保存中のメッセージなどが出ていないか確かめてから「再試行」を押してください。" /SD IDCANCEL IDRETRY retry
    Abort "${PRODUCT} を終了できなかったため、中止しました。"
  ${EndIf}
  ; The window goes a moment before the process lets go of its program file.
  ${For} $1 1 50
    ClearErrors
    FileOpen $2 "$INSTDIR\Mirvane.exe" a
    ${IfNot} ${Errors}
      FileClose $2
      ${Break}
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\Mirvane.exe"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
FunctionEnd
!macroend
!insertmacro EndRunningMirvane ""
!insertmacro EndRunningMirvane "un."

Function StartMirvane
  ; From the shell, as the user starts it, not as a child of the setup.
  ExecShell "open" "$INSTDIR\Mirvane.exe"
FunctionEnd

Section "ミルベイン本体とショートカット" SecProgram
  SectionIn RO
  Call EndRunningMirvane
  SetOutPath "$INSTDIR"
  ${If} ${RunningX64}
    File "/oname=Mirvane.exe" "${PAYLOAD}\Mirvane64.exe"
  ${Else}
    File "/oname=Mirvane.exe" "${PAYLOAD}\Mirvane32.exe"
  ${EndIf}
  File "${PAYLOAD}\Mirvane.chm"
  File "${PAYLOAD}\Readme.txt"
  ; The user's own phrases stay as they were written.
  SetOverwrite off
  File "${PAYLOAD}\Mirvane.txt"
  SetOverwrite on
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\Mirvane.exe" "" "$INSTDIR\Mirvane.exe" 0 SW_SHOWNORMAL "" "クリップボードの履歴を残して貼り付けます"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Mirvane.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "Windows の起動時に自動で起動する" SecStartup
  ; A value already naming this copy is left as it is, with any "off" Task Manager gave it.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Mirvane"
  ${If} $0 != '"$INSTDIR\Mirvane.exe"'
    WriteRegStr HKCU "${RUN_KEY}" "Mirvane" '"$INSTDIR\Mirvane.exe"'
    DeleteRegValue HKCU "${APPROVED_KEY}" "Mirvane"
  ${EndIf}
SectionEnd

Section "-Finish"
  ; Left out: a value naming this copy goes, one naming another copy (a zip) stays.
  ${IfNot} ${SectionIsSelected} ${SecStartup}
    Call RemoveOwnRunValue
  ${EndIf}
  ; A silent update starts what it ended; otherwise the last page asks.
  ${If} ${Silent}
  ${AndIf} $WasRunning == 1
    Call StartMirvane
  ${EndIf}
SectionEnd

!macro RemoveOwnRunValue un
Function ${un}RemoveOwnRunValue
  ReadRegStr $0 HKCU "${RUN_KEY}" "Mirvane"
  ${If} $0 == '"$INSTDIR\Mirvane.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "Mirvane"
    DeleteRegValue HKCU "${APPROVED_KEY}" "Mirvane"
  ${EndIf}
FunctionEnd
!macroend
!insertmacro RemoveOwnRunValue ""
!insertmacro RemoveOwnRunValue "un."

Function .onInit
  ; Over an earlier install the start-up choice is kept as it is.
  ${If} ${FileExists} "$INSTDIR\Mirvane.exe"
    ReadRegStr $0 HKCU "${RUN_KEY}" "Mirvane"
    ${If} $0 != '"$INSTDIR\Mirvane.exe"'
      !insertmacro UnselectSection ${SecStartup}
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "un.ミルベイン本体とショートカット" SecUnProgram
  SectionIn RO
  Call un.EndRunningMirvane
  Delete "$INSTDIR\Mirvane.exe"
  Delete "$INSTDIR\Mirvane.chm"
  Delete "$INSTDIR\Readme.txt"
  ; What the external editor command leaves behind.
  Delete "$INSTDIR\Clip000.txt"
  Delete "$INSTDIR\Clip000.bmp"
  Delete "${SHORTCUT}"
  Call un.RemoveOwnRunValue
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

Section /o "un.履歴（History）と保存テキスト（Text）、定型文（Mirvane.txt）と設定" SecUnData
  RMDir /r "$INSTDIR\History"
  RMDir /r "$INSTDIR\Text"
  Delete "$INSTDIR\Mirvane.txt"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd

Section "-un.Finish"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only an empty folder goes: what the user keeps stays with it.
  RMDir "$INSTDIR"
SectionEnd
