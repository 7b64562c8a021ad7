#!/usr/bin/env bash
# bare_environment.sh COMMAND...: runs COMMAND with nothing in its environment but PATH and HOME,
# as in a stock container: no LANG, no LC_*, no DISPLAY.
exec env -i PATH="$PATH" HOME="${HOME:-/root}" "$@"
