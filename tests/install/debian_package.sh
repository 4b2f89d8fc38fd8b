#!/usr/bin/env bash
# The Debian package that tools/package.sh makes (which has lintian check it) holds exactly what
# `cmake --install` of its build puts under /usr, with the pages compressed, and its copyright
# and changelog, all of it root's; it depends on the package of every library its programs
# link. Unpacked into a folder, its programs run from there: the runner plays the golden
# trace's first frame on the package's data folder, the game finds that folder from
# /usr/games by itself, the entries start /usr/games' programs, and the programs, the pages,
# the metainfo and the changelog all carry the package's version.
#
#   debian_package.sh DEB BUILD    BUILD: the CMake build the package was made from
set -euo pipefail
[ "$#" -eq 2 ] || { echo "usage: $0 DEB BUILD" >&2; exit 2; }
deb="$(realpath "$1")"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# The work folder, fail and wait_for of the end-to-end tests; app_pid is the game while it runs.
source "$here/../e2e/xlib.sh"
fail_logs="out err"
names="$here/installed_names.py"

# --- what it holds
dpkg-deb --contents "$deb" >"$work/contents" 2>"$work/err" || fail "dpkg-deb cannot list $deb"
awk '$2 != "root/root"' "$work/contents" >"$work/out"
[ ! -s "$work/out" ] || fail "entries not owned by root:"
awk '$6 != "./" && $6 !~ /^\.\/usr\//' "$work/contents" >"$work/out"
[ ! -s "$work/out" ] || fail "entries outside /usr:"
awk '/^-/ {sub(/^\./, "", $6); print $6}' "$work/contents" | LC_ALL=C sort >"$work/files"
# The same build installed here, as the package's tools leave it.
DESTDIR="$work/install" cmake --install "$build" >"$work/out" 2>&1 || fail "cmake --install failed"
(cd "$work/install" && find . -type f) |
  sed -E 's|^\.||; s|^(/usr/share/man/man[0-9]/.*)|\1.gz|' >"$work/want"
printf '%s\n' /usr/share/doc/qav9j/copyright /usr/share/doc/qav9j/changelog.gz >>"$work/want"
LC_ALL=C sort -o "$work/want" "$work/want"
diff "$work/want" "$work/files" >"$work/out" ||
  fail "the package's files are not those of cmake --install (< missing, > extra):"
# What a desktop and a player need, by name.
for file in games/QAV9J games/qav9j-sim games/dromland2 share/qav9j/qav.pal \
            share/qav9j/nqav2.ln2 share/qav9j/nland2.bmp \
            share/applications/io.github.qav9j.{QAV9J,QAV9J.Replay,dromland2}.desktop \
            share/icons/hicolor/{16x16,256x256}/apps/io.github.qav9j.{QAV9J,dromland2}.png \
            share/metainfo/io.github.qav9j.{QAV9J,dromland2}.metainfo.xml \
            share/mime/packages/io.github.qav9j.QAV9J.xml \
            share/man/man6/{QAV9J,qav9j-sim}.6.gz share/man/man1/dromland2.1.gz \
            share/doc/qav9j/{LICENSE,NOTICE,copyright,changelog.gz}; do
  grep -qx "/usr/$file" "$work/files" || fail "the package has no /usr/$file"
done
for program in QAV9J qav9j-sim dromland2; do
  grep -q "^-rwxr-xr-x .* \./usr/games/$program\$" "$work/contents" ||
    fail "/usr/games/$program is not a program everyone may run"
done
echo "ok   the package holds what cmake --install installs, and its copyright and changelog"

