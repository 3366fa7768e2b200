# bash completion for zarnit, zarnit-fit, zarnit-view, zarnit-studio and zarnit-show.
#
# The options come from the program's own --help at the time of completion, so they are
# always the ones that the program knows; an option shown there with choices
# ("--dither none|bayer2|...") completes to them. Everything else completes to file names.

_zarnit() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local help
    help=$("${COMP_WORDS[0]}" --help 2>/dev/null)
    COMPREPLY=()

    if [[ $prev =~ ^-{1,2}[[:alnum:]][[:alnum:]-]*$ ]]; then
        local choices
        choices=$(grep -oE -- "(^|[[:space:]])${prev} [[:alnum:]-]+(\|[[:alnum:]-]+)+" <<<"$help" |
            head -n 1 | sed -E 's/.* //; s/\|/ /g')
        if [[ -n $choices ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$choices" -- "$cur")
            return 0
        fi
    fi
    if [[ $cur == -* ]]; then
        # The options are the words with a dash in the fields (split at two blanks or at
        # ": ") that start with one, so that options named in descriptions are left out.
        local options
        options=$({
            sed -E 's/  +|: /\n/g' <<<"$help" | grep -E -- '^[[:space:]]*-' |
                grep -oE -- '(^|[][[:space:]|,(])-{1,2}[[:alpha:]][[:alnum:]-]*' |
                sed -E 's/^[^-]+//'
            echo --version
        } | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}

complete -F _zarnit zarnit zarnit-fit zarnit-view zarnit-studio zarnit-show
