# bash completion for tailbench: options, actions and output formats, and
# those of its compare, plot and clean commands.
_tailbench_saved_runs() {
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -X '!*.json' -- "$1") $(compgen -d -- "$1"))
}

_tailbench_command() {
  local command=$1 cur=$2 prev=$3
  case $command:$prev in
    compare:--format)
      COMPREPLY=($(compgen -W 'text json' -- "$cur"))
      return
      ;;
    compare:--label | plot:--label)
      COMPREPLY=()
      return
      ;;
    plot:-o | plot:--output | clean:--data-file)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    local options='-h --help -v --version --format --fail-if-slower --label'
    [[ $command == plot ]] && options='-h --help -v --version -o --output --label'
    [[ $command == clean ]] && options='-h --help -v --version --data-file'
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ $command == clean ]]; then
    COMPREPLY=()
  else
    _tailbench_saved_runs "$cur"
  fi
}

_tailbench() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  if ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[1]} == @(compare|plot|clean) ]]; then
    _tailbench_command "${COMP_WORDS[1]}" "$cur" "$prev"
    return
  fi
  case $prev in
    --data-file)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --repeat | --duration | --warmup | --tail-size | --file-size | --line-length)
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
      --summary-only --cold --tail-size --file-size --line-length --format' -- "$cur"))
  elif ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W 'make stream record compare plot clean' -- "$cur"))
  else
    COMPREPLY=($(compgen -W 'make stream record' -- "$cur"))
  fi
}
complete -F _tailbench tailbench
