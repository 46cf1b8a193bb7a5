#!/bin/sh
# wine_run.sh SERVICES COMMAND...: runs COMMAND on the Xvfb screen and with
# the CUPS server that wine_prefix.sh started in SERVICES.
set -eu
services=$1
shift
DISPLAY=$(cat "$services/xvfb/display")
CUPS_SERVER=$(cat "$services/cups/socket")
export DISPLAY CUPS_SERVER
exec "$@"
