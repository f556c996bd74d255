# Run by the build on each tavrok that it links, so that every flag, C++
# library and compiler that made it is judged by what it writes. The tavrok
# is checked under another name and gets its own back only once it passes,
# so a check that fails or is killed leaves no tavrok, and the next build
# links and checks it again. A rename keeps the link's time on the file.
#
# usage: cmake -Dcommand=[EMULATOR;ARG;...;]TAVROK -P check-conversions.cmake

list(POP_BACK command tavrok)
set(unchecked ${tavrok}.unchecked)
file(RENAME ${tavrok} ${unchecked})
list(APPEND command ${unchecked})
list(TRANSFORM command REPLACE "^(.* .*)$" "'\\1'" OUTPUT_VARIABLE shown)
list(JOIN shown " " shown)
list(GET command 0 program)
set(hint "")
if(program MATCHES " " AND NOT program STREQUAL unchecked)
	string(REPLACE " " ";" program "${program}")
	string(CONCAT hint "\nThe emulator is one program with blanks in its "
		"name: CMAKE_CROSSCOMPILING_EMULATOR is a ;-separated list, such "
		"as \"${program}\".")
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
		COMMAND ${command} TIMEOUT ${time_limit}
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
	file(REMOVE ${unchecked})
	if(written STREQUAL "")
		string(APPEND errors ".\nWhere it cannot be run from this build "
			"tree, configure with -DTAVROK_CHECK=OFF to build it unchecked")
	endif()
	message(FATAL_ERROR "The tavrok built failed its check, and is removed. "
		"Run as ${shown}, it ${failure}${errors}.${hint}")
endforeach()

if(wrong)
	file(REMOVE ${unchecked})
	message(FATAL_ERROR "The tavrok built converts otherwise than its "
		"manual says, and is removed:\n${wrong}${why}")
endif()
file(RENAME ${unchecked} ${tavrok})
