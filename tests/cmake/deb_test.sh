#!/bin/sh
# deb_test.sh BUILD WORK LIST VERSION LICENSE RUNTIME_LINK
# Makes the Debian package of the build with CPack and checks it:
#  1. the files it holds are those of the install (installed_files.txt
#     under /usr), less the licence file and plus the package's own
#     copyright file, changelog and lintian overrides; every manual page is
#     compressed; all of it is owned by root;
#  2. its name and version (VERSION-1), and the libraries it depends on,
#     after how the tools take their runtimes (RUNTIME_LINK): none when
#     both are linked in (static), libc6 alone when the C++ runtime is
#     (static-c++), libc6 and the shared C++ runtime otherwise (shared);
#  3. the copyright file is in the machine-readable format and holds the
#     text of LICENSE; the changelog names this version and its maintainer;
#  4. lintian finds no error and no warning (it is installed through apt-get
#     when missing and this runs as root).
# Skipped (77) where the Debian tools are missing or lintian cannot be had.
set -u
build=$1 work=$2 list=$3 version=$4 license=$5 link=$6
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || exit 77
fail() { echo "FAIL: $*"; exit 1; }

if ! command -v lintian >/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "installing lintian"
    DEBIAN_FRONTEND=noninteractive apt-get install -y lintian >/dev/null 2>&1 ||
      { apt-get update >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y lintian >/dev/null 2>&1; }
  fi
  command -v lintian >/dev/null || { echo "lintian cannot be installed"; exit 77; }
fi

rm -rf "$work" && mkdir -p "$work" || exit 1
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
set -- "$work"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb=$1

# 1. Regular files only, without the leading "./"; directories are implied.
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\.\//, "", $6); print $6 }' |
  sed 's|pctoolsTargets-[a-z]*\.cmake$|pctoolsTargets-<config>.cmake|' | LC_ALL=C sort >"$work/files.txt"
{ sed -e '\|^share/doc/pctools/LICENSE$|d' -e 's|^|usr/|' "$list"
  printf '%s\n' usr/share/doc/pctools/changelog.Debian.gz usr/share/doc/pctools/copyright \
    usr/share/lintian/overrides/pctools
} | LC_ALL=C sort >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/files.txt" || fail "the package holds other files than the install"
grep -q '^usr/share/man/man5/' "$work/files.txt" || fail "no page in section 5"
! grep '^usr/share/man/.*[^z]$' "$work/files.txt" || fail "manual pages not compressed"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' ||
  fail "files not owned by root"

# 2. The control fields.
[ "$(dpkg-deb -f "$deb" Package)" = pctools ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version is not $version-1"
depends=$(dpkg-deb -f "$deb" Depends)
case $link in
  static) needed="" held="libc6 libstdc++6 libgcc-s1" ;;
  static-c++) needed="libc6" held="libstdc++6 libgcc-s1" ;;
  *) needed="libc6 libstdc++6 libgcc-s1" held="" ;;
esac
for lib in $needed; do
  echo "$depends" | grep -q "$lib" || fail "Depends ($depends) does not name $lib"
done
for lib in $held; do
  echo "$depends" | grep -q "$lib" && fail "Depends ($depends) names $lib, which the tools hold"
done

# 3. The copyright file and the changelog, as installed.
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
copyright=$root/usr/share/doc/pctools/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "no Files: paragraph"
grep -qx 'Copyright: 2026 The pctools developers' "$copyright" || fail "no Copyright: line"
[ "$(grep -c '^License: MIT$' "$copyright")" -eq 2 ] || fail "no MIT License: field and paragraph"
# The licence paragraph, unfolded, is the licence text of LICENSE.
sed -n '/^License: MIT$/,$ { /^ /p }' "$copyright" |
  sed -e 's/^ //' -e 's/^\.$//' >"$work/licence-text.txt"
sed -n '/^Permission is hereby granted/,$p' "$license" >"$work/licence-expected.txt"
diff -u "$work/licence-expected.txt" "$work/licence-text.txt" || fail "the copyright file's licence is not LICENSE"
changelog=$root/usr/share/doc/pctools/changelog.Debian.gz
gzip -dc "$changelog" >"$work/changelog" || fail "changelog.Debian.gz is no gzip file"
head -1 "$work/changelog" | grep -q "^pctools ($version-1) " || fail "the changelog is not that of $version-1"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qF -- " -- $maintainer  " "$work/changelog" || fail "the changelog is not signed by $maintainer"
case $maintainer in *@localhost*|*'<>'*|'') fail "maintainer '$maintainer'" ;; esac

# 4. lintian: errors and warnings fail, notes and hints are shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
grep -v '^running with root privileges' "$work/lintian.txt"
if grep -q '^[EW]: ' "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi
echo "Debian package $(basename "$deb") checked: Depends: $depends"
