# shellcheck shell=bash
# Sourced by the bench scripts: checks the build tree given and builds tavrok
# unordered beside it.
#
# usage: source tree.sh SCRIPT ROOT BUILD, the caller's name, the source
# tree and the build tree
script=$1
root=$2
build=$3

die() {
	echo "$script: $*" >&2
	exit 2
}

cache=$build/CMakeCache.txt
[[ -f $cache ]] || die "$cache not found: configure the build first (cmake -S . -B build)"
cached_in() {
	sed -n "s/^$2:[A-Z]*=//p" "$1"
}
cached() {
	cached_in "$cache" "$1"
}
# A multi-config tree holds each program once per configuration, and
# nothing says which one to measure.
[[ -z $(cached CMAKE_CONFIGURATION_TYPES) ]] ||
	die "$build is a multi-config tree; give a single-config one (cmake -S . -B build)"

# The path of the program named, built in the tree given.
program() {
	sed -n "s/^$2=//p" "$1/bench/programs"
}

# Builds, in BUILD/bench/unordered, tavrok as a machine without lld links it:
# the same compiler and flags, the build type's own included, but the
# default linker and no ordering. Prints the path of that tavrok.
build_unordered() {
	local config CONFIG tree=$build/bench/unordered
	config=$(cached CMAKE_BUILD_TYPE)
	CONFIG=${config^^}
	# CMake would otherwise start the tree anew itself, with a warning.
	if [[ -f $tree/CMakeCache.txt &&
		$(cached_in "$tree/CMakeCache.txt" CMAKE_CXX_COMPILER) != "$(cached CMAKE_CXX_COMPILER)" ]]; then
		rm -rf "$tree"
	fi
	cmake -S "$root" -B "$tree" -G "$(cached CMAKE_GENERATOR)" \
		-DTAVROK_STARTUP_ORDER=OFF -DBUILD_TESTING=OFF \
		-DCMAKE_BUILD_TYPE="$config" \
		-DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
		-DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
		-DCMAKE_CXX_FLAGS_"$CONFIG"="$(cached "CMAKE_CXX_FLAGS_$CONFIG")" \
		-DCMAKE_EXE_LINKER_FLAGS="$(cached CMAKE_EXE_LINKER_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS_"$CONFIG"="$(cached "CMAKE_EXE_LINKER_FLAGS_$CONFIG")" \
		>/dev/null
	cmake --build "$tree" --target tavrok >/dev/null
	program "$tree" tavrok
}
