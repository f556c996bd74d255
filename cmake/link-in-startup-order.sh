#!/bin/sh
# tavrok's linker launcher. The build runs tavrok's whole link command
# through it, so every flag that reaches the link, from wherever it comes,
# is seen here. It links with lld in the order of ORDER, and marks the
# executable with a symbol that says so, where no linker is named or the
# linker named is lld. Where the flags name another linker, ask for g++'s
# link-time optimization, which lld cannot do, or lld cannot link what they
# ask for, it links as the flags say and prints one line with the reason.
#
# usage: sh link-in-startup-order.sh ORDER COMPILER_ID COMPILER COMMAND [ARG...]
order=$1
compiler_id=$2
compiler=$3
shift 3

# The last flag that names the linker, and the state of link-time
# optimization. -B takes a directory, or a prefix of the programs' names,
# and names the linker only where it holds one.
named=
lto=
b_prefix=
for arg; do
	if [ -n "$b_prefix" ]; then
		b_prefix=
		prefix=$arg
		arg="-B $arg"
	else
		case $arg in
		-fuse-ld=* | --ld-path=*) named=$arg && continue ;;
		-flto | -flto=*) lto=$arg && continue ;;
		-fno-lto) lto= && continue ;;
		-B | --prefix) b_prefix=yes && continue ;;
		-B?*) prefix=${arg#-B} ;;
		--prefix=*) prefix=${arg#--prefix=} ;;
		*) continue ;;
		esac
	fi
	[ -d "$prefix" ] && prefix=$prefix/
	[ -x "${prefix}ld" ] && named=$arg
done

if [ "$compiler_id" = GNU ] && [ -n "$lto" ]; then
	echo "tavrok is linked unordered, by the linker its flags choose, since lld cannot do g++'s link-time optimization ($lto)"
	exec "$@"
fi

use_lld=-fuse-ld=lld
if [ -n "$named" ]; then
	# Asked for its version, the linker prints it and links nothing.
	if ! "$@" -Wl,--version 2>&1 | grep -Eq '(^| )LLD [0-9]'; then
		echo "tavrok is linked unordered, since its flags name the linker ($named)"
		exec "$@"
	fi
	use_lld=
fi

# lld's messages are kept apart, so that a failure can be told in one line
# and a success still shows whatever lld warned of.
{
	errors=$("$@" $use_lld \
		-Xlinker "--symbol-ordering-file=$order" \
		-Xlinker --no-warn-symbol-ordering \
		-Xlinker --defsym=tavrok_linked_in_startup_order=1 \
		2>&1 >&3 3>&-)
	status=$?
} 3>&1
if [ "$status" -eq 0 ]; then
	[ -z "$errors" ] || printf '%s\n' "$errors" >&2
	exit 0
fi

# The compilers look for ld.lld beside themselves as well as in PATH.
lld_installed() {
	command -v ld.lld >/dev/null 2>&1 && return
	case $("$compiler" -print-prog-name=ld.lld 2>/dev/null) in
	/*) return 0 ;;
	esac
	return 1
}
if [ -n "$use_lld" ] && ! lld_installed; then
	reason="lld is not installed (no ld.lld is found)"
else
	# The linker's own first error, not the compiler's summary of it.
	own=$(printf '%s\n' "$errors" |
		grep -v -e '^collect2: ' -e ': error: linker command failed')
	first=$(printf '%s\n' "$own" | grep -m 1 -E 'error|fatal')
	[ -n "$first" ] ||
		first=$(printf '%s\n' "${own:-$errors}" | head -n 1)
	reason="lld cannot link it: $first"
fi
echo "tavrok is linked unordered, by the linker its flags choose, since $reason"
exec "$@"
