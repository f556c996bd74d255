#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace
{

/* Reads the terminal until the screen ends with tail, it closes, or the
 * limit passes. */
std::string read_screen(int terminal, const std::string &tail)
{
	auto deadline =
	        std::chrono::steady_clock::now() + std::chrono::seconds(10);
	std::string screen;
	char buffer[256];
	while (screen.size() < tail.size() ||
	       screen.compare(screen.size() - tail.size(), tail.size(), tail) !=
	               0) {
		auto left =
		        std::chrono::duration_cast<std::chrono::milliseconds>(
		                deadline - std::chrono::steady_clock::now());
		pollfd ready{terminal, POLLIN, 0};
		if (left.count() <= 0 ||
		    poll(&ready, 1, static_cast<int>(left.count())) <= 0)
			break;
		ssize_t got = read(terminal, buffer, sizeof buffer);
		if (got <= 0)
			break;
		screen.append(buffer, static_cast<std::size_t>(got));
	}
	return screen;
}

TEST(Terminal, PromptsAndConvertsTypedNumber)
{
	int terminal = -1;
	pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
	ASSERT_GE(pid, 0) << "forkpty: " << std::strerror(errno);
	if (pid == 0) {
		execl(TAVROK_PATH, TAVROK_PATH, static_cast<char *>(nullptr));
		_exit(127);
	}

	/* The terminal's output processing turns each line feed into CR LF. */
	const std::string prompt = "---- ---- ---- ----\r\n"
	                           "tavrok\r\n"
	                           "---- ---- ---- ----\r\n"
	                           "\r\n"
	                           "Enter hours: ";
	EXPECT_EQ(read_screen(terminal, prompt), prompt);

	const std::string typed = "1.5\r";
	ASSERT_EQ(write(terminal, typed.data(), typed.size()),
	          static_cast<ssize_t>(typed.size()));
	EXPECT_EQ(read_screen(terminal, "Minutes: 90\r\n"),
	          "1.5\r\nMinutes: 90\r\n");

	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
	        << "wait status " << status;
	close(terminal);
}

} // namespace
