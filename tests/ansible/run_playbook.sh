#!/bin/sh
# Runs the fleet playbook once against this machine over Ansible's local
# connection and checks the report it fetched against the schema.
#   run_playbook.sh VEYRANT PLAYBOOK SCHEMA VALIDATOR WORKDIR
set -eu
exe=$1 playbook=$2 schema=$3 validator=$4 work=$5
rm -rf "$work"
mkdir -p "$work/tmp" "$work/host"
# Ansible's own files stay in the build tree.
export ANSIBLE_HOME="$work/home" ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_REMOTE_TEMP="$work/tmp"
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
# The host's temporary files too, so the test sees that they are removed.
TMPDIR="$work/host" ansible-playbook -c local -i localhost, -e "veyrant_bin=$exe" -e "reports_dir=$work/reports" \
  "$playbook"
/usr/bin/python3 "$validator" "$schema" "$work/reports/localhost.json"
grep -q '"label": "Computer Name", "value": "'"$(hostname)"'"' "$work/reports/localhost.json"
if [ -n "$(ls -A "$work/host")" ]; then
  echo "files left on the host:" $(ls -A "$work/host") >&2
  exit 1
fi
echo "fetched and valid"
