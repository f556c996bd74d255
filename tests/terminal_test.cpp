#include "child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

/* The terminal's output processing turns each line feed into CR LF. */
std::string on_screen(const std::string &text)
{
	std::string screen;
	for (char c : text) {
		if (c == '\n')
			screen += '\r';
		screen += c;
	}
	return screen;
}

/* A build root may have no pseudo-terminals, as where /dev/pts is not
 * mounted. */
class Terminal : public testing::Test
{
protected:
	void SetUp() override
	{
		int screen, device;
		if (openpty(&screen, &device, nullptr, nullptr, nullptr) != 0)
			GTEST_SKIP() << "no pseudo-terminal can be opened here "
			             << "(openpty: " << std::strerror(errno)
			             << "), so tavrok cannot be run on one";
		close(screen);
		close(device);
	}
};

TEST_F(Terminal, PromptsAndConvertsTypedNumber)
{
	Launch launch;
	launch.output = Output::terminal;
	Child child(launch);

	const std::string prompt = on_screen(banner);
	EXPECT_EQ(child.read_output(prompt.size(), 10s), prompt);

	/* Enter sends CR, which the terminal hands on as a line feed. */
	child.write_input("1.5\r");
	/* The typed number and its line end are the terminal's echo. */
	const std::string rest = on_screen("1.5\nMinutes: 90\n");
	EXPECT_EQ(child.read_output(rest.size(), 10s), rest);
	EXPECT_EQ(describe_status(child.wait()), "exit 0");
}

/* The terminal's interrupt character signals tavrok, which keeps the
 * disposition that it inherits: by default SIGINT ends it, and ignored, it
 * goes on waiting for the number. */
TEST_F(Terminal, InterruptAtPromptKeepsInheritedDisposition)
{
	/* Ctrl-C, the interrupt character of a new terminal. */
	const std::string interrupt = "\x03";
	const struct {
		bool ignored;
		std::string typed;
		const char *rest;
		std::string status;
	} cases[] = {
	        {false, interrupt, "^C", "signal " + std::to_string(SIGINT)},
	        {true, interrupt + "1.5\r", "^C1.5\nMinutes: 90\n", "exit 0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.ignored ? "SIGINT ignored" : "SIGINT default");
		Launch launch;
		launch.output = Output::terminal;
		if (c.ignored)
			launch.ignored_signals = {SIGINT};
		Child child(launch);

		const std::string prompt = on_screen(banner);
		ASSERT_EQ(child.read_output(prompt.size(), 10s), prompt);
		child.write_input(c.typed);
		EXPECT_EQ(child.read_all_output(), on_screen(c.rest));
		EXPECT_EQ(describe_status(child.wait()), c.status);
	}
}

/* In canonical mode a read takes at most one line, so the lines after the
 * number's stay for whoever reads the terminal next. */
TEST_F(Terminal, LeavesLaterLinesUnread)
{
	Launch launch;
	launch.output = Output::terminal;
	launch.command = tavrok_in_shell(
	        "\"$@\" >/dev/null; read -r line; echo \"next: $line\"");
	Child child(launch);

	child.write_input("1\r2\r");
	const std::string screen = on_screen("1\n2\nnext: 2\n");
	EXPECT_EQ(child.read_output(screen.size(), 10s), screen);
	EXPECT_EQ(describe_status(child.wait()), "exit 0");
}

} // namespace
