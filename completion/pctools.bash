# bash completion for the pctools: recgen, pagegen, topicgen, topicview,
# suiterun, diagsift, stampline and blankfile.                        -*- shell-script -*-
#
# Installed once under each tool's name in bash-completion's completions
# directory; whichever is loaded first defines the completion of them all.
# It needs nothing but bash itself.

# _pctools_position OPTIONS_WITH_VALUE: sets _pctools_arg to the number of
# positional arguments before the word being completed (0 for the first), or
# to -1 when that word is an option or the value of one. Options stand before
# the positional arguments; "--" ends them.
_pctools_position() {
    local valued=" $1 " i word
    _pctools_arg=0
    _pctools_value=
    local options=1
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((options)); then
            if [[ $word == -- ]]; then
                options=0
                continue
            fi
            if [[ $word == -* && $word != - && $_pctools_arg -eq 0 ]]; then
                # "--name VALUE": the next word is the value.
                if [[ $word != *=* && $valued == *" $word "* ]]; then
                    ((i++))
                    if ((i == COMP_CWORD)); then
                        _pctools_arg=-1
                        _pctools_value=$word
                        return
                    fi
                fi
                continue
            fi
            options=0
        fi
        ((_pctools_arg++))
    done
    word=${COMP_WORDS[COMP_CWORD]}
    if ((options)) && [[ $word == -* && $_pctools_arg -eq 0 ]]; then
        _pctools_arg=-1
    fi
}

# _pctools_add WORD...: appends the words that begin with the current word.
_pctools_add() {
    local cur=${COMP_WORDS[COMP_CWORD]} w
    for w; do
        [[ $w == "$cur"* ]] && COMPREPLY+=("$w")
    done
}

# _pctools_files SUFFIX [WORD]: the files whose names end with SUFFIX in
# either case (".d"; "" for any file), and the directories, that begin with
# WORD (the current word unless given).
_pctools_files() {
    local cur=${2-${COMP_WORDS[COMP_CWORD]}} f
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    for f in $(compgen -d -- "$cur"); do COMPREPLY+=("$f"); done
    for f in $(compgen -f -- "$cur"); do
        [[ -d $f ]] && continue
        [[ -z $1 || ${f,,} == *"$1" ]] && COMPREPLY+=("$f")
    done
}

# _pctools_bases SUFFIX: the files NAME.EXT (SUFFIX ".ext", either case), the
# same names without their extension, and the directories.
_pctools_bases() {
    _pctools_files "$1"
    local f
    local files=("${COMPREPLY[@]}")
    for f in "${files[@]}"; do
        [[ -d $f ]] || COMPREPLY+=("${f%.*}")
    done
}

# _pctools_options OPTION...: the options, with "=" after one that takes a
# value given in the form "--name=".
_pctools_options() {
    _pctools_add "$@"
    local w
    for w in "${COMPREPLY[@]}"; do
        if [[ $w == *= ]]; then
            compopt -o nospace 2>/dev/null
            break
        fi
    done
}

# _pctools_source_options OPTION...: for a tool that takes --source-name
# FILE and --output-dir DIR (and --line-prefix-map MAP), any file as the
# value of "--source-name", a directory as that of "--output-dir", nothing
# for a map, else the options.
_pctools_source_options() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    case $_pctools_value in
        --source-name) _pctools_files "" ;;
        --output-dir)
            local IFS=$'\n' d
            compopt -o filenames 2>/dev/null
            for d in $(compgen -d -- "$cur"); do COMPREPLY+=("$d"); done
            ;;
        --line-prefix-map) ;;
        *)
            [[ $cur == --source-name=* || $cur == --output-dir=* || $cur == --line-prefix-map=* ]] ||
                _pctools_options "$@"
            ;;
    esac
}

_pctools_converter() {  # _pctools_converter EXT
    COMPREPLY=()
    local opts=(--batch --line-directives --line-prefix-map= --output-dir= --source-name=
        --warnings --no-warnings --warnings-as-errors --help --version)
    _pctools_position "--source-name --output-dir --line-prefix-map"
    case $_pctools_arg in
        -1) _pctools_source_options "${opts[@]}" ;;
        0) _pctools_bases ".$1" ;;
    esac
}

_pctools_recgen() { _pctools_converter d; }

