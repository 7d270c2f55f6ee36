#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. The layers, from
# the ground up:
#   core < sources < selection < catalogue | update | links < session < app
# catalogue, update and links sit side by side and do not include each other. tests/,
# bench/, fuzz/ and resources/ stand outside the layers and may include anything.
# Usage: scripts/check-layers.sh [repository root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The modules a file in the given module may include from (its own one and those below).
allowed() {
    case $1 in
    core) echo "core" ;;
    sources) echo "core sources" ;;
    selection) echo "core sources selection" ;;
    catalogue) echo "core sources selection catalogue" ;;
    update) echo "core sources selection update" ;;
    links) echo "core sources selection links" ;;
    session) echo "core sources selection catalogue session" ;;
    app) echo "core sources selection catalogue update links session app" ;;
    esac
}

status=0
for module in core sources selection catalogue update links session app; do
    [ -d "$module" ] || continue
    ok=" $(allowed "$module") "
    # Every quoted include that names a module folder: "module/....h".
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([A-Za-z_]+)\/.*/\1/' <<<"${rest#*:}")
        case " core sources selection catalogue update links session app " in
        *" $target "*) ;;
        *) continue ;; # not a module of the program (a generated or Qt header)
        esac
        if [[ $ok != *" $target "* ]]; then
            echo "$file:$line: $module includes from $target, a layer above or beside it" >&2
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z_]+/' "$module" \
                 --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc' || true)
done
if [ $status -eq 0 ]; then
    echo "Layers: no file includes from a layer above its own."
fi
exit $status
