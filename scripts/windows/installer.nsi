; The per-user installer of the Windows program, in Simplified Chinese: no administrator
; rights, the program's folder under %LOCALAPPDATA%\Programs, an entry in the user's Start
; menu and in "Apps", and an uninstaller that removes exactly what was installed.
; scripts/windows/package builds it with -DSTAGE=<the unpacked package folder>
; -DFILES=<an include file that deletes its files> -DICON=<the icon> -DOUT=<the setup program>
; -DVERSION=<the program's version, as 1.0> -DSIZE_KB=<the folder's size>.
; A 64-bit installer for the 64-bit program (and for Wine without its 32-bit half).
Target amd64-unicode
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
; Solid LZMA with a dictionary that spans several DLLs packs them to about half of what
; zlib makes of them.
SetCompressor /SOLID lzma
SetCompressorDictSize 32

!define APP_NAME "文本编辑器"
!define PUBLISHER "文本编辑器开发组"
!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TextEditor"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

Name "${APP_NAME}"
; No "Nullsoft Install System v3.08" line in English at the foot of every page, the
; installer's and the uninstaller's: a space, as an empty text would bring NSIS's back.
BrandingText " "
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\TextEditor"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\text_editor.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\说明.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${APP_NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "版权所有 © 2026 ${PUBLISHER}"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The shortcut's working folder is the output path: the program started from the Start
    ; menu opens and saves in the user's Documents first.
    SetOutPath "$DOCUMENTS"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\text_editor.exe"
    SetOutPath "$INSTDIR"
    WriteRegStr HKCU "${APP_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKCU "${APP_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${APP_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${APP_KEY}" "DisplayIcon" "$INSTDIR\text_editor.exe,0"
    WriteRegDWORD HKCU "${APP_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegStr HKCU "${APP_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${APP_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${APP_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${APP_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${APP_KEY}" "NoRepair" 1
SectionEnd

; Only the installed files and the folders they made are removed: the user may have chosen
; a folder that holds files of their own.
Section "Uninstall"
    Delete "${SHORTCUT}"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${APP_KEY}"
SectionEnd
