; The station's installer for 64-bit Windows. scripts/package-windows makes it from the folder
; the build installs into, and writes the list of that folder's files beside it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.0 -DSTAGE=<installed folder> \
;            -DFILES=<folder with install-files.nsh, uninstall-files.nsh> -DSIZE_KB=<size> \
;            -DOUTFILE=<setup.exe> packaging/windows/tarvel-station.nsi
; The uninstaller deletes exactly those files, so what the user keeps in the program folder
; (OSC.ini, recordings) stays, and the folder with it.

!macro REQUIRE name
  !ifndef ${name}
    !error "${name} must be given with -D${name}=..."
  !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE STAGE
!insertmacro REQUIRE FILES
!insertmacro REQUIRE SIZE_KB
!insertmacro REQUIRE OUTFILE

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
SetCompressorDictSize 64
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh
!insertmacro un.GetParameters
!insertmacro un.GetOptions

!define PRODUCT "Tarvel AHRS 地面站"
!define PUBLISHER "Tarvel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tarvel-station"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
; Raw captures (.tcap) open in the station, which replays the file it is given.
!define CAPTURE_CLASS "Software\Classes\TarvelStation.Capture"
!define CAPTURE_EXT "Software\Classes\.tcap"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${STAGE}/tarvel-station.ico"
!define MUI_UNICON "${STAGE}/tarvel-station.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!define MUI_WELCOMEPAGE_TEXT "本向导将在您的计算机上安装 ${PRODUCT} ${VERSION}：Tarvel AHRS 姿态板和 Voranta 飞控的地面站，以及工具 tarvel-decode 和 tarvel-magfit。$\r$\n$\r$\n安装前请关闭正在运行的 ${PRODUCT}。$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "本程序是自由软件，依照 GNU 通用公共许可证第 3 版或（由您选择）任何更高版本发布。"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "使用本程序无需接受此许可证；它规定了复制、修改和再发布本程序的条件。点击“下一步”继续。"
!define MUI_LICENSEPAGE_BUTTON "下一步(&N) >"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "立即运行 ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunStation
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Copyright © 2026 Tarvel 开发组，依照 GNU GPL 第 3 版或更高版本发布"

; Files in use cannot be replaced or deleted: the station must be closed first.
!macro WAIT_FOR_STATION_CLOSED un
Function ${un}WaitForStationClosed
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\tarvel-station.exe"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $0 "$INSTDIR\tarvel-station.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} 正在运行。请先关闭它，然后点击“重试”。" /SD IDCANCEL IDRETRY retry
    Abort "${PRODUCT} 正在运行，已取消。"
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_STATION_CLOSED ""
!insertmacro WAIT_FOR_STATION_CLOSED "un."

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} 需要 64 位的 Windows。" /SD IDOK
    Abort
  ${EndIf}
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Started through Explorer, so the station runs as the signed-in user, not with the installer's
; administrator rights (with them it would write its settings into the program folder).
Function RunStation
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\tarvel-station.exe"'
FunctionEnd

Section "!${PRODUCT}" SecStation
  SectionIn RO
  Call WaitForStationClosed
  ; An earlier installation is removed by its own uninstaller first, so no file of it that this
  ; version no longer has is left behind; the user's files stay.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "删除旧版本: $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  !include /CHARSET=UTF8 "${FILES}/install-files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\tarvel-station.exe" "" \
                 "$INSTDIR\tarvel-station.exe" 0
  CreateShortcut "${MENU_FOLDER}\卸载 ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarvel-station.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  WriteRegStr HKLM "${CAPTURE_EXT}" "" "TarvelStation.Capture"
  WriteRegStr HKLM "${CAPTURE_CLASS}" "" "Tarvel 原始数据记录"
  WriteRegStr HKLM "${CAPTURE_CLASS}\DefaultIcon" "" "$INSTDIR\tarvel-station.exe,0"
  WriteRegStr HKLM "${CAPTURE_CLASS}\shell\open\command" "" '"$INSTDIR\tarvel-station.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; associations changed
SectionEnd

Section "桌面快捷方式" SecDesktop
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\tarvel-station.exe" "" \
                 "$INSTDIR\tarvel-station.exe" 0
SectionEnd

Section "Uninstall"
  Call un.WaitForStationClosed
  !include /CHARSET=UTF8 "${FILES}/uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: OSC.ini and recordings stay

  Delete "${MENU_FOLDER}\${PRODUCT}.lnk"
  Delete "${MENU_FOLDER}\卸载 ${PRODUCT}.lnk"
  RMDir "${MENU_FOLDER}"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The extension only while it still names this program (another may have taken it since).
  ReadRegStr $0 HKLM "${CAPTURE_EXT}" ""
  ${If} $0 == "TarvelStation.Capture"
    DeleteRegKey HKLM "${CAPTURE_EXT}"
  ${EndIf}
  DeleteRegKey HKLM "${CAPTURE_CLASS}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  Call un.RemoveSettings
SectionEnd

; The user's settings (OSC.ini in their own folder; the window places and view choices the
; station remembers in the registry) go only when the user says so: "否" is the default, and a
; silent uninstall (also the one an update runs) keeps them unless given /REMOVESETTINGS. An
; OSC.ini in the program's folder stays as the user's file, like their recordings.
Function un.RemoveSettings
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/REMOVESETTINGS" $1
  ${If} ${Errors}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "是否同时删除 ${PRODUCT} 的设置？$\r$\n（OSC.ini、记住的窗口位置和显示选择；选“否”则保留，重新安装后继续使用。）" \
        /SD IDNO IDYES remove
    Return
  ${EndIf}
  remove:
  SetShellVarContext current
  Delete "$LOCALAPPDATA\tarvel\tarvel-station\OSC.ini"
  RMDir "$LOCALAPPDATA\tarvel\tarvel-station"
  RMDir "$LOCALAPPDATA\tarvel"
  DeleteRegKey HKCU "Software\tarvel\tarvel-station"
  DeleteRegKey /ifempty HKCU "Software\tarvel"
  SetShellVarContext all
FunctionEnd
