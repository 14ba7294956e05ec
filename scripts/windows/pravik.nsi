; The setup program: a per-user install without administrator rights, a Start-menu shortcut and an
; uninstaller listed in Apps. makensis gets VERSION, STAGE (the files to install), OUTFILE and
; LICENSE; package.sh writes files.nsh and remove.nsh from the staged files.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pravik"

Name "Pravik ${VERSION}"
Caption "Pravik ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Pravik"
LicenseData "${LICENSE}"
LicenseText "Pravik is licensed under the Apache License, Version 2.0."
BrandingText "Pravik ${VERSION} (Apache-2.0)"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Pravik"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Pravik setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "Apache-2.0"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Pravik"
  SetOutPath "$INSTDIR"
  !include "files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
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
