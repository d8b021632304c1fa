#!/usr/bin/env bash
# Runs check-layers.sh on small trees of its own and checks what it finds of the
# process-wide hook installers: every spelling of one (a std::function under another
# name, a function pointer, an interface pointer; static or at namespace scope) fails
# the check until the seams section of ARCHITECTURE.md names it, and what is no
# installer (a setting, a helper acting on an object it is given, a callback handed
# for one call) is not counted.
#
# Usage: tools/layers/check-layers-selftest.sh   (exit status 0: all cases as expected)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

make_tree() {
    rm -rf "$work/tree"; mkdir -p "$work/tree/src/base" "$work/tree/src/engine" "$work/tree/src/widgets" "$work/tree/cmake"
    printf 'base base\nengine engine\nwidgets widgets\n' > "$work/tree/cmake/KvLayers.txt"
    printf '#include "base/Hooks.h"\nclass RackSpace\n{\n};\n' > "$work/tree/src/engine/RackSpace.h"
    printf 'class VantorWidget\n{\n};\n' > "$work/tree/src/widgets/VantorWidget.h"
    cat > "$work/tree/src/base/Hooks.h" <<'H'
#pragma once
#include <functional>

class Sink;

class Hooks
{
public:
    using Action = std::function<void()>;
    typedef void (*Writer) (int);
    using Clock = double (*)();

    static void setAction (Action action);
    static Action setHandler (Action handler);
    static void setWriter (Writer writer) noexcept;
    static void installClock (Clock clock);
    static void setSink (Sink* sink) noexcept;
    static void registerKind (int kind,
                              std::function<int()> factory);

    // None of these is an installer.
    static void setLimitMs (int milliseconds) noexcept;
    static void setFaces (Sink& sink, bool up);
    static void setArrow (Sink* sink, float turns);
    void setOwnAction (Action action);

    struct Inner
    {
        static void setFlags (const int* flags) noexcept;
    };
};

void setStatusLine (Hooks::Action line);
int addItemsToMenu (int& menu, std::function<void (int)> choose);
H
}

# expect <name> <wanted exit status> <wanted count> <seams text> [text that must appear]...
expect() {
    local name="$1" status="$2" count="$3" seams="$4"; shift 4
    printf '# Korvane\n\n## Seams: how a lower layer reaches a higher one\n\n%s\n\n## The layer check\n\n`Hooks::setUnlisted` is no seam.\n' "$seams" > "$work/tree/ARCHITECTURE.md"
    local out rc=0
    out="$(bash "$here/check-layers.sh" "$work/tree" 2>&1)" || rc=$?
    local ok=1
    [ "$rc" = "$status" ] || ok=0
    grep -q "process-wide hook installers: $count\$" <<<"$out" || ok=0
    for text in "$@"; do grep -qF -- "$text" <<<"$out" || ok=0; done
    if [ "$ok" = 1 ]; then
        echo "ok: $name"
    else
        echo "FAILED: $name (exit status $rc, wanted $status; $count installers wanted)"
        printf '%s\n' "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

make_tree
expect "every spelling is found and fails while unlisted" 1 8 "" \
    "[Hooks::setAction]" "[Hooks::setHandler]" "[Hooks::setWriter]" "[Hooks::installClock]" \
    "[Hooks::setSink]" "[Hooks::registerKind]" "[Hooks::Inner::setFlags]" "[setStatusLine]" "structure errors: 8"

all='| `Hooks::setAction`, `Hooks::setHandler` | base | app | why |
| `Hooks::setWriter`, `Hooks::installClock`, `Hooks::setSink` | base | app | why |
| `Hooks::registerKind`, `Hooks::Inner::setFlags`, `setStatusLine` | base | app | why |'
expect "listed in the seams section, all pass" 0 8 "$all" "structure errors: 0"

expect "one left out of the seams section fails alone" 1 8 "$(printf '%s\n' "$all" | sed 's/`Hooks::setSink`/`Hooks::setSinks`/')" \
    "[Hooks::setSink]" "structure errors: 1"

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
