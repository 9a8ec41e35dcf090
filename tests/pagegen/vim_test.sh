#!/bin/sh
# vim_test.sh PLUGIN WORK
# The Vim plugin of the three languages (utils/vim): a .p, .d or .hsc file
# gets its file type, and a Pascal .p or a D .d does not; then a table of
# positions and the syntax group Vim gives each (markers, fill characters,
# comments, continuations, tag marks, tabs as errors, C in the code
# sections). Skipped (status 77) without vim.
set -u
plugin=$1 work=$2
command -v vim >/dev/null 2>&1 || { echo "vim is not installed: skipped"; exit 77; }
fail() { echo "FAIL: $*"; : >"$work/failed"; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

tab=$(printf '\t') mark=$(printf '\001')
cat >page.p <<EOF2
prefix=cust ! the prefix
entrychr=#
hlp="x!y"
bckdrp title=" T " &
  noclear
image
 Name: #a____ ^b !x
${tab}Tab &m @c
entry
name at=a${tab}caps
code
int x = 1; /* c */
EOF2
cat >part.D <<EOF2
prefix=part ! the record
name typ=st30
when typ=dt  &
indexes
byname file="N.IDX"${tab}desc="x"
keys
code
long n;
EOF2
cat >help.hsc <<EOF2
\$contents Help contents
Push ${mark}Keys${mark} for more.${tab}
\$tag help.hlp keys
\$5 fee: text
\$end
\$keys Keys
\$page
EOF2
printf 'program p;\nbegin end.\n' >pascal.p
printf 'import std.stdio;\nvoid main() {}\n' >prog.d

# check FILE | FILETYPE | LINE COLUMN GROUP ...: the file type, then the
# syntax group at each position ("-" for none).
checks='
page.p | pctools_pagedef | 1 1 pctoolsPageOption | 1 14 pctoolsPageComment | 3 6 pctoolsPageString | 4 20 pctoolsPageContinue | 6 1 pctoolsPageSection | 7 8 pctoolsPageEntry | 7 10 pctoolsPageFill | 7 15 pctoolsPageDisplay | 7 18 pctoolsPageImage | 8 1 pctoolsPageImageTab | 8 6 pctoolsPageMark | 8 9 pctoolsPageImage | 9 1 pctoolsPageSection | 10 10 pctoolsPageTab | 10 11 pctoolsPageSwitch | 11 1 pctoolsPageSection | 12 1 cType | 12 13 cCommentStart
part.D | pctools_recdef | 1 13 pctoolsRecComment | 2 6 pctoolsRecOption | 2 10 pctoolsRecType | 3 14 pctoolsRecContinue | 4 1 pctoolsRecSection | 5 13 pctoolsRecString | 5 20 pctoolsRecTab | 6 1 pctoolsRecSection | 8 1 cType
help.hsc | pctools_helpsrc | 1 1 pctoolsHelpHeader | 1 11 pctoolsHelpTitle | 2 6 pctoolsHelpMark | 2 7 pctoolsHelpTag | 2 12 - | 2 22 pctoolsHelpTab | 3 1 pctoolsHelpTagLine | 3 6 pctoolsHelpTarget | 4 1 - | 5 1 pctoolsHelpCommand | 6 1 pctoolsHelpHeader | 7 1 pctoolsHelpCommand
pascal.p | pascal
prog.d | d
'
echo "$checks" | while IFS= read -r line; do
  [ -n "$line" ] || continue
  file=$(echo "$line" | cut -d'|' -f1 | tr -d ' ')
  want_type=$(echo "$line" | cut -d'|' -f2 | tr -d ' ')
  points=$(echo "$line" | cut -d'|' -f3- | tr '|' '\n' | sed 's/^ *//; s/ *$//' | sed '/^$/d')
  list=$(echo "$points" | awk 'NF { printf "%s[%s,%s]", (n++ ? "," : ""), $1, $2 }')
  rm -f out.txt
  vim -Nu NONE -i NONE -n -es --cmd "set rtp^=$plugin" -c 'filetype on' -c 'syntax on' -c "edit $file" \
    -c 'redir! > out.txt' -c 'silent echo &filetype' \
    -c "for [ln, cn] in [$list] | let g = synIDattr(synID(ln, cn, 1), 'name') | let g = g == '' ? '-' : g | silent echo ln cn g | endfor" \
    -c 'redir END' -c 'qa!' </dev/null >/dev/null 2>&1
  got_type=$(awk 'NF' out.txt | head -1)
  [ "$got_type" = "$want_type" ] || fail "$file: file type '$got_type', expected '$want_type'"
  [ -n "$points" ] || continue
  echo "$points" >want.txt
  awk 'NF' out.txt | sed 1d >got.txt
  if ! diff -u want.txt got.txt >diff.txt; then fail "$file: syntax groups differ"; cat diff.txt; fi
done
[ -e "$work/failed" ] && exit 1
echo "vim plugin: file types and syntax groups as expected"