# --- its dependencies: the package of each library a program names, as the loader finds it
root="$work/root"
dpkg-deb -x "$deb" "$root"
depends=" $(dpkg-deb --field "$deb" Depends | sed -E 's/ *\([^)]*\)//g; s/,/ /g') "
# The package that holds FILE (a library as ldd names it, under /lib or /usr/lib).
package_of() {
  local found
  found="$(dpkg-query -S "$1" 2>/dev/null || dpkg-query -S "/usr${1#/usr}" 2>/dev/null ||
    dpkg-query -S "${1#/usr}" 2>/dev/null)" || return 1
  found="${found%%: *}"
  echo "${found%%:*}"
}
for program in QAV9J qav9j-sim dromland2; do
  bin="$root/usr/games/$program"
  ldd "$bin" >"$work/ldd" 2>"$work/err" || fail "ldd $program failed"
  while read -r library; do
    path="$(awk -v l="$library" '$1 == l && $2 == "=>" {print $3}' "$work/ldd")"
    [ -n "$path" ] || fail "$program needs $library, which the loader does not find"
    package="$(package_of "$path")" || fail "no package holds $path, which $program needs"
    case "$depends" in
      *" $package "*) ;;
      *) fail "$program needs $library from $package, which the package does not depend on:$depends" ;;
    esac
  done < <(objdump -p "$bin" | awk '$1 == "NEEDED" {print $2}')
done
echo "ok   it depends on the package of every library its programs link"

# --- the version: the file's name, the programs, the pages, the metainfo and the changelog
version="$(dpkg-deb --field "$deb" Version)"
arch="$(dpkg-deb --field "$deb" Architecture)"
[ "$(basename "$deb")" = "qav9j_${version}_$arch.deb" ] ||
  fail "$(basename "$deb") is not named for version $version"
for program in QAV9J dromland2; do
  out="$("$root/usr/games/$program" --version 2>"$work/err")" || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version says \"$out\", not $version"
done
for page in man6/QAV9J.6 man6/qav9j-sim.6 man1/dromland2.1; do
  zcat "$root/usr/share/man/$page.gz" >"$work/page"
  grep -q "^\.TH .* \"QAV9J $version\"" "$work/page" || fail "$page is not of version $version"
  # The data folder it names is the package's.
  python3 "$names" man "$work/page" /usr/share/qav9j 2>"$work/err" || fail "$page: $(cat "$work/err")"
done
for metainfo in "$root"/usr/share/metainfo/*.xml; do
  grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "$(basename "$metainfo") has no release $version"
done
zcat "$root/usr/share/doc/qav9j/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -SVersion)" = "$version" ] ||
  fail "the changelog's last entry is not of version $version"
grep -qx "License: GPL-2+" "$root/usr/share/doc/qav9j/copyright" ||
  fail "the copyright file does not say the package as a whole comes under the GPL"
echo "ok   the programs, pages, metainfo and changelog carry the package's version $version"

# --- the unpacked programs, run from elsewhere
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$root/usr/games/qav9j-sim" --data "$root/usr/share/qav9j" --seed -1 --frames 1 --trace - \
  >"$work/trace" 2>"$work/err" || fail "qav9j-sim on the package's data failed"
head -n 1 "$here/../runner/golden/trace.jsonl" | cmp -s - "$work/trace" ||
  fail "qav9j-sim's first frame on the package's data is not the golden trace's: $(cat "$work/trace")"
# The entries start the package's programs, the game in its data folder.
for pair in io.github.qav9j.QAV9J:QAV9J io.github.qav9j.QAV9J.Replay:QAV9J \
            io.github.qav9j.dromland2:dromland2; do
  entry="$root/usr/share/applications/${pair%%:*}.desktop"
  out="$(python3 "$names" exec "$entry" game.qrec)" || fail "cannot read Exec= of $entry"
  [ "${out%%$'\n'*}" = "/usr/games/${pair#*:}" ] || fail "${pair%%:*}.desktop starts $out"
done
out="$(python3 "$names" value "$root/usr/share/applications/io.github.qav9j.QAV9J.desktop" Path)"
[ "$out" = /usr/share/qav9j ] || fail "the game's entry starts it in $out"
# From a folder with none of its files, the game plays from the data folder beside its own.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QAV9J_NO_MESSAGE_BOX=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
"$root/usr/games/QAV9J" </dev/null >"$work/out" 2>"$work/err" &
app_pid=$!
wait_for 10 grep -qF "playing from $root/usr/share/qav9j" "$work/err" ||
  fail "the game did not play from $root/usr/share/qav9j"
wait_for 10 grep -q "buildings initialised" "$work/out" || fail "the game did not load its world"
kill -TERM "$app_pid"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "the game ended with exit code $rc on SIGTERM"
echo "ok   the unpacked runner plays the golden first frame, the game finds its data from /usr/games"

echo "debian package: passed"