# pagegen: the converter's options and its own: --preview[=FORM] and
# --record FILE.d (a record definition, with or without its extension).
_pctools_pagegen() {
    COMPREPLY=()
    local opts=(--batch --line-directives --line-prefix-map= --output-dir= --source-name= --preview
                --preview= --record= --warnings --no-warnings --warnings-as-errors --help --version)
    local cur=${COMP_WORDS[COMP_CWORD]} f
    _pctools_position "--source-name --output-dir --line-prefix-map --record"
    case $_pctools_arg in
        -1)
            if [[ $_pctools_value == --record ]]; then
                _pctools_bases .d
            elif [[ $cur == --preview=* ]]; then
                _pctools_add --preview=text --preview=ansi --preview=html
            elif [[ $cur == --record=* ]]; then
                _pctools_files .d "${cur#--record=}"
                local files=("${COMPREPLY[@]}")
                COMPREPLY=()
                for f in "${files[@]}"; do COMPREPLY+=("--record=$f"); done
            else
                _pctools_source_options "${opts[@]}"
            fi
            ;;
        0) _pctools_bases .p ;;
    esac
}

_pctools_topicgen() {
    COMPREPLY=()
    local opts=(--batch --output-dir= --source-name= --warnings --no-warnings --warnings-as-errors
        --check --pages= --html= --help --version)
    _pctools_position "--source-name --output-dir --pages --html"
    local cur=${COMP_WORDS[COMP_CWORD]} w many=0
    for w in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $w == --check || $w == --html* ]] && many=1
    done
    case $_pctools_arg in
        -1)
            if [[ $_pctools_value == --pages ]]; then
                _pctools_files .p
            elif [[ $_pctools_value == --html ]]; then
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -d -- "$cur"))
            elif [[ $cur == --pages=* ]]; then
                _pctools_files .p "${cur#--pages=}"
            elif [[ $cur == --html=* ]]; then
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -d -- "${cur#--html=}"))
            else
                _pctools_source_options "${opts[@]}"
            fi
            ;;
        *)
            if ((many)); then
                # --check and --html: help sources and help files, any number.
                _pctools_files .hsc
                _pctools_files .hlp
            elif ((_pctools_arg == 0)); then
                _pctools_bases .hsc
            elif ((_pctools_arg == 1)); then
                _pctools_files ""  # the help file to write
            fi
            ;;
    esac
}

# topicview [--list] FILE.hlp [PASSAGE]: the passage names come from the
# help file's index (its lines up to the one that is "$").
_pctools_topicview() {
    COMPREPLY=()
    _pctools_position ""
    case $_pctools_arg in
        -1) _pctools_options --list --help --version ;;
        0) _pctools_files .hlp ;;
        1)
            local file w line
            for w in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
                [[ $w != -* ]] && file=$w
            done
            [[ -r $file ]] || return
            local names=()
            while IFS= read -r line; do
                line=${line%$'\r'}
                [[ $line == '$' ]] && break
                names+=("${line% *}")
            done <"$file"
            _pctools_add "${names[@]}"
            ;;
    esac
}

_pctools_diagsift() {
    COMPREPLY=()
    local opts=(--batch --gnu --accept= --help --version)
    _pctools_position "--accept"
    case $_pctools_arg in
        -1)
            # The text after --accept is the user's own.
            if [[ -z $_pctools_value && ${COMP_WORDS[COMP_CWORD]} != --accept=* ]]; then
                _pctools_options "${opts[@]}"
            fi
            ;;
        0) _pctools_files "" ;;
    esac
}

_pctools_suiterun() {
    COMPREPLY=()
    local opts=(--keep-going -k --timeout= --help --version)
    _pctools_position "--timeout"
    local cur=${COMP_WORDS[COMP_CWORD]}
    case $_pctools_arg in
        -1)
            if [[ -z $_pctools_value && $cur != --timeout=* ]]; then
                _pctools_options "${opts[@]}"
            fi
            ;;
        0) _pctools_add bcc tcc ;;
        1) _pctools_add l h ;;
        2) _pctools_add + - '*' ;;
        3)
            if [[ $cur == @* ]]; then
                # @LIST: a file that lists the sources.
                _pctools_files "" "${cur#@}"
                local i
                for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=@${COMPREPLY[i]}; done
            else
                _pctools_files .c
            fi
            ;;
    esac
}

_pctools_stampline() {
    COMPREPLY=()
    # Any words at all are the text; only the two answers are options.
    if ((COMP_CWORD == 1)) && [[ ${COMP_WORDS[1]} == --* ]]; then
        _pctools_add --help --version
    fi
}

_pctools_blankfile() {
    COMPREPLY=()
    _pctools_position ""
    case $_pctools_arg in
        -1) _pctools_add --help --version ;;
        0) _pctools_files "" ;;
    esac
}

complete -F _pctools_recgen recgen
complete -F _pctools_pagegen pagegen
complete -F _pctools_topicgen topicgen
complete -F _pctools_topicview topicview
complete -F _pctools_diagsift diagsift
complete -F _pctools_suiterun suiterun
complete -F _pctools_stampline stampline
complete -F _pctools_blankfile blankfile
