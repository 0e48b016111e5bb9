#!/bin/sh
# Runs a program as on its first start after it moved: Quillmar's preferences (under
# $XDG_CONFIG_HOME) forget the program's path, so the start registers the document types
# again. Used by startup_vs.sh with MOVED=1; other programs run unchanged.
prefs="${XDG_CONFIG_HOME:-$HOME/.config}/Quillmar/Quillmar_Prefs.plist"
[ -f "$prefs" ] && sed -i -z 's|<key>ExecutableFile</key>[[:space:]]*<string>[^<]*</string>||' "$prefs"
exec env "$@"
