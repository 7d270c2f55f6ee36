#!/usr/bin/env bash
# Runs Brevant's benchmarks and, on the very same files and machine, the tools a user
# would otherwise reach for, and prints each ratio as "Brevant / tool" (above 1 means
# Brevant is faster).
#
#   bench/compare.sh [rows=100000] [photos=60] [seed=1] [dir=/tmp/brevant-bench]
#                    [build=<repo>/build] [repeat=1] [memory_factor=4] [vacuum=1] [sheets=1]
#                    [reuse_models=<rows>] [only=sheets]
#
# rows     models in the CSV (CSV load and generation run without pictures)
# photos   4000 x 3000 photos (generation run with pictures at "Normal")
# dir      where the data is made and kept; a second run with the same rows, photos
#          and seed reuses it (the photos take about a second each to make)
# build    build folder; the benchmarks are built there (cmake + ninja) when missing
# repeat   time every measurement this many times and keep the best of each
# memory_factor  a second run with pictures visits this many times as many models
#          (sharing the photos), to show whether peak memory grows with the run
# vacuum   1: time the final VACUUM on a catalogue of `rows` models that each hold a
#          stored picture (the run's own pictures, shared round), as large as a real
#          catalogue of that many models with pictures (several GB at 100,000); 0: leave out
# sheets   1: the same rows saved as an .xlsx workbook (bench/csv_to_xlsx.py, as Excel
#          saves one: shared strings, deflated) loaded by Brevant against its CSV load
#          and against xlsx2csv converting it; 0: leave out
# reuse_models  models of the rebuild runs, each naming a photo file of its own (hard
#          links to the photos); 0: leave out. The first run prepares every picture: at
#          100,000 models that takes as long as 100,000 photos do (about 40 minutes on
#          two cores), so a smaller figure suits a quick look
# only     sheets: only the spreadsheet figures (the CSV load, the .xlsx load, xlsx2csv),
#          in about a minute, without the photos and catalogues of the rest
#          rebuild: only the rebuild series (reuse_models), with its own summary
#
# What is compared:
# - pictures: a generation run whose models each get their own photo, stored at
#   816 x 612 (image quality "Normal"), against vipsthumbnail and ImageMagick's
#   convert making the same 816 x 612 JPEGs at quality 80 from the same photos, each
#   run as 2 processes at a time (xargs -P2), one process per photo as a shell user
#   would; vipsthumbnail also in batch form, the way a user who knows it runs it: the
#   photos split in two halves, one process per half, both at once, so its start-up
#   is paid twice in all. And the decode floor: the same photos only decoded, at 1/4
#   scale (the deepest shrink-on-load the run uses), on both cores, nothing stored.
#   The picture quality of the run and of vipsthumbnail against a full-size
#   Lanczos-3 reference is printed beside it (PSNR, bench/picture_floor_bench psnr). ImageMagick is timed twice: as written in the usual recipe, and with
#   -define jpeg:size=1632x1224, which lets it decode at half size as Brevant and
#   vipsthumbnail do. Brevant's time is the whole run (preparing the catalogue,
#   storing every picture in it, the finishing steps), not the pictures alone.
# - rows, CSV load: Brevant's loader on the CSV against the sqlite3 shell's .import of
#   the same file into a plain table of a new database file (the table is made from
#   the header line; every value stays text).
# - rows, generation without pictures: the whole generation run over that CSV's
#   models (loaded beforehand, not timed) against sqlite3 doing the same job its own
#   way: starting from the same empty catalogue with the same indexes (the template
#   plus the indexes the run creates, read back from the catalogue Brevant made), it
#   .imports the CSV into a staging table of its 30 text columns and moves the rows
#   into ANT_ART_PAD_FIG with one INSERT ... SELECT that converts the decimal commas,
#   splits metal and fineness, price and currency, and fills the same columns. Both
#   sides write every row into the same 19-index table in one file; sqlite3 runs with
#   its own defaults (one transaction per statement, rollback journal on disk).
#   Brevant's time also holds what sqlite3 skips: the category table, the barcodes,
#   the general settings and putting the finished file in place. The plain .import
#   into a table of text columns is printed beside it as the rows' floor.
# - update mode: a run with "Update Existing Database" over the catalogue of the run
#   without pictures, which already holds every model, against sqlite3 doing the same
#   work in SQL on a copy of that catalogue: .import into a staging table, then one
#   UPDATE ... FROM that rewrites every column of the rows whose model key (ARTICOLO,
#   ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI) matches.
# - rebuild: a "Start New Database" run over reuse_models models with pictures (each its
#   own photo file), and a second one over the same data, which takes every picture over
#   from the catalogue the first one made instead of preparing it: the second against the
#   first, and against sqlite3 doing the same copy its own way, attaching that catalogue
#   and moving the same rows, pictures included, into the empty catalogue (the template
#   with the run's indexes) with one INSERT ... SELECT. Then one model's photo file is
#   replaced by a copy (the same bytes, a new time): exactly that picture must be
#   prepared again. Peak memory of the second run at a quarter of the models against all
#   of them, and the longest time the window cannot repaint.
# - spreadsheet: the CSV's rows saved as .xlsx and loaded by the loader (the whole load:
#   the sheet read, the rows mapped and stored) against the CSV load of the same rows,
#   and against xlsx2csv writing that workbook as a CSV; peak memory against the CSV
#   load's plus the size of the .xlsx file.
#
# Tools: sqlite3, vipsthumbnail and ImageMagick's convert, and xlsx2csv, from Debian's
# packages (sqlite3, libvips-tools, imagemagick, xlsx2csv; scripts/install-deps.sh --tests). The Debian
# binary /usr/bin/convert is called by its path, so a different "convert" earlier in
# PATH is not measured by mistake.
#
# Figures are wall-clock times: run it on a quiet machine (the load average is
# printed first). The speed of a shared machine drifts by a quarter within minutes, so
# each of Brevant's measurements is taken right beside the tools' of the same work,
# round after round (repeat=N rounds, the best of each measurement kept), never all of
# Brevant's first and the tools' minutes later.
set -euo pipefail
# The figures are printed, read back and computed with a full stop: printf in the
# benchmarks, awk and sort -g would all use a comma under an Italian locale.
export LC_ALL=C.UTF-8

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

