#!/usr/bin/env bash
# Serves the browser game built by tools/build-web.sh on http://localhost:PORT/ (default 8080).
# Only this machine can reach it; a phone on the same network needs BIND=0.0.0.0.
set -euo pipefail
cd "$(dirname "$0")/.."
site=build/web/site
port=${1:-${PORT:-8080}}
bind=${BIND:-127.0.0.1}
[ -f "$site/index.html" ] || { echo "no web build: run tools/build-web.sh first" >&2; exit 1; }
echo "Arrowstand on http://localhost:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind "$bind" --directory "$site"
