#!/bin/sh
# deb_test.sh BUILD WORK LIST VERSION
# Makes the Debian package of the build with CPack and checks it: the files
# it holds are those of the install (installed_files.txt under /usr), its
# version is the project's, and it states the libraries the tools need.
# Skipped (77) where the Debian tools are missing.
set -u
build=$1 work=$2 list=$3 version=$4
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || exit 77
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work" || exit 1
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
set -- "$work"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb=$1

# Regular files only, without the leading "./"; directories are implied.
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\.\//, "", $6); print $6 }' |
  sed 's|pctoolsTargets-[a-z]*\.cmake$|pctoolsTargets-<config>.cmake|' | LC_ALL=C sort >"$work/files.txt"
sed 's|^|usr/|' "$list" >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/files.txt" || fail "the package holds other files than the install"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' ||
  fail "files not owned by root"

[ "$(dpkg-deb -f "$deb" Package)" = pctools ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libgcc-s1; do
  echo "$depends" | grep -q "$lib" || fail "Depends ($depends) does not name $lib"
done
echo "Debian package $(basename "$deb") checked: Depends: $depends"
