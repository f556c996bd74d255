#!/bin/sh
# tavrok's linker launcher. The build runs tavrok's whole link command
# through it, so every flag that reaches the link, from wherever it comes,
# is seen here. Where no linker is named, it links with lld in the order of
# ORDER, and marks the executable with a symbol that says so; where lld
# cannot link what the flags ask for, or the flags name a linker, it links
# as the flags say and prints one line with the reason.
#
# usage: sh link-in-startup-order.sh ORDER COMMAND [ARG...]
order=$1
shift

for arg; do
	case $arg in
	-fuse-ld=* | --ld-path=*)
		echo "tavrok is linked unordered, since its flags name the linker ($arg)"
		exec "$@"
		;;
	esac
done

# lld's messages are kept apart, so that a failure can be told in one line
# and a success still shows whatever lld warned of.
{
	errors=$("$@" -fuse-ld=lld \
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
reason=$(printf '%s\n' "$errors" | grep -m 1 error ||
	printf '%s\n' "$errors" | head -n 1)
echo "tavrok is linked unordered, by the linker its flags choose, since lld cannot link it: $reason"
exec "$@"
