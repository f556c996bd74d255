#ifndef TAVROK_TESTS_CHILD_H
#define TAVROK_TESTS_CHILD_H

#include "tested_build.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

/* The banner and prompt that every run writes before it reads. */
extern const std::string banner;

/* The command that runs tavrok, the build's by default: through the build's
 * emulator where tavrok is cross-compiled. */
std::vector<std::string>
tavrok_command(const std::string &executable = TAVROK_PATH);

/* The command that runs script with sh, where "$@" starts the build's
 * tavrok. */
std::vector<std::string> tavrok_in_shell(const std::string &script);

enum class Output {
	pipe,
	dev_full,
	closed,
	/* A pipe whose read end is closed before the child starts. */
	broken_pipe,
	/* A new pseudo-terminal, which is then standard input and error too. */
	terminal,
};

struct Launch {
	/* The program, a path or a name looked up in PATH, and its
	 * arguments. */
	std::vector<std::string> command = tavrok_command();
	/* NAME=VALUE entries set on top of the test's own environment. */
	std::vector<std::string> env;
	Output output = Output::pipe;
	/* Standard input's pipe left non-blocking, as a caller may leave it. */
	bool nonblocking_input = false;
	/* In standard input's pipe before the child starts: at most what the
	 * pipe holds. */
	std::string input_at_start;
	/* A limit on the child's address space in bytes, or 0 for none. */
	std::size_t address_space_limit = 0;
	/* Every other signal has its default disposition, and none is
	 * blocked, whatever the test inherited. */
	std::vector<int> ignored_signals;
};

/* A running program, tavrok unless told otherwise, with its standard input and
 * error, and usually its standard output, connected to pipes held here, or
 * all three on one pseudo-terminal. */
class Child
{
public:
	explicit Child(const Launch &launch = {});
	~Child();
	Child(const Child &) = delete;
	Child &operator=(const Child &) = delete;

	void write_input(std::string_view text);
	void close_input();
	/* Leaves the child's standard output pipe without a reader. */
	void close_output();
	/* Reads standard output until it holds size bytes, ends, or the
	 * limit passes. */
	std::string read_output(std::size_t size,
	                        std::chrono::milliseconds limit);
	std::string read_all_output();
	std::string read_all_errors();
	bool running();
	/* Waits for the end, killing a child that outlives the run limit,
	 * and returns the wait status. */
	int wait();

private:
	pid_t pid_ = -1;
	int input_ = -1;
	int output_ = -1;
	int errors_ = -1;
	bool reaped_ = false;
	int status_ = 0;
};

struct Result {
	std::string output;
	std::string errors;
	int status;
};

Result run(std::string_view input, const Launch &launch = {});

/* "exit 0", "signal 13" and the like, so that failures read plainly. */
std::string describe_status(int status);

/* Names each case of a parameterised test after the name in its row. */
struct CaseName {
	template <typename TestInfo>
	std::string operator()(const TestInfo &test) const
	{
		return test.param.name;
	}
};

#endif
