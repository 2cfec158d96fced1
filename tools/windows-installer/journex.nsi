; The Windows installer of journex, made by scripts/package-windows.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSOURCE=<portable folder>
;            -DFILES=<list of Delete lines> -DOUTFILE=<setup.exe> journex.nsi
; Installs the portable folder into Program Files, adds a Start-menu entry
; (and, when chosen, a desktop shortcut) and registers the uninstaller in
; "Apps & features". Both run silently with /S.
;
; The program keeps its settings file in the folder it is started in, so
; the shortcuts start it in a folder every user may write: journex in the
; public documents. The uninstaller removes that folder only when it is
; empty: the user's journals and settings stay.
; A 64-bit installer for the 64-bit program: it runs where the program does.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define PRODUCT "journex"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\journex"

Name "journex ${VERSION}"
Caption "Установка journex ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\journex"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "journex ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "journex"
VIAddVersionKey /LANG=0 "FileDescription" "Установка journex"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "The journex developers, MIT licence"

!include "MUI2.nsh"
!define MUI_ICON "${SOURCE}\journex.ico"
!define MUI_UNICON "${SOURCE}\journex.ico"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!define MUI_FINISHPAGE_RUN_TEXT "Запустить journex"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function StartProgram
  SetOutPath "$DOCUMENTS\journex"
  Exec '"$INSTDIR\journex.exe"'
FunctionEnd

Section "journex" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The folder the program starts in, and the Start-menu entry.
  CreateDirectory "$DOCUMENTS\journex"
  SetOutPath "$DOCUMENTS\journex"
  CreateShortCut "$SMPROGRAMS\journex.lnk" "$INSTDIR\journex.exe" "" "$INSTDIR\journex.ico" 0 \
    SW_SHOWNORMAL "" "Журнал событий прибора О-340"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "journex"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The journex developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\journex.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SectionProgram} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Ярлык на рабочем столе" SectionDesktop
  SetOutPath "$DOCUMENTS\journex"
  CreateShortCut "$DESKTOP\journex.lnk" "$INSTDIR\journex.exe" "" "$INSTDIR\journex.ico" 0 \
    SW_SHOWNORMAL "" "Журнал событий прибора О-340"
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\journex.lnk"
  Delete "$DESKTOP\journex.lnk"
!include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$DOCUMENTS\journex"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
