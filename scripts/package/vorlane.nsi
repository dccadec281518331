; The Windows installer: makensis -DVERSION=... -DSTAGE=... -DOUTFILE=... -DSIZE_KB=...
; vorlane.nsi (scripts/package.sh passes the defines and writes the two file
; lists it includes: install-files.nsh and uninstall-files.nsh, from the same
; staged tree, so the uninstaller removes exactly what the installer wrote).
;
; Per-machine: the VST3 bundle in %CommonProgramFiles%\VST3 (where every VST3
; host looks), the CLAP in %CommonProgramFiles%\CLAP when the build has one,
; the renderer and the documents in %ProgramFiles%\Halvern_Audio\Vorlane.
; Silent with /S, both ways. User presets, MIDI maps, preferences and the
; .vstpreset files the plug-in writes live in the user's own folders and are
; never touched.
Unicode true
; A 64-bit installer: for a 64-bit plug-in, and it runs where only 64-bit
; Windows programs do (wine without its 32-bit part).
Target amd64-unicode
!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh

!define PRODUCT "Vorlane"
!define PUBLISHER "Halvern_Audio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvern_Audio Vorlane"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Halvern_Audio\Vorlane"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}, GPL-3.0-or-later"

!define MUI_ICON "${STAGE}/Vorlane.ico"
!define MUI_UNICON "${STAGE}/Vorlane.ico"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/docs/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} is a 64-bit plug-in: it needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Vorlane" SecMain
    SectionIn RO
    ; A bundle from an earlier install is read-only (its folder icon): clear
    ; that first so it can be replaced.
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3" NORMAL
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3\desktop.ini" NORMAL
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3\Plugin.ico" NORMAL
    !include "${STAGE}/install-files.nsh"
    ; The folder icon, as Steinberg's bundle layout asks: desktop.ini and the
    ; icon hidden and system, the bundle folder read-only.
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3\desktop.ini" HIDDEN|SYSTEM|READONLY
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3\Plugin.ico" HIDDEN|SYSTEM|READONLY
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3" READONLY

    SetOutPath "$INSTDIR"
    File "${STAGE}/Vorlane.ico"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://halvern-audio.com"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vorlane.ico"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3" NORMAL
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3\desktop.ini" NORMAL
    SetFileAttributes "$COMMONFILES64\VST3\Vorlane.vst3\Plugin.ico" NORMAL
    !include "${STAGE}/uninstall-files.nsh"
    Delete "$INSTDIR\Vorlane.ico"
    Delete "$INSTDIR\uninstall.exe"
    ; Folders go only when empty: whatever else is in them is not ours.
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\Halvern_Audio"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
