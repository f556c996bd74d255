#!/bin/sh
# tavrok's linker launcher. The build runs tavrok's whole link command
# through it, so that every flag that reaches the link, from wherever it
# comes, is seen. It links with lld in the order of ORDER, and marks the
# executable with a symbol that says so, but for these cases, where it
# links as the command says:
# - g++'s link-time optimization, whose objects lld cannot read;
# - a command that runs a linker other than lld where it names one
#   (-fuse-ld=, --ld-path=), or other than the compiler runs by itself,
#   as a -B may;
# - a compiler that does not find lld, or an lld that cannot link the
#   command in order.
# Which linker a command runs is asked of the command itself: given
# --version, a linker names itself and links nothing. An unordered link
# that succeeds prints one line that says why.
#
# usage: sh link-in-startup-order.sh ORDER COMPILER_ID COMPILER COMMAND [ARG...]
order=$1
compiler_id=$2
compiler=$3
shift 3

# A failed link fails with its linker's own messages, and no line of ours.
link_unordered() {
	{
		messages=$("$@" 2>&1 >&3 3>&-)
		status=$?
	} 3>&1
	[ "$status" -ne 0 ] ||
		printf 'tavrok is linked unordered, %s\n' "$reason"
	[ -z "$messages" ] || printf '%s\n' "$messages" >&2
	exit "$status"
}

# Sets answer to what the command prints when its linker is asked for its
# version, without collect2's own version and echo of the command.
ask_linker() {
	answer=$("$@" -Wl,--version 2>&1)
	asked=$?
	answer=$(printf '%s\n' "$answer" |
		grep -v -e '^collect2 version' -e ' --version')
	return "$asked"
}
# lld prints its version before it rejects what it cannot do.
answer_is_lld() {
	printf '%s\n' "$answer" | grep -Eq '(^| )LLD [0-9]'
}
# The line that gives the cause of a failure, not the compiler's summary.
cause() {
	printf '%s\n' "$1" |
		grep -v -E 'ld returned [0-9]+ exit status|linker command failed' |
		grep -m 1 .
}

lto=
named=
for arg; do
	case $arg in
	-flto | -flto=*) lto=$arg ;;
	-fno-lto) lto= ;;
	-fuse-ld=* | --ld-path=*) named=yes ;;
	esac
done

if [ "$compiler_id" = GNU ] && [ -n "$lto" ]; then
	reason="by the linker its flags choose, since lld cannot do g++'s link-time optimization ($lto)"
	link_unordered "$@"
fi

# Where the command runs lld already, the order is added to it.
use_lld=
ask_linker "$@"
if ! answer_is_lld; then
	chosen=$answer
	ask_linker "$compiler"
	if [ -n "$named" ] || [ "$chosen" != "$answer" ]; then
		reason="since its link runs $(cause "$chosen"), not lld"
		link_unordered "$@"
	fi
	ask_linker "$@" -fuse-ld=lld
	found=$?
	if ! answer_is_lld; then
		reason="by the linker its flags choose, since"
		if [ "$found" -ne 0 ]; then
			reason="$reason $compiler does not find lld: $(cause "$answer")"
		else
			reason="$reason -fuse-ld=lld runs $(cause "$answer") here"
		fi
		link_unordered "$@"
	fi
	use_lld=-fuse-ld=lld
fi

# lld's messages are kept apart, so that a failure can be told in one line
# and a success still shows whatever lld warned of.
{
	messages=$("$@" $use_lld \
		-Xlinker "--symbol-ordering-file=$order" \
		-Xlinker --no-warn-symbol-ordering \
		-Xlinker --defsym=tavrok_linked_in_startup_order=1 \
		2>&1 >&3 3>&-)
	status=$?
} 3>&1
if [ "$status" -eq 0 ]; then
	[ -z "$messages" ] || printf '%s\n' "$messages" >&2
	exit 0
fi
if [ -n "$use_lld" ]; then
	reason="by the linker its flags choose, since lld cannot link it"
else
	reason="since lld cannot link it in start-up order"
fi
reason="$reason: $(cause "$messages")"
link_unordered "$@"
