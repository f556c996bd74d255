/*
 * Starts a program under controlled standard streams, signals, environment and memory, then lets a
 * test feed it, read it and collect its wait status. The constructor prepares the descriptors,
 * forks and keeps the parent's ends, where -1 marks one that is not open. Reads go through one
 * polling loop with a deadline, so a silent child cannot hang a test there. The exit status is
 * collected once and remembered, and the destructor kills a child still running. The usual order
 * is write, close the input, read, wait, as the one-call helper does.
 */
#include "child.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

const std::string banner = "---- ---- ---- ----\n"
                           "tavrok\n"
                           "---- ---- ---- ----\n"
                           "\n"
                           "Enter hours: ";

std::vector<std::string> tavrok_command(const std::string &executable)
{
	// The executable goes last, so arguments that a test appends to the command reach it and not
	// the emulator.
	std::vector<std::string> command = TAVROK_EMULATOR;
	command.push_back(executable);
	return command;
}

std::vector<std::string> tavrok_in_shell(const std::string &script)
{
	// The last "sh" becomes $0, so the words added below start at $1 and "$@" holds them all.
	std::vector<std::string> command = {"sh", "-c", script, "sh"};
	for (auto &word : tavrok_command())
		command.push_back(word);
	return command;
}

namespace
{

// Each read or wait counts this afresh, so run() may spend up to 10 s on output, 10 s on errors
// and 10 s waiting.
constexpr auto run_limit = std::chrono::seconds(10);

[[noreturn]] void fail(const char *what)
{
	throw std::runtime_error(std::string(what) + ": " +
	                         std::strerror(errno));
}

// The pointers borrow the strings' storage, so the strings must outlive them unchanged. The
// closing null is what execvp needs.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
	std::vector<char *> result;
	for (auto &s : strings)
		result.push_back(s.data());
	result.push_back(nullptr);
	return result;
}

void close_fd(int &fd)
{
	if (fd >= 0)
		close(fd);
	// Forgetting the number makes a second close harmless, as when the destructor follows
	// close_input().
	fd = -1;
}

/* Reads what arrives on fd until it ends or the deadline passes. */
std::string drain(int fd, std::size_t size,
                  std::chrono::steady_clock::time_point deadline)
{
	std::string text;
	char buffer[4096];
	while (text.size() < size) {
		auto left =
		        std::chrono::duration_cast<std::chrono::milliseconds>(
		                deadline - std::chrono::steady_clock::now());
		// The division truncates: with 0.9 ms left the count is 0 and the loop ends.
		if (left.count() <= 0)
			break;
		pollfd ready{fd, POLLIN, 0};
		int polled = poll(&ready, 1, static_cast<int>(left.count()));
		if (polled < 0 && errno == EINTR)
			continue;
		if (polled <= 0)
			break;
		// Bytes beyond size stay unread for the next call: for 5000, the buffer caps a read at
		// 4096, and 904 are then asked for.
		ssize_t got = read(fd, buffer,
		                   std::min(sizeof buffer, size - text.size()));
		if (got < 0 && errno == EINTR)
			continue;
		// An error ends the text as end of file does; a Linux pseudo-terminal gives EIO once its
		// other side is closed.
		if (got <= 0)
			break;
		text.append(buffer, static_cast<std::size_t>(got));
	}
	return text;
}

} // namespace

