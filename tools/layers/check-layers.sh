#!/usr/bin/env bash
# Checks that no file under src/ includes a file of a higher layer or of a folder
# listed after its own (cmake/KvLayers.txt), and that every folder under src/ is
# in a layer. Prints each offending include with its file and line.
#
# It also fails on
# - a public data member of RackSpace (src/engine/RackSpace.h) or VantorWidget
#   (src/widgets/VantorWidget.h);
# - a static std::function hook under src/: a static data member or function-local
#   static of type std::function, or a static function returning a reference to one
#   (a static function returning a std::function by value makes one, it is no hook);
# - a process-wide hook installer (static_installers below) that the seams section of
#   ARCHITECTURE.md does not name;
# and, with KV_LAYER_STRICT=1 (without it they are only listed), on
# - a .cpp file that holds a class it is not named after: it defines members of
#   classes only (no functions of a namespace), none of them of its own name, and
#   neither it nor its .h defines a class, struct or namespace of that name.
#
# Usage: tools/layers/check-layers.sh [source root]   (exit status 0: clean)
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"

layers_file="cmake/KvLayers.txt"
layer_status=0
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
' || layer_status=$?

#==============================================================================
# Structure checks (failing only with KV_LAYER_STRICT=1).

# Prints "file: line: text" of every public data member of the class defined in the
# header. Comments, strings and nested types are skipped; a declaration is a data
# member when, with its template arguments removed, it has no parenthesis before an
# initialiser (so "std::function<void()> f;" is one, "void f();" is not).
public_data_members() {
    LC_ALL=C awk -v cls="$2" '
    { text = text $0 "\n" }
    END {
        n = length(text); out = ""; line = 1
        # 1. Comments and literals out, newlines kept.
        for (i = 1; i <= n; i++) {
            c = substr(text, i, 1); d = substr(text, i + 1, 1)
            if (c == "/" && d == "/") { while (i <= n && substr(text, i, 1) != "\n") i++; out = out "\n"; continue }
            if (c == "/" && d == "*") { i += 2; while (i <= n && substr(text, i, 2) != "*/") { if (substr(text, i, 1) == "\n") out = out "\n"; i++ } i++; continue }
            if (c == "\"" || c == "\047") { q = c; out = out q; i++; while (i <= n && substr(text, i, 1) != q) { if (substr(text, i, 1) == "\\") i++; i++ } out = out q; continue }
            out = out c
        }
        text = out; n = length(text)
        # 2. The class body.
        if (! match(text, "(class|struct)[ \t\n]+" cls "[ \t\n]*(final[ \t\n]*)?(:[^;{]*)?[{]")) { print FILENAME ": class " cls " not found"; exit 1 }
        access = (substr(text, RSTART, 6) == "struct") ? "public" : "private"
        for (i = 1; i < RSTART; i++) if (substr(text, i, 1) == "\n") line++
        for (i = RSTART; i < RSTART + RLENGTH; i++) if (substr(text, i, 1) == "\n") line++
        depth = 1; stmt = ""; stmtLine = line; opened = ""; paren = 0
        for (i = RSTART + RLENGTH; i <= n && depth > 0; i++) {
            c = substr(text, i, 1)
            if (c == "\n") { line++; c = " " }
            if (depth > 1) {
                if (c == "{") depth++
                else if (c == "}") { depth--; if (depth == 1 && opened != "init") { stmt = ""; opened = "" } else if (opened == "init") stmt = stmt c }
                else if (opened == "init") stmt = stmt c
                continue
            }
            if (c == "(") paren++
            else if (c == ")") paren--
            if (paren > 0 || c == ")") { if (stmt ~ /^[ \t]*$/) stmtLine = line; stmt = stmt c; continue }
            if (c == "{") {
                plain = stmt; while (gsub(/<[^<>]*>/, "", plain)) {}
                if (plain ~ /\(/ || plain ~ /(^|[^A-Za-z0-9_])(class|struct|union|enum|namespace)([^A-Za-z0-9_]|$)/) opened = "body"
                else { opened = "init"; stmt = stmt c }
                depth++; continue
            }
            if (c == "}") { depth--; continue }
            if (c == ":" && substr(text, i + 1, 1) != ":" && substr(text, i - 1, 1) != ":") {
                t = stmt; gsub(/^[ \t]+|[ \t]+$/, "", t)
                if (t == "public" || t == "private" || t == "protected") { access = t; stmt = ""; continue }
            }
            if (c == ";") {
                t = stmt; gsub(/^[ \t]+|[ \t]+$/, "", t); gsub(/[ \t]+/, " ", t)
                plain = t; while (gsub(/<[^<>]*>/, "", plain)) {}
                sub(/[={].*$/, "", plain)
                if (access == "public" && t != "" && plain !~ /\(/ \
                    && plain !~ /^(using|typedef|friend|template|static_assert|enum|class|struct|union)([^A-Za-z0-9_]|$)/ \
                    && plain !~ /(^|[^A-Za-z0-9_])(constexpr|const)[ ]+[^*&]*$/ \
                    && plain !~ /^JUCE_/)
                    printf "%s:%d: %s\n", FILENAME, stmtLine, t
                stmt = ""; opened = ""; paren = 0; continue
            }
            if (stmt ~ /^[ \t]*$/ && c != " ") stmtLine = line
            stmt = stmt c
        }
    }' "$1"
}

# Prints "file:line: text" of every static std::function hook under src/.
static_function_hooks() {
    grep -rnE 'static[^;]*std::function' src --include='*.h' --include='*.hpp' --include='*.cpp' | LC_ALL=C sort -t: -k1,1 -k2,2n |
    LC_ALL=C awk '
    {
        file = $0; sub(/:.*/, "", file); rest = substr($0, length(file) + 2)
        lineno = rest; sub(/:.*/, "", lineno); text = substr(rest, length(lineno) + 2)
        code = text; sub(/\/\/.*$/, "", code)
        hook = 0
        while ((p = index(code, "std::function")) > 0) {
            before = substr(code, 1, p - 1); after = substr(code, p + 13)
            # The words back to the start of the declaration.
            prefix = before; sub(/^.*[;{}(),<>=]/, "", prefix)
            if (prefix ~ /(^|[^A-Za-z0-9_])static([^A-Za-z0-9_]|$)/ && prefix !~ /(^|[^A-Za-z0-9_])(const|constexpr)([^A-Za-z0-9_]|$)/) {
                # Skip the template arguments.
                rest2 = after; sub(/^[ \t]*/, "", rest2); level = 0; k = 0
                if (substr(rest2, 1, 1) == "<")
                    for (k = 1; k <= length(rest2); k++) {
                        ch = substr(rest2, k, 1)
                        if (ch == "<") level++
                        else if (ch == ">" && substr(rest2, k - 1, 1) != "-") { level--; if (level == 0) break }
                    }
                tail = substr(rest2, k + 1); sub(/^[ \t]*/, "", tail)
                ref = (substr(tail, 1, 1) == "&"); sub(/^[&* \t]*/, "", tail)
                sub(/^[A-Za-z_][A-Za-z0-9_:]*[ \t]*/, "", tail)
                if (ref || substr(tail, 1, 1) != "(") hook = 1
            }
            code = after
        }
        if (hook) { t = text; sub(/^[ \t]+/, "", t); printf "%s:%s: %s\n", file, lineno, t }
    }'
}

# Prints "file:line: Class::name (...)" of every process-wide hook installer declared
# in a header under src/: a static member function named set..., install..., add... or
# register..., or a void function at namespace scope (a declaration starting in the
# first column) named set..., install... or register..., that takes a hook: a std::function, a name declared anywhere under src/
# as a std::function or a function pointer (using X = std::function<...>, using X =
# R (*) (...), typedef R (*X) (...)), or, as its only parameter, a pointer (an
# interface or object installed for the process). With "unlisted", only those that the
# seam table of ARCHITECTURE.md (its "Seams" section) does not name as `Class::name`
# (a nested class: `Outer::Inner::name`; a namespace-scope function: `name`).
static_installers() {
    local mode="${1:-all}" seams=""
    if [ "$mode" = unlisted ]; then
        seams=$(awk '/^## Seams/ { on = 1; next } /^## / { on = 0 } on' ARCHITECTURE.md 2>/dev/null || true)
    fi
    find src -type f \( -name '*.h' -o -name '*.hpp' \) -print | LC_ALL=C sort |
    xargs env LC_ALL=C awk -v mode="$mode" -v seams="$seams" '
    function strip(s) {
        gsub(/"([^"\\]|\\.)*"/, "\"\"", s); sub(/\/\/.*$/, "", s); return s
    }
    # The alias names of hook types, from every header first.
    FNR == 1 { files[++nfiles] = FILENAME }
    {
        line = strip($0)
        if (match(line, /using[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*(std::function[ \t]*<|[^;=]*\([ \t]*\*[ \t]*\))/)) {
            w = substr(line, RSTART, RLENGTH); sub(/^using[ \t]+/, "", w); sub(/[^A-Za-z0-9_].*$/, "", w); alias[w] = 1
        }
        if (match(line, /typedef[^;]*\([ \t]*\*[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\)/)) {
            w = substr(line, RSTART, RLENGTH); sub(/^.*\*[ \t]*/, "", w); sub(/[^A-Za-z0-9_].*$/, "", w); alias[w] = 1
        }
    }
    END {
        for (f = 1; f <= nfiles; f++) scan(files[f])
    }
    function is_hook_param(p, only,    t) {
        t = p; gsub(/^[ \t]+|[ \t]+$/, "", t); sub(/=.*$/, "", t)
        if (t ~ /std::function/) return 1
        sub(/^(const|volatile)[ \t]+/, "", t)
        base = t; sub(/[ \t&*].*$/, "", base); n = split(base, q, "::"); base = q[n]
        if (base in alias) return 1
        if (only && t ~ /\*/ && t !~ /^(const[ \t]+)?(char|void|juce::uint8|uint8_t)[ \t]*\*/ && t !~ /::\*/) return 1
        return 0
    }
    function scan(file,    line, depth, ns, i, c, decl, params, level, np, parts, hook, name, qual, stack, pendingClass, s, open, text, startLine, lineno) {
        depth = 0; ns = 0; pendingClass = ""; lineno = 0
        while ((getline raw < file) > 0) {
            lineno++
            line = strip(raw)
            if (match(line, /^[ \t]*(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[^;]*$/)) {
                w = line; sub(/^[ \t]*(class|struct)[ \t]+/, "", w); sub(/[^A-Za-z0-9_].*$/, "", w); pendingClass = w
            }
            isStatic = (line ~ /^[ \t]*static[ \t][^;(=]*[^A-Za-z0-9_](set|install|add|register)[A-Za-z0-9_]*[ \t]*\(/)
            isFree = (line ~ /^(inline[ \t]+)?void[ \t]+(set|install|register)[A-Za-z0-9_]*[ \t]*\(/) && ns_only(stack, ns)
            if (isStatic || isFree) {
                text = line; startLine = lineno
                while (gsub(/\(/, "(", text) > gsub(/\)/, ")", text) && (getline more < file) > 0) { lineno++; text = text " " strip(more) }
                name = text; sub(/\(.*$/, "", name); sub(/[ \t]+$/, "", name); sub(/^.*[^A-Za-z0-9_]/, "", name)
                params = text; sub(/^[^(]*\(/, "", params)
                level = 1; out = ""
                for (i = 1; i <= length(params); i++) {
                    c = substr(params, i, 1)
                    if (c == "(" || c == "<") level++
                    else if (c == ")" || c == ">") { level--; if (level == 0 && c == ")") break }
                    else if (c == "," && level == 1) c = "\001"
                    out = out c
                }
                np = split(out, parts, "\001"); hook = 0
                for (i = 1; i <= np; i++) if (is_hook_param(parts[i], np == 1)) hook = 1
                if (hook) {
                    qual = isStatic ? cls_of(stack, ns) : ""
                    key = (qual == "" ? name : qual "::" name)
                    listed = index(seams, "`" key "`") > 0 || index(seams, "::" key "`") > 0 || index(seams, "`" key " ") > 0
                    if (mode == "all" || !listed) {
                        t = raw; sub(/^[ \t]+/, "", t)
                        printf "%s:%d: %s  [%s]\n", file, startLine, t, key
                    }
                }
                line = text
            }
            # Braces: a class body opened on this line is pushed, so the class of a
            # declaration is the innermost one open.
            for (i = 1; i <= length(line); i++) {
                c = substr(line, i, 1)
                if (c == "{") { ns++; stack[ns] = pendingClass; pendingClass = "" }
                else if (c == "}") { if (ns > 0) ns--; }
            }
        }
        close(file)
    }
    function cls_of(stack, ns,    i, q) {
        q = ""
        for (i = 1; i <= ns; i++) if (stack[i] != "") q = (q == "" ? stack[i] : q "::" stack[i])
        return q
    }
    function ns_only(stack, ns,    i) {
        for (i = 1; i <= ns; i++) if (stack[i] != "") return 0
        return 1
    }
    '
}

# Prints every .cpp under src/ that holds a class it is not named after.
misnamed_sources() {
    find src -type f \( -name '*.h' -o -name '*.cpp' \) -print | LC_ALL=C sort | xargs env LC_ALL=C awk '
    FNR == 1 { f = FILENAME; files[f] = 1 }
    {
        line = $0
        if (match(line, /^[ \t]*namespace[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) {
            w = substr(line, RSTART, RLENGTH); sub(/^[ \t]*namespace[ \t]+/, "", w); namespaces[w] = 1; declared[f, w] = 1
        }
        if (match(line, /^[ \t]*(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(final)?[ \t]*([:{]|$)/)) {
            w = substr(line, RSTART, RLENGTH); sub(/^[ \t]*(class|struct)[ \t]+/, "", w); sub(/[^A-Za-z0-9_].*$/, "", w); declared[f, w] = 1
        }
        if (f ~ /\.cpp$/ && match(line, /^([A-Za-z_][A-Za-z0-9_:<>*&, ]*[ *&])?[A-Za-z_][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/)) {
            w = substr(line, RSTART, RLENGTH); sub(/::~?[A-Za-z_][A-Za-z0-9_]*[ \t]*\($/, "", w); sub(/^.*[^A-Za-z0-9_]/, "", w)
            if (w != "" && w != "std" && w != "juce") { owners[f] = owners[f] " " w; defines[f, w] = 1 }
        }
    }
    END {
        for (f in files) {
            if (f !~ /\.cpp$/ || !(f in owners)) continue
            name = f; sub(/^.*\//, "", name); sub(/\.cpp$/, "", name)
            h = f; sub(/\.cpp$/, ".h", h)
            if (((f, name) in defines) || ((f, name) in declared) || ((h, name) in declared)) continue
            n = split(owners[f], o, " "); classes = ""; holdsNamespace = 0; delete seen
            for (i = 1; i <= n; i++) {
                if (o[i] == "" || (o[i] in seen)) continue
                seen[o[i]] = 1
                if (o[i] in namespaces) holdsNamespace = 1; else classes = classes (classes == "" ? "" : ", ") o[i]
            }
            if (! holdsNamespace && classes != "") print f ": holds " classes
        }
    }' | LC_ALL=C sort
}

strict_findings=0 structure_errors=0
report_structure() {
    local kind="$1" title="$2" findings="$3" count
    [ -n "$findings" ] || return 0
    count=$(printf '%s\n' "$findings" | wc -l)
    if [ "$kind" = error ]; then structure_errors=$((structure_errors + count)); else strict_findings=$((strict_findings + count)); fi
    printf '%s\n' "$title"
    printf '%s\n' "$findings" | sed 's/^/    /'
}

report_structure error "public data members (RackSpace):" "$(public_data_members src/engine/RackSpace.h RackSpace)"
report_structure error "public data members (VantorWidget):" "$(public_data_members src/widgets/VantorWidget.h VantorWidget)"
report_structure error "static std::function hooks:" "$(static_function_hooks)"
report_structure error "process-wide hook installers the seams section of ARCHITECTURE.md does not name:" "$(static_installers unlisted)"
printf 'process-wide hook installers: %d\n' "$(static_installers all | wc -l)"
report_structure strict "source files not named after the class they hold:" "$(misnamed_sources)"

printf 'structure errors: %d\n' "$structure_errors"
[ "$structure_errors" -eq 0 ] || layer_status=1

if [ "${KV_LAYER_STRICT:-0}" = 1 ]; then
    printf 'structure check: %d findings\n' "$strict_findings"
    [ "$strict_findings" -eq 0 ] || layer_status=1
else
    printf 'structure check: %d findings (listed only; KV_LAYER_STRICT=1 makes them errors)\n' "$strict_findings"
fi

exit "$layer_status"
