# bash completion for estorno-relatorio: its options, and the values of --tipo and --forma.
_estorno_relatorio() {
    local cur prev
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    case "$prev" in
        --tipo)
            mapfile -t COMPREPLY < <(compgen -W "consumo credito" -- "$cur")
            return ;;
        --forma)
            mapfile -t COMPREPLY < <(compgen -W "sintetico analitico" -- "$cur")
            return ;;
        --mes)
            mapfile -t COMPREPLY < <(compgen -W "00 01 02 03 04 05 06 07 08 09 10 11 12" -- "$cur")
            return ;;
        --pdf|--csv|--xlsx|--efd|--aplicar-efd|--saida-efd|--verificar-efd)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
        --pasta|--pasta-efd)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return ;;
        --empresa|--empresas|--ano|--paralelo)
            return ;;
    esac
    local opcoes="--empresa --ano --mes --tipo --forma --pdf --csv --xlsx --efd
        --aplicar-efd --saida-efd --e113 --omitir-faltantes --verificar-efd
        --fechamento --conferir --pasta --paralelo --empresas --refazer --pasta-efd
        --verificar-banco --atualizar-banco --versao-banco --version --help"
    mapfile -t COMPREPLY < <(compgen -W "$opcoes" -- "$cur")
}
complete -o filenames -F _estorno_relatorio estorno-relatorio
