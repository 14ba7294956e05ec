; The setup program: a per-user install without administrator rights, a Start-menu shortcut and an
; uninstaller listed in Apps, in Simplified Chinese (English on an English Windows). makensis gets
; VERSION, STAGE (the files to install), OUTFILE, LICENSE and ICON; package.sh writes files.nsh and
; remove.nsh from the staged files.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "LogicLib.nsh"

; The first language is the one for a Windows of any language that is neither.
LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"

LangString LicenseIntro ${LANG_SIMPCHINESE} "Pravik 依据 Apache 许可证 2.0 版授权。"
LangString LicenseIntro ${LANG_ENGLISH} "Pravik is licensed under the Apache License, Version 2.0."
LangString PravikRunning ${LANG_SIMPCHINESE} "Pravik 正在运行。请先关闭 Pravik（及 pravik-check），然后点击“重试”。"
LangString PravikRunning ${LANG_ENGLISH} "Pravik is running. Close Pravik (and pravik-check) first, then press Retry."

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pravik"

Name "Pravik ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Pravik"
LicenseData "${LICENSE}"
LicenseText "$(LicenseIntro)"
BrandingText "Pravik ${VERSION} (Apache-2.0)"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Pravik"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Pravik setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "Apache-2.0"

Page license
Page directory "" "" ClosePravikFirst
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A program that runs cannot be replaced or removed: ask until it is closed, or stop. A silent
; run stops at once. The programs are in use while Windows refuses to open them for writing.
!macro CLOSE_PRAVIK_FIRST un
Function ${un}ClosePravikFirst
  retry:
  ${ForEach} $1 0 1 + 1
    ${If} $1 = 0
      StrCpy $2 "$INSTDIR\pravik.exe"
    ${Else}
      StrCpy $2 "$INSTDIR\pravik-check.exe"
    ${EndIf}
    ${If} ${FileExists} $2
      ClearErrors
      FileOpen $0 $2 a
      ${If} ${Errors}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PravikRunning)" /SD IDCANCEL IDRETRY retry
        SetErrorLevel 3
        Quit
      ${EndIf}
      FileClose $0
    ${EndIf}
  ${Next}
FunctionEnd
!macroend
!insertmacro CLOSE_PRAVIK_FIRST ""
!insertmacro CLOSE_PRAVIK_FIRST "un."

Section "Pravik"
  Call ClosePravikFirst ; a silent install shows no directory page
  SetOutPath "$INSTDIR"
  !include "files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the window in the user's pictures, where its file dialogs then open.
  ${If} ${FileExists} "$PICTURES\*.*"
    SetOutPath "$PICTURES"
  ${Else}
    SetOutPath "$DOCUMENTS"
  ${EndIf}
  CreateShortcut "$SMPROGRAMS\Pravik.lnk" "$INSTDIR\pravik.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Pravik"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Pravik"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pravik.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  Call un.ClosePravikFirst
FunctionEnd

; Only what was installed, and the working file the window kept: a photo the user saved in the
; program's folder stays, and so does the folder then.
Section "Uninstall"
  !include "remove.nsh"
  Delete "$INSTDIR\passed.jpg"
  Delete "$LOCALAPPDATA\Pravik\passed.jpg"
  RMDir "$LOCALAPPDATA\Pravik"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Pravik.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
