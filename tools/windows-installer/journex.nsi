; The Windows installer of journex, made by scripts/package-windows.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSOURCE=<portable folder>
;            -DFILES=<list of Delete lines> -DOUTFILE=<setup.exe> journex.nsi
; Installs the portable folder into Program Files, adds a Start-menu entry
; (and, when chosen, a desktop shortcut) and registers the uninstaller in
; "Apps & features". Both run silently with /S.
;
;
; Journal files (*.mes) open in journex by a double click: the program's
; file class (its icon, its open command) is registered and offered for
; *.mes under "Open with"; making journex what opens *.mes is a component
; of its own, chosen at first only when no other program opens them (an
; installer run silently then leaves another program's files to it). The
; uninstaller removes exactly that registration and gives *.mes back to
; the program that had it.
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
!define CLASSES "Software\Classes"
!define JOURNAL_CLASS "journex.journal"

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

  ; The class of journal files, offered for *.mes under "Open with".
  WriteRegStr HKLM "${CLASSES}\${JOURNAL_CLASS}" "" "Журнал событий прибора О-340"
  WriteRegStr HKLM "${CLASSES}\${JOURNAL_CLASS}\DefaultIcon" "" '"$INSTDIR\journex.exe",0'
  ; Started in the same folder as from the Start menu (Explorer would start
  ; it in the journal's folder), so that it keeps one settings file.
  WriteRegStr HKLM "${CLASSES}\${JOURNAL_CLASS}\shell\open\command" "" \
    '"$INSTDIR\journex.exe" --start-in "$DOCUMENTS\journex" "%1"'
  WriteRegStr HKLM "${CLASSES}\.mes\OpenWithProgids" "${JOURNAL_CLASS}" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Открывать файлы журнала *.mes в journex" SectionAssociation
  ReadRegStr $0 HKLM "${CLASSES}\.mes" ""
  StrCmp $0 "${JOURNAL_CLASS}" associated
  ; The program that had them gets them back on uninstall.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousMesClass" $0
  WriteRegStr HKLM "${CLASSES}\.mes" "" "${JOURNAL_CLASS}"
  associated:
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "Ярлык на рабочем столе" SectionDesktop
  SetOutPath "$DOCUMENTS\journex"
  CreateShortCut "$DESKTOP\journex.lnk" "$INSTDIR\journex.exe" "" "$INSTDIR\journex.ico" 0 \
    SW_SHOWNORMAL "" "Журнал событий прибора О-340"
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; Another program opens *.mes: journex takes them only when chosen.
  ReadRegStr $0 HKCR ".mes" ""
  StrCmp $0 "" done
  StrCmp $0 "${JOURNAL_CLASS}" done
  SectionSetFlags ${SectionAssociation} 0
  SectionSetText ${SectionAssociation} \
    "Открывать файлы *.mes в journex (сейчас их открывает другая программа: $0)"
  done:
FunctionEnd

Section "Uninstall"
  ; The registration of journal files, and nothing else of *.mes.
  DeleteRegKey HKLM "${CLASSES}\${JOURNAL_CLASS}"
  DeleteRegValue HKLM "${CLASSES}\.mes\OpenWithProgids" "${JOURNAL_CLASS}"
  ReadRegStr $0 HKLM "${CLASSES}\.mes" ""
  StrCmp $0 "${JOURNAL_CLASS}" 0 keep_class
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "PreviousMesClass"
  StrCmp $1 "" 0 give_back
  DeleteRegValue HKLM "${CLASSES}\.mes" ""
  Goto keep_class
  give_back:
  WriteRegStr HKLM "${CLASSES}\.mes" "" $1
  keep_class:
  DeleteRegKey /ifempty HKLM "${CLASSES}\.mes\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.mes"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  Delete "$SMPROGRAMS\journex.lnk"
  Delete "$DESKTOP\journex.lnk"
!include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$DOCUMENTS\journex"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
