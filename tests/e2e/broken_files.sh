# Shared by the scripts that break the game's data files: the ways a disk breaks a file, and the
# matrix of what the programs must make of each (bad_input_matrix.sh runs all of it; the
# landscape's row runs again through QAV9J --land in qav9j_land_failures.sh).
# Source it after `set -uo pipefail`.

# The same bytes on every machine: the game's own generator (state x 134775813 + 1), top byte.
lcg_bytes() { # SEED COUNT
  python3 -c '
import sys
s, n = int(sys.argv[1]), int(sys.argv[2])
out = bytearray()
for _ in range(n):
    s = (s * 134775813 + 1) & 0xFFFFFFFF
    out.append(s >> 24)
sys.stdout.buffer.write(out)' "$1" "$2"
}
# Garbage starts 58 28 9e f9: as a picture header Width 10328 and Height -1634, a record size
# of 45169 bytes, more than any picture file holds; as a landscape header a Width whose low
# 16 bits are 10328, so all 2599 columns are read; as a bitmap, no "BM".
garbage_seed=11
[ "$(lcg_bytes "$garbage_seed" 4 | od -An -tx1 | tr -d ' \n')" = 58289ef9 ] || {
  echo "FAIL: the garbage generator does not give the bytes the table was worked out for" >&2
  exit 1
}

# How a file is broken, in the row's folder: break_file KIND FILE [SIZE].
break_file() {
  case "$1" in
    missing) rm -f -- "$2" ;;
    empty) : >"$2" ;;
    cut) truncate -s "$3" "$2" ;;
    oversized) lcg_bytes 5 777 >>"$2" ;;
    garbage)
      lcg_bytes "$garbage_seed" "$(stat -c %s "$2")" >"$2.new" && mv "$2.new" "$2"
      ;;
    unreadable) chmod 000 "$2" ;;
    folder) rm -f -- "$2" && mkdir "$2" && : >"$2/inside" ;;
    read-only) chmod 444 "$2" ;;
    *)
      echo "FAIL: unknown kind $1" >&2
      exit 1
      ;;
  esac
}

# --- the matrix: one line per file, one outcome per way of breaking it
#
# file         the file as the program names it (land.bmp: the converter's picture)
# cut at       the sizes it is cut to: inside the first header, the header alone, inside a
#              record, one byte short of the last record (palette: one 768-byte record;
#              bitmap: inside the file header, inside the info header, the headers alone,
#              inside the pixels, one byte short of the last row)
# the rest     missing, empty, cut short, extra bytes appended, same-size garbage, mode 000,
#              a folder in its place, mode 444
#
# Why: the game's file test asks only that a file can be read, so a data file installed
# read-only is used as it is. The palette's file test treats a file it cannot open (missing,
# unreadable, a folder) as no palette; a palette read fails with less than 768 bytes, and ignores bytes after them. A picture
# file the test does not find ends in the abort line; one that exists but is cut short fails its
# read; garbage gives a record size no file holds. The landscape is opened without a test: missing
# is "file not found", unreadable or a folder "access denied"; garbage reads 2599 columns of
# random rows and plays on. The converter fails on any picture it cannot load.
matrix=$(
  cat <<'EOF'
# file       cut at                     missing   empty      cut        oversized  garbage    unreadable  folder    read-only
qav.pal      1,384,767                  pal-none  error:100  error:100  pal-file   plays      pal-none    pal-none  pal-file
dead1.pic    2,4,100,261                abort     error:100  error:100  plays      error:100  abort       abort     plays
tdead1.pic   2,4,100,261                abort     error:100  error:100  plays      error:100  abort       abort     plays
hangar2.pic  2,4,100,261                abort     error:100  error:100  plays      error:100  abort       abort     plays
petrol3.pic  2,4,100,261                abort     error:100  error:100  plays      error:100  abort       abort     plays
tank5.pic    2,4,100,261                abort     error:100  error:100  plays      error:100  abort       abort     plays
fact4.pic    2,4,100,261                abort     error:100  error:100  plays      error:100  abort       abort     plays
bomb32.pic   2,4,4030,8383              abort     error:100  error:100  plays      error:100  abort       abort     plays
rqav32.pic   2,4,7390,15551             abort     error:100  error:100  plays      error:100  abort       abort     plays
Lqav32.pic   2,4,7390,15551             abort     error:100  error:100  plays      error:100  abort       abort     plays
nqav2.ln2    8,16,8019,20807            error:2   error:100  error:100  plays      plays      error:5     error:5   plays
land.bmp     6,30,54,3894,7733          fails:src fails:src  fails:src  converts   fails:src  fails:src   fails:src converts
EOF
)
kinds=(missing empty cut oversized garbage unreadable folder read-only)