rows=100000 photos=60 seed=1 dir=/tmp/brevant-bench build="$root/build" repeat=1 memory_factor=4 vacuum=1 sheets=1 only=""
reuse_models=""
for arg in "$@"; do
    case "$arg" in
        rows=*|photos=*|seed=*|dir=*|build=*|repeat=*|memory_factor=*|vacuum=*|sheets=*|reuse_models=*|only=*) declare "${arg%%=*}=${arg#*=}" ;;
        -h|--help) sed -n '2,31p' "$0"; exit 0 ;;
        *) echo "unknown argument: $arg (see $0 --help)" >&2; exit 2 ;;
    esac
done
reuse_models=${reuse_models:-$rows}
for n in rows photos seed repeat memory_factor vacuum sheets reuse_models; do
    [[ ${!n} =~ ^[0-9]+$ ]] || { echo "$n= wants a whole number" >&2; exit 2; }
done
(( rows > 0 && photos > 0 && repeat > 0 && memory_factor > 0 )) || { echo "sizes must be above 0" >&2; exit 2; }
[[ -z $only || $only == sheets || $only == rebuild ]] || { echo "only= takes sheets or rebuild" >&2; exit 2; }
[[ $only != sheets ]] || sheets=1

convert_bin=/usr/bin/convert
for tool in sqlite3 vipsthumbnail vipsheader xargs awk cmake ninja; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh --tests)" >&2; exit 1; }
done
[[ -x $convert_bin ]] || { echo "missing $convert_bin (package imagemagick)" >&2; exit 1; }
if ((sheets)); then
    command -v xlsx2csv >/dev/null || { echo "missing tool: xlsx2csv (scripts/install-deps.sh --tests)" >&2; exit 1; }
fi

csv_bench="$build/bench/csv_load_bench"
gen_bench="$build/bench/generation_bench"
floor_bench="$build/bench/picture_floor_bench"
vacuum_bench="$build/bench/vacuum_bench"
template="$build/dist/Quarzel-Empty.sqlite"
if [[ $only == sheets && -x $csv_bench ]]; then
    :   # the CSV loader's benchmark is all it runs
