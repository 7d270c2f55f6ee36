#!/usr/bin/env bash
# The layer check catches the ways an include can climb the layers: each case plants one
# file into a copy of the modules, and the check must fail and name that file. The copy
# without a planted file must pass, so a check that always fails shows here too.
# Usage: tests/layers/planted_includes_test.sh <repository root>
set -uo pipefail
root=$(cd "${1:?repository root}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

modules=$(awk '/^[a-z]/ { print $1 }' "$root/cmake/Layers.txt")
mkdir -p "$work/scripts" "$work/cmake"
cp "$root/scripts/check-layers.sh" "$work/scripts/"
cp "$root/cmake/Layers.txt" "$work/cmake/"
for m in $modules; do cp -R "$root/$m" "$work/"; done

failures=0
if ! out=$(bash "$work/scripts/check-layers.sh" "$work" 2>&1); then
    echo "FAIL: the copy without a planted include does not pass:"
    echo "$out"
    failures=1
fi

# file to plant | what it holds
cases=(
    "sources/Planted.cpp|#include <catalogue/GenerationRun.h>"
    "core/Planted.cpp|#include \"../app/MainWindow.h\""
    "update/Planted.cpp|#include \"sources/ModelTable.h\""
    "selection/Planted.cpp|#include \"sources/widgets/ModelGridView.h\""
    "catalogue/Planted.cpp|#include \"selection/widgets/CategorySelection.h\""
    "sources/Planted.h|  #  include \"./catalogue//GenerationRun.h\""
    "sources/Planted.cpp|#include \"widgets/ModelGridView.h\""
    "core/Planted.cpp|%:include \"app/MainWindow.h\""
    "core/Planted.cpp|#define MAIN_WINDOW \"app/MainWindow.h\"
#include MAIN_WINDOW"
    "catalogue/Planted.cpp|#include \"tests/support/Fakes.h\""
    "update/CMakeLists.txt|target_link_libraries(brevant_update PUBLIC brevant_sources)"
)
for c in "${cases[@]}"; do
    file=${c%%|*}
    content=${c#*|}
    target="$work/$file"
    saved=""
    if [ -e "$target" ]; then
        saved="$work/saved"
        cp "$target" "$saved"
        printf '%s\n' "$content" >>"$target"
    else
        printf '%s\n' "$content" >"$target"
    fi
    if out=$(bash "$work/scripts/check-layers.sh" "$work" 2>&1); then
        echo "FAIL: not caught: $file: $content"
        failures=$((failures + 1))
    elif [[ $out != *"$file"* ]]; then
        echo "FAIL: failed without naming $file ($content):"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "caught: $file: $content"
    fi
    if [ -n "$saved" ]; then mv "$saved" "$target"; else rm -f "$target"; fi
done

# A symbolic link could bring any header into a module under a harmless name.
ln -s "$work/app/MainWindow.h" "$work/core/Window.h"
if bash "$work/scripts/check-layers.sh" "$work" >/dev/null 2>&1; then
    echo "FAIL: not caught: a symbolic link in core/"
    failures=$((failures + 1))
else
    echo "caught: core/Window.h, a symbolic link"
fi

exit $((failures > 0))
