# bash completion for kaleidopix-cli
# The verbs, their options and the values an option takes are read from the program's own --help
# (once per shell and verb), so the completion always matches the installed program.

_kaleidopix_cli_verb_help()
{
    local var="_kaleidopix_cli_help_${1//-/_}"
    if [[ -z ${!var+set} ]]; then
        printf -v "$var" '%s' "$("$_kaleidopix_cli_program" "$1" --help 2>/dev/null)"
    fi
    printf '%s\n' "${!var}"
}

_kaleidopix_cli()
{
    # The words up to the cursor, split at blanks only: "--name=value" stays one word. (Bash
    # itself breaks the word at '=', so what is offered for a value replaces the value alone.)
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -r -a words <<<"$line"
    if [[ -z $line || $line == *[[:space:]] ]]; then
        words+=("")
    fi
    local cword=$((${#words[@]} - 1))
    local cur=${words[cword]}
    _kaleidopix_cli_program=${words[0]}

    # The verb: the lines under "Verbs:" of the overview.
    if ((cword == 1)); then
        if [[ -z ${_kaleidopix_cli_verbs+set} ]]; then
            _kaleidopix_cli_verbs=$("$_kaleidopix_cli_program" --help 2>/dev/null |
                sed -n '/^Verbs:/,$s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
        fi
        COMPREPLY=($(compgen -W "$_kaleidopix_cli_verbs --help --version" -- "$cur"))
        return
    fi

    local verb=${words[1]} help
    help=$(_kaleidopix_cli_verb_help "$verb")

    # A value after "--name=": the choices the help shows as --name=a|b|c (or --name a|b|c),
    # else file names.
    if [[ $cur == --*=* ]]; then
        local name=${cur%%=*} value=${cur#*=} choices
        choices=$(printf '%s\n' "$help" | grep -o -E -- "${name}[= ][A-Za-z0-9.+:_-]+(\|[A-Za-z0-9.+:_-]+)+" | head -n1)
        if [[ -n $choices ]]; then
            choices=${choices#"$name"?}
            COMPREPLY=($(compgen -W "${choices//|/ }" -- "$value"))
        else
            COMPREPLY=($(compgen -f -- "$value"))
            compopt -o filenames 2>/dev/null
        fi
        return
    fi

    # An option: every --name the help mentions, with '=' when it is shown taking a value so.
    if [[ $cur == -* ]]; then
        local options="" option
        for option in $(printf '%s\n' "$help" | grep -o -E -- '--[a-z][a-z0-9-]*' | sort -u); do
            if grep -q -E -- "${option}=" <<<"$help"; then
                options+="$option= "
            else
                options+="$option "
            fi
        done
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        # An option that takes a value keeps the cursor after its '='.
        if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
            compopt -o nospace 2>/dev/null
        fi
        return
    fi

    # The operation of the adjust verb comes before its files.
    if [[ $verb == adjust && $cword == 2 ]]; then
        COMPREPLY=($(compgen -W "$(printf '%s\n' "$help" |
            sed -n '/^Operations/,/^Common/s/^  \([a-z][a-z-]*\)  .*/\1/p')" -- "$cur"))
        return
    fi

    COMPREPLY=($(compgen -f -- "$cur"))
    compopt -o filenames 2>/dev/null
}
complete -F _kaleidopix_cli kaleidopix-cli
