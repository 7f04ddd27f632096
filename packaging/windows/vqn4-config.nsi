; The Windows installer: the window program, vqn4.exe and vqn4-pack.exe in Program Files, a Start
; menu entry, the .mtb file type opened by the window program, the examples, and an uninstaller
; that takes all of it away again (the user's settings only when asked to).
; Made by the target "installer" of the Windows build (cmake/Windows.cmake), which defines
; VERSION, VERSION4, PRODUCT_NAME, VENDOR, COPYRIGHT, FILE_TYPE_NAME, BIN_DIR, SOURCE_DIR, ICON
; and OUT_FILE. The installer and its uninstaller run silently with /S.

; A 64-bit installer for 64-bit programs (it also runs under a Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vqn4-config"
!define PROG_ID "VeskLinkora.vqn4-config.mtb"
; Where the program keeps the user's settings (the toolkit's registry store under its vendor).
!define SETTINGS_KEY "Software\${VENDOR}\StreamRouterConfigTool"

Name "${PRODUCT_NAME}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\${VENDOR}\VQN4"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${VENDOR}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\vqn4-config.exe"
!define MUI_UNCOMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${SOURCE_DIR}/packaging/debian/copyright"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; For every user of the machine: the Start menu entry in the common one.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Program" Program
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}/vqn4-config.exe"
  File "${BIN_DIR}/vqn4.exe"
  File "${BIN_DIR}/vqn4-pack.exe"
  SetOutPath "$INSTDIR\examples"
  File "${SOURCE_DIR}/data/examples/*.mtb"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "$INSTDIR\vqn4-config.exe"

  ; .mtb: opened by the window program on a double click. Another program's claim on the
  ; extension is taken over, and given back by the uninstaller only as far as it is still ours.
  WriteRegStr HKLM "Software\Classes\${PROG_ID}" "" "${FILE_TYPE_NAME}"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\vqn4-config.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\vqn4-config.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\.mtb" "" "${PROG_ID}"
  WriteRegStr HKLM "Software\Classes\.mtb\OpenWithProgids" "${PROG_ID}" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vqn4-config.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.Program" UninstallProgram
  SectionIn RO
  Delete "$INSTDIR\vqn4-config.exe"
  Delete "$INSTDIR\vqn4.exe"
  Delete "$INSTDIR\vqn4-pack.exe"
  Delete "$INSTDIR\examples\*.mtb"
  RMDir "$INSTDIR\examples"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The vendor's folder, when nothing else of it is left.
  RMDir "$INSTDIR\.."

  Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"

  DeleteRegKey HKLM "Software\Classes\${PROG_ID}"
  DeleteRegValue HKLM "Software\Classes\.mtb\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.mtb\OpenWithProgids"
  ReadRegStr $0 HKLM "Software\Classes\.mtb" ""
  ${If} $0 == "${PROG_ID}"
    DeleteRegValue HKLM "Software\Classes\.mtb" ""
  ${EndIf}
  DeleteRegKey /ifempty HKLM "Software\Classes\.mtb"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Off unless the user ticks it: a reinstall finds the port and folders as they were.
Section /o "un.Your settings (serial port, recent folders)" UninstallSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\${VENDOR}"
SectionEnd
