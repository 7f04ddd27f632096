# Checks shared by the script tests, sourced by them. Each check counts a pass, or tells a failure
# on standard error with what was found; checks_end prints the counts and fails when any failed.
# expect leaves a command's output in the files out and err of the current folder.

failures=0
passes=0

fail()
{
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

pass()
{
    passes=$((passes + 1))
}

# expect STATUS COMMAND...: runs the command, its output in out and err, and checks its status.
expect()
{
    local want=$1
    shift
    "$@" >out 2>err
    local got=$?
    if [[ $got == "$want" ]]; then pass; else fail "$* exited $got, not $want: $(cat err)"; fi
}

# contains FILE TEXT: the file holds the text (line ends included as given).
contains()
{
    if grep -qF -- "$2" "$1"; then pass; else fail "$1 lacks '$2': $(cat "$1")"; fi
}

same_file()
{
    if cmp -s "$1" "$2"; then pass; else fail "$1 and $2 differ: $(cmp "$1" "$2" 2>&1)"; fi
}

checks_end()
{
    echo "$passes passed, $failures failed"
    ((failures == 0))
}
