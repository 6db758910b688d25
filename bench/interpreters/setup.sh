#!/usr/bin/env bash
# Installs what the interpreter benchmark compares against and `make test`
# does not need: LuaJIT (Debian's `luajit`, whose interpreter run.sh and
# count.sh time with its compiler switched off, `luajit -joff`). Does nothing
# when it is present.
set -euo pipefail

command -v luajit > /dev/null && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once: wait for the package lock instead of failing.
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends luajit > /dev/null
