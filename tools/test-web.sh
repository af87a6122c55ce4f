#!/usr/bin/env bash
# The browser test: builds the page, installs the test's one npm package (playwright-core, from
# web/package-lock.json; no browser is downloaded) and plays the page in Debian's headless
# Chromium. Screenshots land in build/web/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v chromium >/dev/null || { echo "chromium is not installed (tools/install-deps.sh)" >&2; exit 1; }
./tools/build-web.sh
# npm ci only when the lock file changed since the last install.
if ! cmp -s web/package-lock.json web/node_modules/.package-lock.json.installed 2>/dev/null; then
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
  cp web/package-lock.json web/node_modules/.package-lock.json.installed
fi
node web/browser-test.mjs build/web/site build/web/screenshots
