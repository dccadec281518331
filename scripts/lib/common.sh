# shellcheck shell=bash
# The set-up every script in scripts/ shares. Sourced, never run:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
#
# Gives the script strict mode, ROOT (the repository), JOBS (parallel build and
# test jobs: the JOBS variable, else the number of cores), SUDO (empty as root),
# and the helpers below. It does not change the working folder: a script that
# works from the repository does `cd "$ROOT"` itself, so that paths given on the
# command line keep meaning what they meant where the script was started.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="${JOBS:-$(nproc)}"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
SCRIPT_NAME="$(basename "$0" .sh)"

# ccache shares its objects between worktrees when paths are relative to the
# tree being built (it keys on the compiler too, so Linux and MinGW objects
# never mix).
export CCACHE_BASEDIR="$ROOT"

# What runs without an X server of its own must not find another's: with no
# DISPLAY, JUCE connects to ":0.0", which may be the virtual server a GUI test
# running in parallel started, and is killed with it when that test ends. A
# display that cannot exist keeps such programs headless, as on a machine
# without X; the GUI tests set their own (tests/support/run-with-xvfb.sh).
[ -n "${DISPLAY:-}" ] || export DISPLAY=:65535

# Messages carry the script's name: "fuzz: ...".
log() { echo "$SCRIPT_NAME: $*"; }
die() { echo "$SCRIPT_NAME: $*" >&2; exit 1; }

# Runs a command and says how long it took.
step() { # NAME COMMAND...
    local name="$1" t0=$SECONDS
    shift
    echo "== $SCRIPT_NAME: $name"
    "$@"
    echo "== $SCRIPT_NAME: $name took $((SECONDS - t0)) s"
}

# Commands run when the script exits, the last added first.
_exit_actions=()
_run_exit_actions() {
    local i
    for ((i = ${#_exit_actions[@]} - 1; i >= 0; i--)); do eval "${_exit_actions[i]}" || true; done
}
on_exit() { # SHELL_COMMAND
    _exit_actions+=("$1")
    trap _run_exit_actions EXIT
}

# A folder removed when the script exits (a temporary one from mktemp -d).
remove_on_exit() { # DIR
    on_exit "$(printf 'rm -rf %q' "$1")"
}

# Configures BUILD_DIR from a configure preset in CMakePresets.json; further
# arguments go to cmake (-D settings). Quiet unless it fails.
configure() { # PRESET BUILD_DIR [CMAKE_ARGS...]
    local preset="$1" dir out
    dir="$(realpath -m "$2")"
    shift 2
    if ! out="$(cd "$ROOT" && cmake --preset "$preset" -B "$dir" "$@" 2>&1)"; then
        echo "$out" >&2
        die "configuring $dir with the $preset preset failed"
    fi
}

build_targets() { # BUILD_DIR [TARGET...]
    local dir="$1"
    shift
    if [ "$#" -eq 0 ]; then
        cmake --build "$dir" -j"$JOBS"
    else
        cmake --build "$dir" -j"$JOBS" --target "$@"
    fi
}

# Installs the Debian packages that are not installed yet (as root or via sudo).
install_missing_packages() { # PACKAGE...
    local p missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        log "all packages present"
        return
    fi
    log "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Runs a command on a virtual X server of its own (Xvfb picks a free display).
on_virtual_display() { # SCREEN COMMAND...   SCREEN as in Xvfb's -screen, e.g. 1280x800x24
    VORLANE_XVFB_SCREEN="$1" sh "$ROOT/tests/support/run-with-xvfb.sh" "${@:2}"
}

# The same quiet 64-bit wine settings for an existing PREFIX, which is kept.
use_wine_prefix() { # PREFIX
    command -v wine >/dev/null || die "wine is not installed (scripts/setup-windows.sh)"
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# A fresh, quiet 64-bit wine in PREFIX (emptied first, so every user folder
# starts empty): no Mono/Gecko installers, no menu entries.
fresh_wine_prefix() { # PREFIX
    use_wine_prefix "$1"
    rm -rf "$WINEPREFIX"
    local t0=$SECONDS
    wine wineboot --init >/dev/null 2>&1
    wineserver -w
    log "wine prefix ready in $((SECONDS - t0)) s ($(wine --version))"
}

# Says so when DIR is not on PATH, and how to add it for bash (Debian's
# ~/.profile adds ~/.local/bin only for logins after it exists, and never for
# root).
path_hint() { # DIR
    case ":$PATH:" in
        *":$1:"*) return ;;
    esac
    echo
    echo "Note: $1 is not on your PATH, so the shell does not find vorlane-render there yet."
    echo "Add it for new shells, then open a new terminal (or run the second line now):"
    echo "  echo 'export PATH=\"$1:\$PATH\"' >> ~/.bashrc"
    echo "  export PATH=\"$1:\$PATH\""
}
