#!/bin/sh
# file_kinds.sh VEYRANT_EXE: what --report FILE (the write Save makes) does
# with each kind of name under Wine, made on the host as a user makes them
# on Windows (attrib in Wine's cmd; a host symbolic link for mklink): a file
# named through the device namespace is a file, written whole; hidden and
# system files keep their attributes, a link its target, a hard link its
# other name, and a failed write in place puts the old bytes back.
set -eu
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  printf "file_kinds.sh: %s\n" "$*" >&2
  failed=1
}
# A host path as Wine's Z: drive shows it.
win() { printf 'Z:%s' "$1" | tr / '\\'; }
report() { wine "$exe" --report "$1" </dev/null 2>"$work/err"; }
is_report() { head -c 9 "$1" | grep -qx '\[General\]' && tail -c 4 "$1" | od -An -c | grep -q '\\r  \\n  \\r  \\n'; }
attributes() { wine cmd /c attrib "$(win "$1")" </dev/null | cut -c1-10 | tr -d ' '; }
no_temporary() {
  left=$(ls -A "$1" | grep '^vey.*\.tmp$' || true)
  [ -z "$left" ] || fail "$2: left behind: $left"
}

# A file on a drive named through \\.\ or //./ is a file: replaced whole,
# not overwritten from its start with the old tail left after the report.
mkdir "$work/dev"
for form in '\\.\' '//./'; do
  {
    head -c 15992 /dev/zero | tr '\0' 'x'
    printf 'OLDDATA-THE END OF THE OLD FILE!'
  } >"$work/dev/big.txt"
  name=$(win "$work/dev/big.txt")
  [ "$form" = '//./' ] && name=$(printf '%s' "$name" | tr '\\' /)
  report "$form$name" || fail "$form: exit status $?: $(cat "$work/err")"
  is_report "$work/dev/big.txt" || fail "$form: not the report alone"
  ! grep -q OLDDATA "$work/dev/big.txt" || fail "$form: the old file's tail is still there"
  no_temporary "$work/dev" "$form"
done
report '\\.\NUL' || fail '\\.\NUL: exit status '"$?"
[ "$(ls -A "$work/dev")" = big.txt ] || fail "a device made a file: $(ls -A "$work/dev")"

# Hidden and system files keep those attributes.
mkdir "$work/attr"
for kind in h s hs; do
  file=$work/attr/$kind.txt
  echo old >"$file"
  for a in $(echo "$kind" | sed 's/./& /g'); do
    wine cmd /c attrib "+$a" "$(win "$file")" </dev/null
  done
  before=$(attributes "$file")
  report "$(win "$file")" || fail "+$kind: exit status $?: $(cat "$work/err")"
  is_report "$file" || fail "+$kind: not written"
  after=$(attributes "$file")
  [ "$after" = "$before" ] || fail "+$kind: attributes $before became $after"
done
no_temporary "$work/attr" attributes

# A read-only file is still refused.
echo old >"$work/attr/ro.txt"
wine cmd /c attrib +r "$(win "$work/attr/ro.txt")" </dev/null
if report "$(win "$work/attr/ro.txt")"; then fail "a read-only file was written"; fi
[ "$(cat "$work/attr/ro.txt")" = old ] || fail "the read-only file changed"

# A link's target gets the report and the link stays; so does a link to a
# link in another folder.
mkdir "$work/links" "$work/links/elsewhere"
echo old >"$work/links/elsewhere/target.txt"
ln -s elsewhere/target.txt "$work/links/link.txt"
ln -s "$work/links/link.txt" "$work/links/chain.txt"
for link in link chain; do
  echo old >"$work/links/elsewhere/target.txt"
  report "$(win "$work/links/$link.txt")" || fail "$link: exit status $?: $(cat "$work/err")"
  [ -L "$work/links/$link.txt" ] || fail "$link: the link became a file"
  is_report "$work/links/elsewhere/target.txt" || fail "$link: the target keeps the old text"
done
[ "$(readlink "$work/links/link.txt")" = elsewhere/target.txt ] || fail "the link changed"
no_temporary "$work/links" links
no_temporary "$work/links/elsewhere" links

# Hard links all see the new report; a write that fails half way (the
# file size limit stands in for a full disk) puts the old bytes back.
mkdir "$work/hard"
echo old >"$work/hard/first.txt"
ln "$work/hard/first.txt" "$work/hard/second.txt"
report "$(win "$work/hard/first.txt")" || fail "hard link: exit status $?: $(cat "$work/err")"
is_report "$work/hard/second.txt" || fail "the other name keeps the old text"
[ "$(stat -c %h "$work/hard/first.txt")" = 2 ] || fail "the hard link was broken"
head -c 700 /dev/zero | tr '\0' 'o' >"$work/hard/first.txt"
status=0
(
  trap '' XFSZ  # the write fails instead of ending the process
  ulimit -f 2
  exec wine "$exe" --report "$(win "$work/hard/first.txt")" </dev/null 2>"$work/err"
) || status=$?
[ "$status" -eq 1 ] || fail "a failed write in place: exit status $status, not 1"
[ "$(tr -d o <"$work/hard/second.txt" | wc -c)" -eq 0 ] &&
  [ "$(wc -c <"$work/hard/second.txt")" -eq 700 ] || fail "the old bytes did not come back"
no_temporary "$work/hard" "hard links"

[ "$failed" -eq 0 ] || exit 1
echo "file_kinds.sh: device-namespace files, attributes, links and hard links as promised"
