; The per-user installer of the Windows program: no administrator rights, the program's
; folder under %LOCALAPPDATA%\Programs, an entry in the user's Start menu and in "Apps",
; and an uninstaller that removes exactly what was installed.
; scripts/windows/package builds it with -DSTAGE=<the unpacked package folder>
; -DFILES=<an include file that deletes its files> -DICON=<the icon> -DOUT=<the setup program>.
; A 64-bit installer for the 64-bit program (and for Wine without its 32-bit half).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor zlib

!define APP_NAME "文本编辑器"
!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TextEditor"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

Name "${APP_NAME}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\TextEditor"
Icon "${ICON}"
UninstallIcon "${ICON}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
    CreateShortcut "${SHORTCUT}" "$INSTDIR\text_editor.exe"
    WriteRegStr HKCU "${APP_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKCU "${APP_KEY}" "DisplayVersion" "1.0.0"
    WriteRegStr HKCU "${APP_KEY}" "DisplayIcon" "$INSTDIR\text_editor.exe"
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
