# Run by the build on each tavrok that it links, so that every flag, C++
# library and compiler that made it is judged by what it writes. A tavrok
# that does not pass is removed, so that no build leaves one behind and the
# next build links and checks it again.
#
# usage: cmake -Dcommand=[EMULATOR;ARG;...;]TAVROK -P check-conversions.cmake

list(GET command -1 tavrok)
list(JOIN command " " shown_command)
set(input_file ${tavrok}.check-input)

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

# What execute_process gives for a process ended by a signal, where it
# gives no exit status; for one that could not be started, it gives the
# system's reason.
set(signal_results "^(Segmentation fault|Bus error|Floating-point exception|\
Illegal instruction|User interrupt|Child aborted|Child killed|\
Child terminated|SIG[A-Z0-9]+|Signal [0-9]+)$")

set(banner "---- ---- ---- ----\ntavrok\n---- ---- ---- ----\n\nEnter hours: ")
string(LENGTH "${banner}" banner_length)
set(wrong "")
set(why "")
set(not_run "")
list(LENGTH conversions length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 3)
	list(SUBLIST conversions ${i} 3 row)
	list(POP_FRONT row input minutes cause)
	file(WRITE ${input_file} "${input}\n")
	execute_process(COMMAND ${command} INPUT_FILE ${input_file}
		OUTPUT_VARIABLE written ERROR_VARIABLE errors
		RESULT_VARIABLE status)
	string(REGEX REPLACE "\n.*" "" errors "${errors}")
	if(errors)
		set(errors ", and wrote \"${errors}\" to standard error")
	endif()
	# A run that goes wrong before the result goes wrong for any input.
	if(status MATCHES "${signal_results}")
		set(not_run "was ended by a signal (${status})${errors}")
		break()
	elseif(NOT status MATCHES "^[0-9]+$")
		set(not_run "could not be started: ${status}")
		break()
	endif()
	string(FIND "${written}" "${banner}" at)
	if(NOT at EQUAL 0)
		set(not_run "exited with status ${status} without its prompt\
${errors}")
		break()
	elseif(NOT status EQUAL 0)
		set(not_run "exited with status ${status}${errors}")
		break()
	endif()
	string(SUBSTRING "${written}" ${banner_length} -1 written)
	set(right "Minutes: ${minutes}\n")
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

file(REMOVE ${input_file})
if(not_run)
	file(REMOVE ${tavrok})
	message(FATAL_ERROR "The tavrok built could not be checked, and is "
		"removed: run as \"${shown_command}\", it ${not_run}.\n"
		"Configure with -DTAVROK_CHECK=OFF to build it unchecked.")
elseif(wrong)
	file(REMOVE ${tavrok})
	message(FATAL_ERROR "The tavrok built converts otherwise than its "
		"manual says, and is removed:\n${wrong}${why}")
endif()
