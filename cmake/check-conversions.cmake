# Run by the build on each tavrok that it links, so that every flag, C++
# library and compiler that made it is judged by what it writes. A tavrok
# that converts one of these inputs otherwise than its manual says is
# removed, so that no build leaves one behind and the next build links and
# checks it again.
#
# usage: cmake -P check-conversions.cmake -- [EMULATOR...] TAVROK

set(command "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 4 ${last})
	list(APPEND command ${CMAKE_ARGV${i}})
endforeach()
list(GET command -1 tavrok)

set(misreads "the C++ library reads numbers otherwise, as LLVM's libc++ \
does: build with GNU libstdc++ (with clang, leave out -stdlib=libc++)")
set(flushes "the build flushes subnormal numbers to zero, as the compilers' \
fast-math options make it do")
set(rounds_twice "the C++ library rounds the number to double precision \
first")
set(keeps_excess "the build keeps excess precision in its arithmetic, as \
x87 code does (-m32, -mfpmath=387)")
set(miswrites "the C++ library writes numbers otherwise")

# Each input, the minutes that tavrok writes for it, and what a build that
# writes other minutes does. The first row that differs names the cause:
# a build that flushes subnormal numbers also fails the row after its own.
set(conversions
	1.5days 90 misreads
	0x1A 0 misreads
	inf 0 misreads
	1e-45 8.40779e-44 flushes
	7.0064923216240861e-46 8.40779e-44 rounds_twice
	3.4028235e38 inf keeps_excess
	5.7e36 inf keeps_excess
	16666.658 1e+06 miswrites)

set(banner "---- ---- ---- ----\ntavrok\n---- ---- ---- ----\n\nEnter hours: ")
string(LENGTH "${banner}" banner_length)
set(wrong "")
set(why "")
list(LENGTH conversions length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 3)
	list(SUBLIST conversions ${i} 3 row)
	list(POP_FRONT row input minutes cause)
	execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${input}
		COMMAND ${command}
		OUTPUT_VARIABLE written ERROR_VARIABLE errors
		RESULTS_VARIABLE results)
	list(GET results 1 status)
	set(right "Minutes: ${minutes}\n")
	string(FIND "${written}" "${banner}" at)
	if(NOT status STREQUAL "0" OR NOT at EQUAL 0)
		# A run that goes wrong before the result goes wrong for any.
		string(REGEX REPLACE "\n.*" "" errors "${errors}")
		string(CONCAT wrong "  given ${input}, it does not write its "
			"prompt and exit 0, but ends with \"${status}\": "
			"${errors}\n")
		set(why "")
		break()
	endif()
	string(SUBSTRING "${written}" ${banner_length} -1 written)
	if(written STREQUAL right)
		continue()
	endif()
	if(NOT why)
		set(why "A tavrok writes that when ${${cause}}.")
	endif()
	string(REPLACE "\n" "\\n" written "${written}")
	string(REPLACE "\n" "\\n" right "${right}")
	string(APPEND wrong "  given ${input}, it writes \"${written}\", "
		"where \"${right}\" is right\n")
endforeach()

if(wrong)
	file(REMOVE ${tavrok})
	message(FATAL_ERROR "The tavrok built converts otherwise than its "
		"manual says, and is removed:\n${wrong}${why}")
endif()