Child::Child(const Launch &launch)
{
	/* The child may exit before it has read all we write to it. */
	std::signal(SIGPIPE, SIG_IGN);
	/* Pipes made where the test's own standard streams are closed would
	 * take their numbers, and close in the child at its exec. */
	for (int fd = 0; fd <= 2; fd++)
		if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd)
			fail("/dev/null");

	auto argv_strings = launch.command;
	auto env_strings = launch.env;
	auto argv = pointers(argv_strings);

	const bool terminal = launch.output == Output::terminal;
	int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
	// Without close-on-exec the program would hold the write end of its own input and never see it
	// end. The dup2 copies do not inherit the flag.
	if (!terminal &&
	    (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0))
		fail("pipe");
	switch (launch.output) {
	case Output::pipe:
	case Output::broken_pipe:
		if (pipe2(out, O_CLOEXEC) != 0)
			fail("pipe");
		break;
	case Output::dev_full:
		out[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
		if (out[1] < 0)
			fail("/dev/full");
		break;
	case Output::closed:
	case Output::terminal:
		break;
	}
	// This must precede the fork, or the child would inherit a read end.
	if (launch.output == Output::broken_pipe)
		close_fd(out[0]);
	// The flag belongs to the open pipe end, so the child's descriptor 0 shares it. A terminal
	// launch has no such pipe, and asking for this throws.
	if (launch.nonblocking_input && fcntl(in[0], F_SETFL, O_NONBLOCK) != 0)
		fail("fcntl");
	const auto &early = launch.input_at_start;
	if (!early.empty() && write(in[1], early.data(), early.size()) !=
	                              static_cast<ssize_t>(early.size()))
		fail("write");

	int screen = -1;
	pid_ = terminal ? forkpty(&screen, nullptr, nullptr, nullptr) : fork();
	if (pid_ < 0)
		fail(terminal ? "forkpty" : "fork");
	if (pid_ == 0) {
		// The mask and ignored signals survive exec, including the SIGPIPE ignored above, so both
		// are reset before the chosen ones are ignored.
		sigset_t none;
		sigemptyset(&none);
		sigprocmask(SIG_SETMASK, &none, nullptr);
		for (int signal = 1; signal < NSIG; signal++)
			std::signal(signal, SIG_DFL);
		for (int signal : launch.ignored_signals)
			std::signal(signal, SIG_IGN);
		if (!terminal) {
			dup2(in[0], 0);
			dup2(err[1], 2);
			if (out[1] >= 0)
				dup2(out[1], 1);
			else
				close(1);
		}
		for (auto &setting : env_strings)
			putenv(setting.data());
		if (launch.address_space_limit != 0) {
			const rlimit limit{launch.address_space_limit,
			                   launch.address_space_limit};
			if (setrlimit(RLIMIT_AS, &limit) != 0) {
				dprintf(2,
				        "cannot limit the address space: %s\n",
				        std::strerror(errno));
				_exit(127);
			}
		}
		execvp(argv[0], argv.data());
		/* As a shell would, so that a test can say why nothing ran. */
		dprintf(2, "cannot execute %s: %s\n", argv[0],
		        std::strerror(errno));
		// Unlike exit(), this neither runs the test's exit handlers nor flushes its copied stdio
		// buffers.
		_exit(127);
	}
	if (terminal) {
		/* Closing the input must leave the screen readable. */
		output_ = screen;
		input_ = fcntl(screen, F_DUPFD_CLOEXEC, 0);
		if (input_ < 0 || fcntl(screen, F_SETFD, FD_CLOEXEC) != 0)
			fail("fcntl");
		return;
	}
	// A write end left open here would keep reads from ever seeing the end of the child's output.
	close(in[0]);
	close(err[1]);
	close_fd(out[1]);
	input_ = in[1];
	output_ = out[0];
	errors_ = err[0];
}

Child::~Child()
{
	if (running()) {
		kill(pid_, SIGKILL);
		waitpid(pid_, &status_, 0);
	}
	close_fd(input_);
	close_fd(output_);
	close_fd(errors_);
}

void Child::write_input(std::string_view text)
{
	while (!text.empty()) {
		ssize_t put = write(input_, text.data(), text.size());
		if (put < 0 && errno == EINTR)
			continue;
		/* A child that has stopped reading is the test's to judge. */
		if (put < 0)
			return;
		text.remove_prefix(static_cast<std::size_t>(put));
	}
}

void Child::close_input()
{
	close_fd(input_);
}

void Child::close_output()
{
	close_fd(output_);
}

std::string Child::read_output(std::size_t size,
                               std::chrono::milliseconds limit)
{
	if (output_ < 0)
		return {};
	return drain(output_, size, std::chrono::steady_clock::now() + limit);
}

std::string Child::read_all_output()
{
	return read_output(std::string::npos, run_limit);
}

std::string Child::read_all_errors()
{
	if (errors_ < 0)
		return {};
	return drain(errors_, std::string::npos,
	             std::chrono::steady_clock::now() + run_limit);
}

bool Child::running()
{
	// Once reaped, the pid may be reused, so it must not be waited for or killed again.
	if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_)
		reaped_ = true;
	return !reaped_;
}

int Child::wait()
{
	auto deadline = std::chrono::steady_clock::now() + run_limit;
	while (running()) {
		if (std::chrono::steady_clock::now() > deadline) {
			kill(pid_, SIGKILL);
			// The kill is sent once; the loop then runs until the child is reaped, and the status
			// reads "signal 9".
			deadline = std::chrono::steady_clock::time_point::max();
		}
		usleep(1000);
	}
	return status_;
}

Result run(std::string_view input, const Launch &launch)
{
	Child child(launch);
	child.write_input(input);
	child.close_input();
	Result result;
	result.output = child.read_all_output();
	result.errors = child.read_all_errors();
	result.status = child.wait();
	return result;
}

std::string describe_status(int status)
{
	// On Linux a raw status of 256 gives "exit 1", and 13 gives "signal 13".
	if (WIFEXITED(status))
		return "exit " + std::to_string(WEXITSTATUS(status));
	if (WIFSIGNALED(status))
		return "signal " + std::to_string(WTERMSIG(status));
	return "status " + std::to_string(status);
}
