#!/bin/sh
# Compiles the locales the tests run under into a folder of their own
# (used with LOCPATH), so no system locale has to be installed or changed.
# make_locales.sh FOLDER
set -eu
dir=$1
mkdir -p "$dir"
for locale in en_US.UTF-8 de_DE.UTF-8 ru_RU.UTF-8 ru_RU.KOI8-R th_TH.UTF-8; do
  [ -f "$dir/$locale/LC_CTYPE" ] && continue
  localedef -i "${locale%%.*}" -f "${locale#*.}" "$dir/$locale" || {
    # localedef warns and exits 1 for harmless things; the files count
    [ -f "$dir/$locale/LC_CTYPE" ] || exit 1
  }
done
