#!/usr/bin/env bash
# Checks that no file under src/ includes a file of a higher layer or of a folder
# listed after its own (cmake/KvLayers.txt), and that every folder under src/ is
# in a layer. Prints each offending include with its file and line.
#
# Usage: tools/layers/check-layers.sh [source root]   (exit status 0: clean)
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"

layers_file="cmake/KvLayers.txt"
[ -f "$layers_file" ] || { echo "layer check: $layers_file is missing" >&2; exit 2; }

{
    find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print | LC_ALL=C sort | sed 's/^/F /'
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src \
        --include='*.h' --include='*.hpp' --include='*.cpp' | LC_ALL=C sort -t: -k1,1 -k2,2n | sed 's/^/I /'
} | LC_ALL=C awk -v layers_file="$layers_file" '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }

# The deepest listed folder that holds the path (relative to src/), or "".
function folder_of(path,    dir) {
    dir = path
    while (sub(/\/[^\/]*$/, "", dir)) {
        if (dir in rank) return dir
    }
    return ""
}

# Removes "." and ".." parts of a relative path.
function normalise(path,    n, parts, out, i, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == ".." && k > 0) { k--; continue }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
    return path
}

BEGIN {
    nfolders = 0
    while ((getline line < layers_file) > 0) {
        sub(/#.*/, "", line)
        n = split(line, f, /[ \t]+/)
        first = (f[1] == "") ? 2 : 1
        if (n < first + 1) continue
        layer = f[first]
        layer_names[++nlayers] = layer
        for (i = first + 1; i <= n; i++) {
            if (f[i] == "") continue
            rank[f[i]] = ++nfolders
            layer_of[f[i]] = layer
        }
    }
    errors = 0; checked = 0
}

$1 == "F" {
    path = substr($0, 3)
    exists[path] = 1
    rel = substr(path, 5)
    if (folder_of(rel) == "" && !(rel ~ /^[^\/]*$/)) {
        dir = rel; sub(/\/[^\/]*$/, "", dir)
        if (!(dir in unlisted)) {
            unlisted[dir] = 1
            printf "%s: folder src/%s is in no layer: add it to %s\n", path, dir, layers_file
            errors++
        }
    }
    next
}

$1 == "I" {
    rest = substr($0, 3)
    file = rest; sub(/:.*/, "", file)
    rest = substr(rest, length(file) + 2)
    lineno = rest; sub(/:.*/, "", lineno)
    text = trim(substr(rest, length(lineno) + 2))
    target = text; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)

    dir = file; sub(/\/[^\/]*$/, "", dir)
    local = normalise(dir "/" target)
    if (local in exists) resolved = substr(local, 5)
    else resolved = normalise(target)

    from = folder_of(substr(file, 5))
    to = folder_of(resolved)
    if (from == "" || to == "" || from == to) next
    checked++
    uses[from SUBSEP to] = 1
    if (rank[to] < rank[from]) next

    printf "%s:%s: %s\n    %s (layer %s) must not include %s (layer %s, listed after it)\n", \
           file, lineno, text, from, layer_of[from], to, layer_of[to]
    errors++
}

END {
    for (pair in uses) {
        split(pair, p, SUBSEP)
        if (rank[p[1]] < rank[p[2]] && ((p[2] SUBSEP p[1]) in uses))
            mutual = mutual "\n    " p[1] " <-> " p[2]
    }
    if (mutual != "")
        printf "folders that include each other:%s\n", mutual
    printf "layer check: %d includes between folders, %d errors\n", checked, errors
    exit errors > 0 ? 1 : 0
}
'
