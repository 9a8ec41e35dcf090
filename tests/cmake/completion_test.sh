#!/bin/bash
# completion_test.sh BUILD WORK
# The bash completion of every tool, as installed:
#  1. the install puts one file per tool where bash-completion looks for it
#     (PREFIX/share/bash-completion/completions/TOOL; /usr and /usr/local
#     are searched by default, another prefix through XDG_DATA_DIRS), and
#     bash-completion's own loader finds it there (where bash-completion is
#     installed);
#  2. a table of command lines, completed in a directory of sample files
#     with the function that `complete -p TOOL` names, against the words
#     expected (compgen does the matching inside the functions).
set -u
build=$1 work=$2
fail() { echo "FAIL: $*"; status=1; }
status=0
tools="recgen pagegen topicgen topicview suiterun diagsift stampline blankfile"

rm -rf "$work" && mkdir -p "$work" || exit 1
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
dir=$prefix/share/bash-completion/completions
for tool in $tools; do
  [ -f "$dir/$tool" ] || fail "no completion file $dir/$tool"
done

# 1. bash-completion's loader, with the prefix among the data directories.
loader=/usr/share/bash-completion/bash_completion
if [ -f "$loader" ]; then
  for tool in $tools; do
    got=$(XDG_DATA_DIRS="$prefix/share" PATH="$prefix/bin:$PATH" bash --norc --noprofile -c \
      ". '$loader' && __load_completion $tool && complete -p $tool" 2>&1)
    case $got in
      *"-F _pctools_$tool $tool") ;;
      *) fail "bash-completion does not load the completion of $tool: $got" ;;
    esac
  done
else
  echo "bash-completion is not installed: its loader is not tried"
fi

# 2. The cases, in a directory of sample files.
samples=$work/samples
mkdir -p "$samples/sub" "$samples/Docs" && cd "$samples" || exit 1
touch cust.d order.D cust.p help.hsc MAIN.HSC notes.txt strtst.c NUMTST.C tests.lst \
  sub/inner.d sub/page.p
set -f  # the expected words hold "*"

# complete_line LINE: the words offered for the last word of LINE (empty when
# LINE ends in a blank), one a line, sorted.
complete_line() {
  bash --norc --noprofile -c '
    . "$1"
    line=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMP_LINE=$line COMP_POINT=${#line}
    how=$(complete -p "${COMP_WORDS[0]}") || exit 1
    fn=${how#*-F }; fn=${fn%% *}
    COMPREPLY=()
    "$fn" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' sh "$dir/${1%% *}" "$1" | sed '/^$/d' | LC_ALL=C sort -u
}

# check LINE | EXPECTED WORDS (blank-separated; "-" for none)
check() {
  line=${1%% | *} want=${1#* | }
  [ "$want" = - ] && want=
  got=$(complete_line "$line" | tr '\n' ' ' | sed 's/ $//')
  want=$(printf '%s\n' $want | sed '/^$/d' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "'$line': got [$got], expected [$want]"
}

while IFS= read -r case; do
  case $case in ''|'#'*) continue ;; esac
  check "$case"
done <<'EOF'
# recgen and pagegen: the names of their definitions, with and without the
# extension (either case), the directories, and their options.
recgen  | Docs cust cust.d order order.D sub
recgen c | cust cust.d
recgen sub/ | sub/inner sub/inner.d
recgen -- | --batch --help --line-directives --line-prefix-map= --no-warnings --output-dir= --source-name= --version --warnings --warnings-as-errors
recgen --l | --line-directives --line-prefix-map=
recgen --w | --warnings --warnings-as-errors
recgen --output-dir  | Docs sub
recgen --output-dir s | sub
recgen --output-dir sub c | cust cust.d
recgen --line-prefix-map /a=/b c | cust cust.d
recgen --line-prefix-map  | -
recgen --batch c | cust cust.d
recgen --source-name notes. | notes.txt
recgen --source-name=x c | cust cust.d
recgen cust  | -
pagegen c | cust cust.p
pagegen --b | --batch
pagegen -- | --batch --help --line-directives --line-prefix-map= --no-warnings --output-dir= --preview --preview= --record= --source-name= --version --warnings --warnings-as-errors
pagegen --output-dir s | sub
pagegen --preview= | --preview=ansi --preview=html --preview=text
pagegen --preview --record  | Docs cust cust.d order order.D sub
pagegen --record o | order order.D
pagegen --record=c | --record=cust.d
pagegen --record cust.d c | cust cust.p
pagegen --warnings-as-errors --preview=html c | cust cust.p
# topicgen: the help sources, then any file for the help file to write.
topicgen  | Docs MAIN MAIN.HSC help help.hsc sub
topicgen h | help help.hsc
topicgen help n | notes.txt
topicgen -- | --batch --check --help --html= --no-warnings --output-dir= --pages= --source-name= --version --warnings --warnings-as-errors
topicgen --output-dir D | Docs
topicgen --check help.hsc | help.hsc
topicgen --pages= | cust.p sub Docs
topicview -- | --help --list --version
topicgen help out x | -
# diagsift: any file; its options; the text after --accept is not completed.
diagsift n | notes.txt
diagsift -- | --accept= --batch --gnu --help --version
diagsift --accept  | -
diagsift --accept warn n | notes.txt
# suiterun: the compilers, the models, the modes, then sources or @lists.
suiterun  | bcc tcc
suiterun -k  | bcc tcc
suiterun b | bcc
suiterun - | --help --keep-going --timeout= --version -k
suiterun --timeout 30 t | tcc
suiterun bcc  | h l
suiterun bcc l  | * + -
suiterun bcc l -  | Docs NUMTST.C strtst.c sub
suiterun bcc l - s | strtst.c sub
suiterun bcc l - @t | @tests.lst
suiterun bcc l - strtst.c  | -
# stampline: free text; blankfile: any file.
stampline -- | --help --version
stampline build | -
blankfile n | notes.txt
blankfile -- | --help --version
blankfile x  | -
EOF
[ "$status" -eq 0 ] && echo "completion: all cases passed"
exit "$status"
