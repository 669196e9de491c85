#!/bin/sh
# Stands in for the desktop opener: records its argument vector and process id, one per line,
# into the file the test names, in one step so the test never reads half a record.
log="${QX_FAKE_OPENER_LOG:?}"
printf '%s\n' "$$" "$0" "$@" > "$log.part" && mv "$log.part" "$log"
