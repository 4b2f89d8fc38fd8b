#!/usr/bin/env bash
# Makes the Debian package build-deb/qav9j_VERSION_amd64.deb: builds what playing needs, as
# tools/play.sh does but for /usr and with Debian's hardening flags, installs it with DESTDIR
# into the package's tree and packs that as Debian's packages are (programs stripped, manual
# pages compressed, a copyright file and a changelog), with the dependencies dpkg-shlibdeps
# finds in the programs. Then lintian checks it: an error fails the command. The build folder
# is kept, so that a second run builds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh
tools/setup.sh package
out="build-deb"
build="$out/build"
# dpkg's tools work in debian/ of the folder they run in: control, changelog, the package's
# tree (debian/qav9j) and what they write.
debian="$out/debian"
tree="$debian/qav9j"
mkdir -p "$out"

# The player's Release with all of Debian's hardening, but no -g: the programs are stripped.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
export DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# The programs in /usr/games, Debian's folder for games; the entries and the pages name /usr.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQAV_DEVELOPER=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
echo "Building the game, its data, qav9j-sim and dromland2 for /usr..."
quietly "$out/build.log" "" cmake --build "$build" -j"$(nproc)"

rm -rf "$debian" "$out"/qav9j_*.deb
mkdir -p "$debian"
cp "$build"/dist/debian/{control,changelog} "$debian/"
quietly "$out/install.log" "" env DESTDIR="$PWD/$tree" cmake --install "$build"
# As debhelper leaves a package: symbols and notes stripped, pages compressed without names or
# times, the doc folder's copyright and changelog (changelog.gz, as a native package names it),
# no write bit but the owner's.
strip --remove-section=.comment --remove-section=.note "$tree"/usr/games/*
gzip -9n "$tree"/usr/share/man/man*/*
doc="$tree/usr/share/doc/qav9j"
install -m 644 "$build/dist/debian/copyright" "$doc/copyright"
gzip -9n <"$debian/changelog" >"$doc/changelog.gz"
chmod -R u=rwX,go=rX "$tree"

cd "$out"
rm -f debian/substvars
quietly "" "" dpkg-shlibdeps -edebian/qav9j/usr/games/{QAV9J,qav9j-sim,dromland2}
mkdir -p debian/qav9j/DEBIAN
(cd debian/qav9j && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-gencontrol -Pdebian/qav9j
version="$(dpkg-parsechangelog -SVersion)"
deb="qav9j_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
# Every file dated by the changelog's last entry, so that the same source makes the same package.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -STimestamp)"
export SOURCE_DATE_EPOCH
find debian/qav9j -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
quietly "" "" dpkg-deb --root-owner-group --build debian/qav9j "$deb"
echo "Made $out/$deb ($(($(stat -c %s "$deb") / 1024)) KB); install it with sudo apt install ./$out/$deb"
lintian "$deb" || { echo "package: lintian found errors in $out/$deb" >&2; exit 1; }
echo "lintian found no error in it"
