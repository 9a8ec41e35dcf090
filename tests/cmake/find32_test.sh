#!/bin/sh
# find32_test.sh BUILD WORK
# The installed package is found from a project whose pointers are 4 bytes
# wide (a 32-bit or cross build): the tools run on the build machine, so the
# package suits any target. The same configure with 8 is the control.
set -u
build=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/src" || exit 1
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
cat >"$work/src/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.20)
project(probe NONE)
set(CMAKE_SIZEOF_VOID_P ${POINTER})
find_package(pctools 1 REQUIRED)
if(NOT TARGET pctools::recgen OR NOT COMMAND recgen_target)
  message(FATAL_ERROR "the package is incomplete")
endif()
message(STATUS "found pctools ${pctools_VERSION}")
END
for size in 8 4; do
  cmake -S "$work/src" -B "$work/b$size" -DPOINTER=$size -DCMAKE_PREFIX_PATH="$work/prefix" \
    >"$work/b$size.log" 2>&1 || { cat "$work/b$size.log"; fail "find_package(pctools) with CMAKE_SIZEOF_VOID_P $size"; }
  grep -q -- '-- found pctools ' "$work/b$size.log" || fail "no version reported with $size"
done
echo "find_package(pctools) succeeds with pointers of 8 and of 4 bytes"
