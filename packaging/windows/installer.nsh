; korvex's additions to the installer that CPack writes, included at its top: after CPack's own
; steps, one Start-menu shortcut (no uninstaller in Start), and the Uninstall entry with the
; folder, the size and a quiet uninstall command that Windows's Apps list and deployment tools
; read; the uninstaller removes the vendor's key as well, once it is empty.
!include FileFunc.nsh
!define KORVEX_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KORVEX_REGISTRY_KEY}"

!macro korvexInstalled
  Delete "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk"
  WriteRegStr SHCTX "${KORVEX_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${KORVEX_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${KORVEX_UNINSTALL_KEY}" "EstimatedSize" $0
!macroend

!macro korvexUninstalled
  DeleteRegKey /ifempty SHCTX "Software\${KORVEX_VENDOR}"
!macroend
