# bash completion for korvane. The commands and each command's flags are
# read from the program's own help, so a new command or flag completes as
# soon as the program has it.

_korvane_commands() {
    "$1" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'
}

# Lines "NAME VALUE" of the command's flags, VALUE empty for a switch.
_korvane_flags() {
    "$1" "$2" --help 2>/dev/null |
        sed -n 's/^  \(-o, \)\{0,1\}\(--[a-z][a-z0-9-]*\)\( \([^ ]*\)\)\{0,1\}.*/\2 \4/p'
}

_korvane() {
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$(_korvane_commands "$program") --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]} name value
    [[ $command == -* ]] && return
    # bash splits "--layout=ha" at the '=': complete the value as after "--layout ".
    if [[ $cur == = ]]; then
        cur="" prev=${COMP_WORDS[COMP_CWORD - 1]}
    elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    [[ $prev == -o ]] && prev=--output
    if [[ $prev == --* ]]; then
        while read -r name value; do
            [[ $name == "$prev" && -n $value ]] || continue
            if [[ $value == '['*']' ]]; then
                # A value that may be left out: its words, or a file after the flag.
                value=${value:1:${#value}-2}
                COMPREPLY=($(compgen -W "${value//|/ }" -- "$cur") $(compgen -f -- "$cur"))
            elif [[ $value == *'|'* ]]; then
                # Words in capitals ("N" of "N|full") stand for a value to type.
                local choice choices=""
                for choice in ${value//|/ }; do [[ $choice == *[a-z]* ]] && choices+=" $choice"; done
                COMPREPLY=($(compgen -W "$choices" -- "$cur"))
            elif [[ $value == FILE ]]; then
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            return
        done < <(_korvane_flags "$program" "$command")
    fi
    if [[ $cur == -* ]]; then
        local flags="-o --help"
        while read -r name value; do flags+=" $name"; done < <(_korvane_flags "$program" "$command")
        COMPREPLY=($(compgen -W "$flags" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -o bashdefault -F _korvane korvane