elif [[ ! -x $csv_bench || ! -x $gen_bench || ! -x $floor_bench || ! -x $vacuum_bench || ! -f $template ]]; then
    echo "building the benchmarks in $build"
    [[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_BUILD_BENCH=ON >/dev/null
    ninja -C "$build" csv_load_bench generation_bench picture_floor_bench vacuum_bench brevant_resources
fi

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
echo "data in $dir: rows=$rows photos=$photos seed=$seed; machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

now() { date +%s.%N; }
# value KEY LINE: the number after KEY= in a benchmark's line
value() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$2" | head -n1; }
calc() { awk "BEGIN { printf \"%.${2:-2}f\", $1 }"; }
# best RATE...: the highest of the rates
best() { printf '%s\n' "$@" | sort -g | tail -n1; }
# line NAME FIGURE OUTPUT: the benchmark line of NAME that holds FIGURE
line() { grep "^$1 .*$2=" <<<"$3" | head -n1; }

# The empty catalogue as a run leaves it before its first model: the template with the
# indexes the run adds, read back from the catalogue it made (after the first run, or
# the catalogue given).
schema_db="$dir/sqlite3-schema.sqlite" indexes=""
make_schema_db() {
    local from=${1:-$dir/catalogue-no-pictures.sqlite}
    rm -f "$schema_db"
    cp "$template" "$schema_db"
    sqlite3 "$from" \
        "select sql || ';' from sqlite_master where type = 'index' and tbl_name = 'ANT_ART_PAD_FIG' and sql is not null" \
        | sqlite3 "$schema_db"
    indexes=$(sqlite3 "$schema_db" "select count(*) from sqlite_master where type = 'index' and tbl_name = 'ANT_ART_PAD_FIG'")
}

gap() { value longest_progress_gap_ms "$1"; }
after() { sed -n 's/.*after=\("[^"]*"\) until=\("[^"]*"\).*/after \1, until \2/p' <<<"$1"; }
verdict() { awk "BEGIN { exit !($1) }" && echo "met" || echo "NOT met"; }

# The rebuild series, defined here for only=rebuild.
# reuse_run KIND [MODELS]: one run of the rebuild series in the reuse program folder.
reuse_run() {
    "$gen_bench" rows=0 photos="$photos" picture_models=0 reuse_models="${2:-$reuse_models}" reuse="$1" seed="$seed" \
        dir="$dir" template="$template"
}
reuse_old="$dir/reuse-old.sqlite"
# time_reuse_sql: models per second of sqlite3 moving the rows of the first run's
# catalogue, pictures included, into a fresh copy of the empty catalogue.
time_reuse_sql() {
    local target="$dir/sqlite3-run.sqlite" start end count
    rm -f "$target" "$target-journal"
    cp "$schema_db" "$target"
    start=$(now)
    sqlite3 "$target" "ATTACH '$reuse_old' AS old; INSERT INTO ANT_ART_PAD_FIG SELECT * FROM old.ANT_ART_PAD_FIG;"
    end=$(now)
    count=$(sqlite3 "$target" "select count(*) from ANT_ART_PAD_FIG where length(IMMAGINE_BLOB) > 0")
    [[ $count == "$reuse_models" ]] || { echo "sqlite3 copied $count pictures instead of $reuse_models" >&2; exit 1; }
    rm -f "$target"
    calc "$reuse_models / ($end - $start)" 0
}
cold_out="" warm_out="" changed_out="" small_out="" warm_rates=() reuse_sql_rates=()
# rebuild_runs: the rebuild series (first run, second runs against sqlite3, one photo
# replaced, a quarter of the models).
rebuild_runs() {
    "$gen_bench" rows=0 photos="$photos" picture_models=0 reuse_models="$reuse_models" seed="$seed" dir="$dir" \
        template="$template" prepare=1
    echo "rebuild: a first run over $reuse_models models prepares every picture"
    cold_out=$(reuse_run cold)
    echo "$cold_out" | sed 's/^/  /'
    cp "$dir/reuse/SendToDevice/Quarzel.sqlite" "$reuse_old"
    # Alone, the empty catalogue with the run's indexes comes from the first run's.
    [[ $only != rebuild ]] || make_schema_db "$reuse_old"
    for ((i = 0; i < repeat; i++)); do
        if ((i % 2 == 0)); then
            warm_out=$(reuse_run warm)
            reuse_sql_rates+=("$(time_reuse_sql)")
        else
            reuse_sql_rates+=("$(time_reuse_sql)")
            warm_out=$(reuse_run warm)
        fi
        warm_rates+=("$(value models_per_s "$(line generation_reuse_warm models_per_s "$warm_out")")")
    done
    echo "$warm_out" | sed 's/^/  /'
    changed_out=$(reuse_run changed)
    echo "$changed_out" | sed 's/^/  /'
    # A quarter of the models over the same catalogue (the models name the same files).
    small_out=$(reuse_run warm $((reuse_models / 4)))
    echo "$small_out" | sed 's/^/  /'
    rm -f "$reuse_old"
}
rebuild_summary() {
    cold_rate=$(value models_per_s "$(line generation_reuse_cold models_per_s "$cold_out")")
    warm_rate=$(best "${warm_rates[@]}")
    reuse_sql_rate=$(best "${reuse_sql_rates[@]}")
    warm_line=$(line generation_reuse_warm models_per_s "$warm_out")
    changed_line=$(line generation_reuse_changed models_per_s "$changed_out")
    small_peak=$(value peak_rss_mb "$(line generation_reuse_warm peak_rss_mb "$small_out")")
    warm_peak=$(value peak_rss_mb "$(line generation_reuse_warm peak_rss_mb "$warm_out")")
    printf 'rebuild   first run, every picture prepared   %8s models/s (%s models)\n' "$cold_rate" "$reuse_models"
    printf '          second run, the same data           %8s models/s (%s reused, %s prepared)\n' \
        "$warm_rate" "$(value reused "$warm_line")" "$(value prepared "$warm_line")"
    printf 'second run / first run = %s\n' "$(calc "$warm_rate / $cold_rate")"
    printf '          sqlite3 ATTACH + INSERT ... SELECT  %8s models/s (the same rows with their pictures)\n' "$reuse_sql_rate"
    printf 'Brevant second run / sqlite3 = %s  (target >= 0.8: %s)\n' \
        "$(calc "$warm_rate / $reuse_sql_rate")" "$(verdict "$warm_rate >= 0.8 * $reuse_sql_rate")"
    printf '          one photo file replaced: %s prepared, %s reused  (target: exactly 1 prepared: %s)\n' \
        "$(value prepared "$changed_line")" "$(value reused "$changed_line")" \
        "$(verdict "$(value prepared "$changed_line") == 1")"
    printf 'memory    second run: peak %s MB at %s models, %s MB at %s (x%s)  (flat: %s)\n' \
        "$small_peak" "$((reuse_models / 4))" "$warm_peak" "$reuse_models" "$(calc "$warm_peak / $small_peak")" \
        "$(verdict "$warm_peak <= 1.25 * $small_peak")"
}
rebuild_gap() {
    reuse_gap=$(line generation_reuse_warm longest_progress_gap_ms "$warm_out")
    printf '          rebuild, second run: %s ms (%s): %s\n' "$(gap "$reuse_gap")" "$(after "$reuse_gap")" \
        "$(verdict "$(gap "$reuse_gap") <= 100")"
}

if [[ $only == rebuild ]]; then
    ((reuse_models)) || { echo "only=rebuild wants reuse_models above 0" >&2; exit 2; }
    rebuild_runs
    echo
    rebuild_summary
    printf 'window    longest time in which the window cannot repaint (target <= 100 ms):\n'
    rebuild_gap
    echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi

# ------------------------------------------------------------------ Brevant
if [[ $only == sheets ]]; then
    "$csv_bench" rows="$rows" seed="$seed" dir="$dir" >/dev/null   # makes the CSV
else
    "$gen_bench" rows="$rows" photos="$photos" seed="$seed" dir="$dir" template="$template" prepare=1
fi
# Each run in a process of its own, so that one run's memory does not show in the
# peak of the next.
csv_rates=() csv_out="" gen_models=() gen_updates=() gen_pictures=() gen_out="" pic_out=""
measure_csv() {
    csv_out=$("$csv_bench" rows="$rows" seed="$seed" dir="$dir")
    csv_rates+=("$(value rows_per_s "$(line csv_load rows_per_s "$csv_out")")")
}
measure_rows() {
    gen_out=$("$gen_bench" rows="$rows" photos=0 seed="$seed" dir="$dir" template="$template" update=1)
    gen_models+=("$(value models_per_s "$(line generation_no_pictures models_per_s "$gen_out")")")
    gen_updates+=("$(value models_per_s "$(line generation_update models_per_s "$gen_out")")")
}
measure_pictures() {
    pic_out=$("$gen_bench" rows=0 photos="$photos" seed="$seed" dir="$dir" template="$template")
    gen_pictures+=("$(value pictures_per_s "$(line generation_pictures_normal pictures_per_s "$pic_out")")")
}

# The same rows saved as a workbook, made again when the CSV is newer.
xlsx="$dir/models.xlsx"
if ((sheets)) && [[ ! $xlsx -nt $dir/models.csv ]]; then
    echo "saving the rows as $xlsx"
    "$here/csv_to_xlsx.py" "$dir/models.csv" "$xlsx"
fi
xlsx_rates=() xlsx_out="" xlsx2csv_rates=()
measure_xlsx() {
    xlsx_out=$("$csv_bench" load="$xlsx" label=xlsx_load 2>/dev/null)
    xlsx_rates+=("$(value rows_per_s "$(line xlsx_load rows_per_s "$xlsx_out")")")
}
measure_xlsx2csv() {
    local start end lines
    start=$(now)
    xlsx2csv "$xlsx" "$dir/xlsx2csv.csv"
    end=$(now)
    lines=$(wc -l <"$dir/xlsx2csv.csv")
    [[ $lines == $((rows + 1)) ]] || { echo "xlsx2csv wrote $lines lines instead of $((rows + 1))" >&2; exit 1; }
    xlsx2csv_rates+=("$(calc "$rows / ($end - $start)" 0)")
}
measure_sheets() {
    ((sheets)) || return 0
    if ((${#xlsx_rates[@]} % 2 == 0)); then measure_xlsx; measure_xlsx2csv; else measure_xlsx2csv; measure_xlsx; fi
}
sheet_summary() {
    local csv_rate xlsx_rate xlsx2csv_rate csv_peak xlsx_peak xlsx_mb
    csv_rate=$(best "${csv_rates[@]}")
    csv_peak=$(value peak_rss_mb "$(line csv_load peak_rss_mb "$csv_out")")
    xlsx_rate=$(best "${xlsx_rates[@]}")
    xlsx2csv_rate=$(best "${xlsx2csv_rates[@]}")
    xlsx_peak=$(value peak_rss_mb "$(line xlsx_load peak_rss_mb "$xlsx_out")")
    xlsx_mb=$(calc "$(stat -c %s "$xlsx") / 1048576" 1)
    printf 'sheets    Brevant .xlsx load     %8s rows/s (the same rows as an .xlsx of %s MB)\n' "$xlsx_rate" "$xlsx_mb"
    printf 'Brevant .xlsx / CSV load = %s  (target >= 0.5: %s)\n' \
        "$(calc "$xlsx_rate / $csv_rate")" "$(verdict "$xlsx_rate >= 0.5 * $csv_rate")"
    printf '          xlsx2csv to a CSV      %8s rows/s\n' "$xlsx2csv_rate"
    printf 'Brevant .xlsx / xlsx2csv = %s  (target >= 5: %s)\n' \
        "$(calc "$xlsx_rate / $xlsx2csv_rate")" "$(verdict "$xlsx_rate >= 5 * $xlsx2csv_rate")"
    printf 'memory    .xlsx load: peak %s MB; CSV load %s MB + the file %s MB = %s MB  (target: no more: %s)\n' \
        "$xlsx_peak" "$csv_peak" "$xlsx_mb" "$(calc "$csv_peak + $xlsx_mb" 1)" "$(verdict "$xlsx_peak <= $csv_peak + $xlsx_mb")"
}
if [[ $only == sheets ]]; then
    for ((i = 0; i < repeat; i++)); do
        if ((i % 2 == 0)); then measure_csv; measure_sheets; else measure_sheets; measure_csv; fi
    done
    rm -f "$dir/xlsx2csv.csv"
    echo "$csv_out" | sed 's/^/  /'
    echo "$xlsx_out" | sed 's/^/  /'
    echo
    printf 'rows      Brevant CSV load       %8s rows/s\n' "$(best "${csv_rates[@]}")"
    sheet_summary
    echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi

# ------------------------------------------------------------------ sqlite3
csv="$dir/models.csv"
# time_rows DB SCRIPT: rows per second of one sqlite3 run of SCRIPT on a fresh copy of DB
time_rows() {
    local seed_db=$1 script=$2 target="$dir/sqlite3-run.sqlite" start end count
    rm -f "$target" "$target-journal"
    [[ -n $seed_db ]] && cp "$seed_db" "$target"
    start=$(now)
    sqlite3 "$target" <<<"$script" >/dev/null
    end=$(now)
    count=$(sqlite3 "$target" "select count(*) from $3")
    [[ $count == "$rows" ]] || { echo "sqlite3 stored $count rows instead of $rows" >&2; exit 1; }
    calc "$rows / ($end - $start)" 0
}

plain_rates=()
measure_plain_import() { plain_rates+=("$(time_rows "" ".import --csv '$csv' models" models)"); }


# Fields of the CSV: 5 metal and fineness ("AU 750"), 6 weight ("12,5 gr"), 7 unit and
# measure ("g 12"), 8 to 10 prices with currency ("1234,56 EUR"), 28 cost.
num() { echo "coalesce(cast(replace($1, ',', '.') as real), 0)"; }
word1() { echo "substr($1, 1, instr($1 || ' ', ' ') - 1)"; }
word2() { echo "substr($1, instr($1 || ' ', ' ') + 1)"; }
move_rows="
.import --csv '$csv' staging
INSERT INTO ANT_ART_PAD_FIG (ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, DESCRIZIONE_ARTICOLO,
  CODICE_BARRE, COMM_ID_ANB_UNITA_MIS, COMM_MISURA_BASE, COMM_PESO_LORDO, COMM_PREZZO_1, COMM_PREZZO_2,
  COMM_PREZZO_3, COMM_ID_ANB_MONETE, DATA_CREAZIONE, PATH_RELATIVA, DESCRIZIONE_METALLO, ID_ANB_ART_FAMIGL,
  ID_ANB_ART_GRUPPI, ID_ANB_ART_SOT_GRU, DESCRIZIONE_FAMIGLIA, DESCRIZIONE_GRUPPO, DESCRIZIONE_SOTTOGRUPPO,
  DESCRIZIONE_ATTRIBUTO1, DESCRIZIONE_CORNICE, LARGHEZZA, ALTEZZA, COSTO, COEFF_DI_CALO_1, COEFF_DI_CALO_2,
  COEFF_DI_CALO_3, UNITA_CALCOLO_MANIF_1, UNITA_CALCOLO_MANIF_2, UNITA_CALCOLO_MANIF_3, UNITA_CALCOLO_MANIF_C,
  ID_ANB_MONETE_1, ID_ANB_MONETE_2, ID_ANB_MONETE_3, ID_ANB_MONETE_C, ITEMSORT)
SELECT MODEL, $(word1 DESCRIPTION_SPEC), $(num "$(word2 DESCRIPTION_SPEC)"), substr(SPEC_06, 1, 2), DESCRIPTION,
  coalesce(nullif(BARCODE, ''), '0'), upper($(word1 SPEC_02)), $(num "$(word2 SPEC_02)"), $(num SPEC_01),
  $(num SPEC_03), $(num SPEC_04), $(num SPEC_05), substr($(word2 SPEC_03), 1, 3),
  strftime('%Y-%m-%d %H:%M:%f', 'now'), FILE_PATH_IMAGE, $(word1 DESCRIPTION_SPEC),
  substr(DESCRIPTION_FAMILY, 1, 6), substr(DESCRIPTION_GROUP, 1, 6), substr(DESCRIPTION_SUBGROUP, 1, 6),
  DESCRIPTION_FAMILY, DESCRIPTION_GROUP, DESCRIPTION_SUBGROUP, TAG, DESCRIPTION_MASK, $(num MM_WIDTH),
  $(num MM_HEIGHT), $(num COSTO), $(num CALO_1), $(num CALO_2), $(num CALO_3),
  coalesce(nullif(upper(UCM_1), ''), 'P'), coalesce(nullif(upper(UCM_2), ''), 'P'),
  coalesce(nullif(upper(UCM_3), ''), 'P'), coalesce(nullif(upper(UCM_C), ''), 'P'),
  substr($(word2 SPEC_03), 1, 3), substr($(word2 SPEC_04), 1, 3), substr($(word2 SPEC_05), 1, 3),
  substr($(word2 COSTO), 1, 3), nullif(ITEMSORT, '')
FROM staging;
"
schema_rates=()
measure_schema_rows() { schema_rates+=("$(time_rows "$schema_db" "$move_rows" ANT_ART_PAD_FIG)"); }

# Update mode in SQL: the same conversions as above, matched on the model key of a
# catalogue that already holds every model (the one the run without pictures made).
# The key as the run stores it: the metal is the first two letters of DESCRIPTION_SPEC,
# the fineness its second word (carats as thousandths, none without a second word), an
# empty colour a blank.
spec=staging.DESCRIPTION_SPEC
fineness="CASE WHEN instr($spec, ' ') = 0 THEN 0
  WHEN upper($(word2 $spec)) LIKE '%KT' THEN $(num "replace(upper($(word2 $spec)), 'KT', '')") * 1000 / 24
  ELSE $(num "$(word2 $spec)") END"
key_where="ANT_ART_PAD_FIG.ARTICOLO = staging.MODEL
  AND ANT_ART_PAD_FIG.ID_ANB_ART_METALLI = substr($spec, 1, 2)
  AND ANT_ART_PAD_FIG.TITOLO = $fineness
  AND ANT_ART_PAD_FIG.ID_ANB_ART_COLORI = CASE WHEN staging.SPEC_06 = '' THEN ' ' ELSE substr(staging.SPEC_06, 1, 2) END"
update_rows="
.import --csv '$csv' staging
UPDATE ANT_ART_PAD_FIG SET DESCRIZIONE_ARTICOLO = staging.DESCRIPTION,
  CODICE_BARRE = coalesce(nullif(staging.BARCODE, ''), '0'), COMM_ID_ANB_UNITA_MIS = upper($(word1 staging.SPEC_02)),
  COMM_MISURA_BASE = $(num "$(word2 staging.SPEC_02)"), COMM_PESO_LORDO = $(num staging.SPEC_01),
  COMM_PREZZO_1 = $(num staging.SPEC_03), COMM_PREZZO_2 = $(num staging.SPEC_04), COMM_PREZZO_3 = $(num staging.SPEC_05),
  COMM_ID_ANB_MONETE = substr($(word2 staging.SPEC_03), 1, 3), DATA_CREAZIONE = strftime('%Y-%m-%d %H:%M:%f', 'now'),
  PATH_RELATIVA = staging.FILE_PATH_IMAGE, DESCRIZIONE_METALLO = $(word1 staging.DESCRIPTION_SPEC),
  ID_ANB_ART_FAMIGL = substr(staging.DESCRIPTION_FAMILY, 1, 6), ID_ANB_ART_GRUPPI = substr(staging.DESCRIPTION_GROUP, 1, 6),
  ID_ANB_ART_SOT_GRU = substr(staging.DESCRIPTION_SUBGROUP, 1, 6), DESCRIZIONE_FAMIGLIA = staging.DESCRIPTION_FAMILY,
  DESCRIZIONE_GRUPPO = staging.DESCRIPTION_GROUP, DESCRIZIONE_SOTTOGRUPPO = staging.DESCRIPTION_SUBGROUP,
  DESCRIZIONE_ATTRIBUTO1 = staging.TAG, DESCRIZIONE_CORNICE = staging.DESCRIPTION_MASK,
  LARGHEZZA = $(num staging.MM_WIDTH), ALTEZZA = $(num staging.MM_HEIGHT), COSTO = $(num staging.COSTO),
  COEFF_DI_CALO_1 = $(num staging.CALO_1), COEFF_DI_CALO_2 = $(num staging.CALO_2), COEFF_DI_CALO_3 = $(num staging.CALO_3),
  UNITA_CALCOLO_MANIF_1 = coalesce(nullif(upper(staging.UCM_1), ''), 'P'),
  UNITA_CALCOLO_MANIF_2 = coalesce(nullif(upper(staging.UCM_2), ''), 'P'),
  UNITA_CALCOLO_MANIF_3 = coalesce(nullif(upper(staging.UCM_3), ''), 'P'),
  UNITA_CALCOLO_MANIF_C = coalesce(nullif(upper(staging.UCM_C), ''), 'P'),
  ID_ANB_MONETE_1 = substr($(word2 staging.SPEC_03), 1, 3), ID_ANB_MONETE_2 = substr($(word2 staging.SPEC_04), 1, 3),
  ID_ANB_MONETE_3 = substr($(word2 staging.SPEC_05), 1, 3), ID_ANB_MONETE_C = substr($(word2 staging.COSTO), 1, 3),
  ITEMSORT = nullif(staging.ITEMSORT, '')
FROM staging WHERE $key_where;
SELECT changes();
"
# time_update: rows per second of the SQL update on a fresh copy of the run's catalogue;
# every model must have been found and rewritten.
time_update() {
    local target="$dir/sqlite3-run.sqlite" start end changed
    rm -f "$target" "$target-journal"
    cp "$dir/catalogue-no-pictures.sqlite" "$target"
    start=$(now)
    changed=$(sqlite3 "$target" <<<"$update_rows" | tail -n1)
    end=$(now)
    [[ $changed == "$rows" ]] || { echo "sqlite3 updated $changed rows instead of $rows" >&2; exit 1; }
    calc "$rows / ($end - $start)" 0
}
update_sql_rates=()
measure_update_sql() { update_sql_rates+=("$(time_update)"); }

# ------------------------------------------------------------------ pictures
mapfile -t photo_files < <(find "$dir/photos" -maxdepth 1 -name 'photo*.jpg' | sort | head -n "$photos")
(( ${#photo_files[@]} == photos )) || { echo "expected $photos photos in $dir/photos" >&2; exit 1; }
out="$dir/tool-output"
# time_pictures NAME COMMAND...: pictures per second of COMMAND run on every photo, two
# processes at a time; COMMAND gets the photo as $1 and the output folder as $2.
time_pictures() {
    local name=$1 start end made size
    shift
    rm -rf "$out"
    mkdir -p "$out"
    start=$(now)
    printf '%s\n' "${photo_files[@]}" | xargs -P2 -I{} "$@" {} "$out"
    end=$(now)
    made=$(find "$out" -name '*.jpg' | wc -l)
    [[ $made == "$photos" ]] || { echo "$name made $made pictures instead of $photos" >&2; exit 1; }
    size=$(vipsheader -f width "$(find "$out" -name '*.jpg' | head -n1)")x$(vipsheader -f height "$(find "$out" -name '*.jpg' | head -n1)")
    [[ $size == 816x612 ]] || { echo "$name made $size pictures instead of 816x612" >&2; exit 1; }
    calc "$photos / ($end - $start)"
}
# time_vips_batch: pictures per second of vipsthumbnail in batch form, the photos split
# in two halves, one process per half, both at once.
time_vips_batch() {
    local half=$(((photos + 1) / 2)) start end made
    rm -rf "$out"
    mkdir -p "$out"
    start=$(now)
    vipsthumbnail "${photo_files[@]:0:half}" --size "816x612!" -o "$out/%s.jpg[Q=80]" &
    local first=$!
    if ((photos > half)); then vipsthumbnail "${photo_files[@]:half}" --size "816x612!" -o "$out/%s.jpg[Q=80]"; fi
    wait "$first"
    end=$(now)
    made=$(find "$out" -name '*.jpg' | wc -l)
    [[ $made == "$photos" ]] || { echo "vipsthumbnail (batch) made $made pictures instead of $photos" >&2; exit 1; }
    calc "$photos / ($end - $start)"
}
vips_rates=() vips_batch_rates=() floor_rates=() im_rates=() im_shrink_rates=()
measure_floor() {
    floor_rates+=("$(value photos_per_s "$("$floor_bench" decode dir="$dir/photos" photos="$photos" shrink=4 threads=2)")")
}
measure_picture_tools() {
    vips_batch_rates+=("$(time_vips_batch)")
    vips_rates+=("$(time_pictures vipsthumbnail sh -c 'vipsthumbnail "$1" --size "816x612!" -o "$2/%s.jpg[Q=80]"' _)")
    im_rates+=("$(time_pictures convert sh -c "$convert_bin"' "$1" -filter Catrom -resize "816x612!" -quality 80 "$2/$(basename "$1")"' _)")
    im_shrink_rates+=("$(time_pictures convert sh -c "$convert_bin"' -define jpeg:size=1632x1224 "$1" -filter Catrom -resize "816x612!" -quality 80 "$2/$(basename "$1")"' _)")
}

# ------------------------------------------------------------------ the rounds
# Brevant and the tools doing the same work, one right after the other, which goes
# first changing from round to round.
for ((i = 0; i < repeat; i++)); do
    if ((i % 2 == 0)); then
        measure_csv; measure_plain_import; measure_sheets
        measure_rows; ((i > 0)) || make_schema_db; measure_schema_rows; measure_update_sql
        measure_pictures; measure_floor; measure_picture_tools
    else
        measure_sheets; measure_plain_import; measure_csv
        measure_schema_rows; measure_update_sql; measure_rows
        measure_floor; measure_picture_tools; measure_pictures
    fi
done
rm -f "$dir/sqlite3-run.sqlite" "$dir/xlsx2csv.csv"
echo "$csv_out" | sed 's/^/  /'
[[ -z $xlsx_out ]] || echo "$xlsx_out" | sed 's/^/  /'
echo "$gen_out" | sed 's/^/  /'
echo "$pic_out" | sed 's/^/  /'
csv_rate=$(best "${csv_rates[@]}")
csv_peak=$(value peak_rss_mb "$(line csv_load peak_rss_mb "$csv_out")")
models_rate=$(best "${gen_models[@]}")
update_rate=$(best "${gen_updates[@]}")
update_gap_line=$(line generation_update longest_progress_gap_ms "$gen_out")
pictures_rate=$(best "${gen_pictures[@]}")
gap_line=$(line generation_no_pictures longest_progress_gap_ms "$gen_out")
pic_gap_line=$(line generation_pictures_normal longest_progress_gap_ms "$pic_out")
peak_small=$(value peak_rss_mb "$(line generation_pictures_normal peak_rss_mb "$pic_out")")
plain_rate=$(best "${plain_rates[@]}")
schema_rate=$(best "${schema_rates[@]}")
update_sql_rate=$(best "${update_sql_rates[@]}")
# Quality: the last vipsthumbnail pictures against the run's own, both against a
# full-size Lanczos-3 reference.
psnr_out=$("$floor_bench" psnr dir="$dir/photos" photos="$photos" tool="$out")
psnr_mean=$(grep '^psnr_mean ' <<<"$psnr_out")
rm -rf "$out"
vips_rate=$(best "${vips_rates[@]}")
vips_batch_rate=$(best "${vips_batch_rates[@]}")
floor_rate=$(best "${floor_rates[@]}")
im_rate=$(best "${im_rates[@]}")
im_shrink_rate=$(best "${im_shrink_rates[@]}")

# ------------------------------------------------------------------ memory and VACUUM

big=$((photos * memory_factor))
"$gen_bench" rows=0 photos="$photos" picture_models="$big" seed="$seed" dir="$dir" template="$template" prepare=1
mem_out=$("$gen_bench" rows=0 photos="$photos" picture_models="$big" seed="$seed" dir="$dir" template="$template")
echo "$mem_out" | sed 's/^/  /'
peak_big=$(value peak_rss_mb "$(line generation_pictures_normal peak_rss_mb "$mem_out")")

# The final VACUUM of a catalogue of `rows` models with pictures: the catalogue of the
# run without pictures, each model given one of the stored pictures of the picture run.
vacuum_out=""
if ((vacuum)); then
    big_catalogue="$dir/catalogue-vacuum.sqlite"
    rm -f "$big_catalogue"
    cp "$dir/catalogue-no-pictures.sqlite" "$big_catalogue"
    sqlite3 "$big_catalogue" "
        ATTACH '$dir/catalogue-pictures.sqlite' AS p;
        CREATE TEMP TABLE pics AS SELECT row_number() OVER () - 1 AS i, IMMAGINE_BLOB AS b
            FROM p.ANT_ART_PAD_FIG WHERE length(IMMAGINE_BLOB) > 0;
        UPDATE ANT_ART_PAD_FIG SET IMMAGINE_BLOB =
            (SELECT b FROM pics WHERE i = ANT_ART_PAD_FIG.rowid % (SELECT count(*) FROM pics));"
    vacuum_out=$("$vacuum_bench" catalogue="$big_catalogue")
    echo "$vacuum_out" | sed 's/^/  /'
    rm -f "$big_catalogue"
fi

# ------------------------------------------------------------------ rebuild
((reuse_models)) && rebuild_runs

# ------------------------------------------------------------------ summary
echo
echo "== Brevant / tool, same data, same machine (above 1: Brevant is faster) =="
printf 'pictures  Brevant generation run %8s pictures/s\n' "$pictures_rate"
printf '          decode floor (1/4, x2) %8s photos/s\n' "$floor_rate"
printf 'Brevant / decode floor = %s  (target >= 0.85: %s)\n' \
    "$(calc "$pictures_rate / $floor_rate")" "$(verdict "$pictures_rate >= 0.85 * $floor_rate")"
printf '          vipsthumbnail batch x2 %8s pictures/s\n' "$vips_batch_rate"
printf 'Brevant / vipsthumbnail batch = %s  (about 1.15 at the floor target)\n' "$(calc "$pictures_rate / $vips_batch_rate")"
printf '          vipsthumbnail x2       %8s pictures/s (one process per photo)\n' "$vips_rate"
printf 'Brevant / vipsthumbnail per photo = %s\n' "$(calc "$pictures_rate / $vips_rate")"
printf '          convert x2             %8s pictures/s\n' "$im_rate"
printf 'Brevant / convert = %s\n' "$(calc "$pictures_rate / $im_rate")"
printf '          convert jpeg:size x2   %8s pictures/s\n' "$im_shrink_rate"
printf 'Brevant / convert (shrink-on-load) = %s\n' "$(calc "$pictures_rate / $im_shrink_rate")"
printf 'quality   PSNR against a full-size Lanczos-3 reference: Brevant %s dB, vipsthumbnail %s dB, Brevant - vipsthumbnail %s dB (worst photo %s dB)  (rule: no photo below -0.5: %s)\n' \
    "$(value brevant_db "$psnr_mean")" "$(value tool_db "$psnr_mean")" \
    "$(sed -n 's/.* brevant_minus_tool_db=\(-\{0,1\}[0-9.]*\).*/\1/p' <<<"$psnr_mean")" \
    "$(sed -n 's/.* worst_brevant_minus_tool_db=\(-\{0,1\}[0-9.]*\).*/\1/p' <<<"$psnr_mean")" \
    "$(verdict "$(sed -n 's/.* worst_brevant_minus_tool_db=\(-\{0,1\}[0-9.]*\).*/\1/p' <<<"$psnr_mean") >= -0.5")"
printf 'rows      Brevant CSV load       %8s rows/s\n' "$csv_rate"
printf '          sqlite3 .import        %8s rows/s\n' "$plain_rate"
printf 'Brevant / sqlite3 .import = %s  (target >= 1.0: %s)\n' \
    "$(calc "$csv_rate / $plain_rate")" "$(verdict "$csv_rate >= $plain_rate")"
printf '          Brevant generation run %8s rows/s (no pictures)\n' "$models_rate"
printf '          sqlite3 .import + INSERT ... SELECT %8s rows/s (%s indexes)\n' "$schema_rate" "$indexes"
printf 'Brevant / sqlite3 .import + INSERT ... SELECT = %s  (target >= 0.8: %s)\n' \
    "$(calc "$models_rate / $schema_rate")" "$(verdict "$models_rate >= 0.8 * $schema_rate")"
printf 'update    Brevant update run     %8s rows/s (every model already in the catalogue)\n' "$update_rate"
printf '          sqlite3 .import + UPDATE ... FROM %8s rows/s\n' "$update_sql_rate"
printf 'Brevant / sqlite3 .import + UPDATE ... FROM = %s  (target >= 0.8: %s)\n' \
    "$(calc "$update_rate / $update_sql_rate")" "$(verdict "$update_rate >= 0.8 * $update_sql_rate")"
((sheets)) && sheet_summary
printf 'memory    CSV load of %s rows: peak %s MB\n' "$rows" "$csv_peak"
printf '          run with pictures: peak %s MB at %s pictures, %s MB at %s (x%s)  (flat: %s)\n' \
    "$peak_small" "$photos" "$peak_big" "$big" "$(calc "$peak_big / $peak_small")" \
    "$(verdict "$peak_big <= 1.25 * $peak_small")"
((reuse_models)) && rebuild_summary
if ((vacuum)); then
    printf '          final VACUUM of %s models with pictures (%s MB): peak %s MB in %s s  (target < 150 MB: %s)\n' \
        "$rows" "$(value catalogue_mb "$vacuum_out")" "$(value peak_rss_mb "$vacuum_out")" "$(value seconds "$vacuum_out")" \
        "$(verdict "$(value peak_rss_mb "$vacuum_out") < 150")"
fi
printf 'window    longest time in which the window cannot repaint (no report and no keep-alive 30 ms or more after the last one) (target <= 100 ms):\n'
printf '          %s models, no pictures: %s ms (%s): %s\n' "$rows" "$(gap "$gap_line")" "$(after "$gap_line")" \
    "$(verdict "$(gap "$gap_line") <= 100")"
printf '          update run: %s ms (%s): %s\n' "$(gap "$update_gap_line")" "$(after "$update_gap_line")" \
    "$(verdict "$(gap "$update_gap_line") <= 100")"
printf '          with pictures: %s ms (%s): %s\n' "$(gap "$pic_gap_line")" "$(after "$pic_gap_line")" \
    "$(verdict "$(gap "$pic_gap_line") <= 100")"
((reuse_models)) && rebuild_gap
if ((vacuum)); then
    vacuum_gap=$(grep longest_progress_gap_ms <<<"$vacuum_out")
    printf '          final VACUUM: %s ms (%s): %s\n' "$(gap "$vacuum_gap")" "$(after "$vacuum_gap")" \
        "$(verdict "$(gap "$vacuum_gap") <= 100")"
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
