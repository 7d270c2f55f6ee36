#!/usr/bin/env bash
# Fails when a file of a module includes what the module does not build on. The layer
# table cmake/Layers.txt names the modules each module links, and CMake links exactly
# those; a module's files may include from the module itself and from what it links,
# directly or through those. It also fails on
#   - an include of our own headers in angle brackets, or with ".." in its path,
#   - an include through a macro (no reader can tell what it names),
#   - a logic folder (a module folder but app/, outside its widgets/) that includes from a
#     widgets/ folder: the logic libraries link no Qt Widgets,
#   - a module's CMakeLists.txt that names another module's library (links go in the table),
#   - a symbolic link inside a module folder.
# tests/, bench/, fuzz/ and resources/ stand outside the layers and may include anything.
# Usage: scripts/check-layers.sh [repository root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

table=cmake/Layers.txt
status=0
fail() {
    echo "$1" >&2
    status=1
}

# --- the table: each module's row names the modules it links
declare -A links=()
modules=()
while read -r module rest; do
    [[ -z $module || $module == \#* ]] && continue
    for dep in $rest; do
        [[ -n ${links[$dep]+x} ]] || fail "$table: $module links $dep, which is not a module above it in the table"
    done
    modules+=("$module")
    links[$module]=" $rest "
done <"$table"
[ $status -eq 0 ] || exit 1

# What a module may include from: itself and, through each module it links, all that one may.
declare -A reach=()
for module in "${modules[@]}"; do
    r=" $module "
    for dep in ${links[$module]}; do
        for m in ${reach[$dep]}; do
            [[ $r == *" $m "* ]] || r+="$m "
        done
    done
    reach[$module]=$r
done
# Folders of the repository that are ours but no module: nothing in a module includes them.
ours=" ${modules[*]} tests bench fuzz resources scripts packaging cmake "

# The path an include names, as the compiler finds it: beside the including file when it
# is there, else from the repository root (the include root); "./" and "//" dropped. In REPLY.
resolve() {
    local path=$2
    [ -e "$1/$path" ] && path="$1/$path"
    while [[ $path == *//* ]]; do path=${path//\/\//\/}; done
    path="/$path"
    while [[ $path == */./* ]]; do path=${path//\/.\//\/}; done
    REPLY=${path#/}
}

directive='^[[:space:]]*(#|%:)[[:space:]]*include(_next)?[[:space:]]*(.*)$'
for module in "${modules[@]}"; do
    [ -d "$module" ] || continue
    while IFS= read -r link; do
        fail "$link: a symbolic link in a module folder (the check cannot follow it)"
    done < <(find "$module" -type l)

    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        text=${rest#*:}
        where="$file:$line"
        # Everything after the directive: "path", <path>, or a macro.
        [[ $text =~ $directive ]] || true
        arg=${BASH_REMATCH[3]}
        case $arg in
        \"*) quote='"'; path=${arg#\"}; path=${path%%\"*} ;;
        \<*) quote='<'; path=${arg#<}; path=${path%%>*} ;;
        *)
            fail "$where: an include through a macro or split over lines; name the header in quotes"
            continue
            ;;
        esac
        if [[ /$path/ == */../* ]]; then
            fail "$where: $module includes \"$path\" with \"..\" in its path; name it from the repository root"
            continue
        fi
        if [ "$quote" = '<' ]; then
            resolve . "$path"
            top=${REPLY%%/*}
            [[ $ours == *" $top "* ]] &&
                fail "$where: $module includes <$path> in angle brackets; our own headers are included in quotes"
            continue
        fi
        resolve "${file%/*}" "$path"
        target=$REPLY
        [[ $target == */* ]] || continue # a generated header (BuildConfig.h)
        top=${target%%/*}
        [[ $ours == *" $top "* ]] || continue # not ours: a header of a library
        if [[ ${reach[$module]} != *" $top "* ]]; then
            fail "$where: $module includes $target from $top, which $module does not link ($table)"
            continue
        fi
        sub=${target#*/}
        sub=${sub%%/*}
        case $file in
        app/* | */widgets/*) ;;
        *) [ "$sub" = widgets ] && fail "$where: $module logic includes widget code ($target)" ;;
        esac
    done < <(grep -rnE '^[[:space:]]*(#|%:)[[:space:]]*include' "$module" || true)

    # A module's libraries link what the table says, and nothing else of ours.
    for cmake in "$module"/CMakeLists.txt "$module"/widgets/CMakeLists.txt; do
        [ -f "$cmake" ] || continue
        while IFS= read -r lib; do
            named=${lib#brevant_}
            named=${named%_widgets}
            [[ $named != "$module" && -n ${links[$named]+x} ]] &&
                fail "$cmake: names $lib; a module's links come from $table"
        done < <(grep -oE 'brevant_[a-z]+' "$cmake" | sort -u)
    done
done
if [ $status -eq 0 ]; then
    echo "Layers: every include follows $table."
fi
exit $status
