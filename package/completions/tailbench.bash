# bash completion for tailbench: options, actions and output formats.
_tailbench() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    --data-file)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --repeat | --duration | --warmup)
      COMPREPLY=()
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W 'text json csv' -- "$cur"))
      return
      ;;
    --order)
      COMPREPLY=($(compgen -W 'interleaved grouped' -- "$cur"))
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-h --help -v --version --data-file --repeat --duration --warmup --order
      --summary-only --cold --format' -- "$cur"))
  else
    COMPREPLY=($(compgen -W 'make stream record' -- "$cur"))
  fi
}
complete -F _tailbench tailbench
