# Run by the build on each tavrok that it links, so that every flag, C++
# library and compiler that made it is judged by what it writes. The tavrok
# is checked under another name and gets its own back only once it passes.
#
# usage: cmake -Dtavrok=TAVROK -Demulator=[EMULATOR;ARG;...] -Dlock=FILE
#              -P check-conversions.cmake

# A second build, another configuration with the same output directory, or
# a killed Ninja build, whose link and check go on, may link a tavrok to the
# same path meanwhile. The lock keeps the checks apart.
file(LOCK "${lock}" GUARD PROCESS)
set(unchecked "${tavrok}.unchecked")

# Removes the file given, and says in fate what became of it.
function(remove file)
	set(fate "is removed")
	if(NOT EXISTS "${file}")
		set(fate "is gone")
	endif()
	file(REMOVE "${file}")
	if(EXISTS "${file}")
		set(fate "could not be removed: remove ${file} by hand")
	endif()
	set(fate "${fate}" PARENT_SCOPE)
endfunction()

file(RENAME "${tavrok}" "${unchecked}" RESULT moved)
if(NOT moved EQUAL 0)
	remove("${tavrok}")
	message(FATAL_ERROR "The tavrok built could not be moved aside to "
		"${unchecked} to be checked (${moved}), and ${fate}.")
endif()

set(shown "")
foreach(word IN LISTS emulator ITEMS "${unchecked}")
	string(REGEX REPLACE "^(.* .*)$" "'\\1'" word "${word}")
	string(APPEND shown " ${word}")
endforeach()
set(hint "")
if(emulator MATCHES "^([^;]* [^;]*)")
	if(NOT EXISTS "${CMAKE_MATCH_1}")
		string(REPLACE " " ";" words "${CMAKE_MATCH_1}")
		set(hint "\nNo file is named \"${CMAKE_MATCH_1}\": \
CMAKE_CROSSCOMPILING_EMULATOR is a ;-separated list, such as \"${words}\".")
	endif()
endif()

set(misreads "the C++ library reads numbers otherwise, as LLVM's libc++ \
does: build with GNU libstdc++ (with clang, leave out -stdlib=libc++)")
set(flushes "the build flushes subnormal numbers to zero, as the compilers' \
fast-math options make it do")
set(rounds_twice "the C++ library rounds the number to double precision \
first")
set(keeps_excess "the product is computed in more than single precision, as \
x87 code does (-m32, -mfpmath=387)")

# Each input, the minutes that tavrok writes for it, and, where a kind of
# build is known to write other minutes, those and the kind. The first row
# that matches names the kind: a build that flushes subnormal numbers also
# writes 0 in the row after its own.
set(conversions
	"1.5days 90 0 misreads"
	"0x1A 0 1560 misreads"
	"inf 0 inf misreads"
	"1e-45 8.40779e-44 0 flushes"
	"7.0064923216240861e-46 8.40779e-44 0 rounds_twice"
	"3.4028235e38 inf 2.04169e+40 keeps_excess"
	"5.7e36 inf 3.42e+38 keeps_excess"
	"16666.658 1e+06")

# Far more than a run takes, even under a slow emulator.
set(time_limit 10)
set(banner "---- ---- ---- ----\ntavrok\n---- ---- ---- ----\n\nEnter hours: ")
string(LENGTH "${banner}" banner_length)
set(wrong "")
set(why "")
foreach(row IN LISTS conversions)
	string(REPLACE " " ";" row "${row}")
	list(POP_FRONT row input minutes wrong_minutes cause)
	execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${input}
		COMMAND ${emulator} "${unchecked}" TIMEOUT ${time_limit}
		OUTPUT_VARIABLE written ERROR_VARIABLE errors
		RESULT_VARIABLE status)
	string(REGEX REPLACE "\n.*" "" errors "${errors}")
	if(errors)
		set(errors ", and wrote \"${errors}\" to standard error")
	endif()
	set(at 0)
	while(at LESS banner_length)
		string(SUBSTRING "${written}" ${at} 1 got)
		string(SUBSTRING "${banner}" ${at} 1 expected)
		if(NOT got STREQUAL expected)
			break()
		endif()
		math(EXPR at "${at} + 1")
	endwhile()
	# A run that goes wrong before the result goes wrong for any input.
	if(status MATCHES "timeout")
		set(failure "did not end within ${time_limit} seconds")
	elseif(NOT status MATCHES "^[0-9]+$")
		set(failure "did not run to its end: ${status}")
	elseif(at LESS banner_length)
		# Quoted up to the end of the line where it first differs.
		string(SUBSTRING "${written}" 0 ${at} title)
		string(SUBSTRING "${written}" ${at} -1 rest)
		string(REGEX REPLACE "\n.*" "\n" rest "${rest}")
		string(REPLACE "\n" "\\n" title "\"${title}${rest}\"")
		if(title STREQUAL "\"\"")
			set(title nothing)
		endif()
		set(failure "exited with status ${status}, having written \
${title} where its title and prompt belong")
	elseif(NOT status EQUAL 0)
		set(failure "exited with status ${status} after its prompt")
	else()
		string(SUBSTRING "${written}" ${banner_length} -1 written)
		set(right "Minutes: ${minutes}\n")
		if(written STREQUAL right)
			continue()
		elseif(cause AND NOT why AND
		       written STREQUAL "Minutes: ${wrong_minutes}\n")
			set(why "A tavrok writes that when ${${cause}}.")
		endif()
		string(REPLACE "\n" "\\n" written "${written}")
		string(REPLACE "\n" "\\n" right "${right}")
		string(APPEND wrong "  given ${input}, it writes \"${written}\", "
			"where \"${right}\" is right\n")
		continue()
	endif()
	if(written STREQUAL "")
		string(APPEND errors ".\nWhere it cannot be run from this build "
			"tree, configure with -DTAVROK_CHECK=OFF to build it unchecked")
	endif()
	remove("${unchecked}")
	message(FATAL_ERROR "The tavrok built failed its check, and ${fate}. "
		"Run as${shown}, it ${failure}${errors}.${hint}")
endforeach()

if(wrong)
	remove("${unchecked}")
	message(FATAL_ERROR "The tavrok built converts otherwise than its "
		"manual says, and ${fate}:\n${wrong}${why}")
endif()
# Newer than the stamp that the build touched before the check.
file(TOUCH "${unchecked}")
file(RENAME "${unchecked}" "${tavrok}" NO_REPLACE RESULT moved)
# NO_REPLACE links the new name and keeps the old (CMake 3.25 and 3.31).
remove("${unchecked}")
if(moved STREQUAL "NO_REPLACE")
	message(STATUS "The tavrok built passed its check, but another build "
		"has linked a tavrok to ${tavrok} since, which is left to that "
		"build's check.")
elseif(NOT moved EQUAL 0)
	message(FATAL_ERROR "The tavrok built passed its check, but could not "
		"be moved back to ${tavrok} (${moved}), and ${fate}.")
endif()
