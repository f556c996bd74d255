#include "child.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

struct OutputFailure {
	const char *name;
	Output output;
	/* The reader takes the banner and prompt and goes only then, so
	 * that the first write to fail is the result line's. Otherwise the
	 * prompt's write fails, and no input is given: standard input stays
	 * open and silent, as at a terminal where nothing is typed, so a run
	 * that waited for a number would not end. */
	bool reader_leaves_after_prompt;
	bool ignore_sigpipe;
	const char *status;
	const char *errors;
};

void PrintTo(const OutputFailure &f, std::ostream *os)
{
	*os << f.name;
}

class OutputFailureTest : public testing::TestWithParam<OutputFailure>
{
};

TEST_P(OutputFailureTest, IsReported)
{
	const auto &f = GetParam();
	Launch launch;
	launch.output = f.output;
	if (f.ignore_sigpipe)
		launch.ignored_signals = {SIGPIPE};
	Child child(launch);
	if (f.reader_leaves_after_prompt) {
		ASSERT_EQ(child.read_output(banner.size(), 5s), banner);
		child.close_output();
		child.write_input("2\n");
		child.close_input();
	}
	EXPECT_EQ(child.read_all_errors(), f.errors);
	EXPECT_EQ(describe_status(child.wait()), f.status);
}

const std::string killed_by_sigpipe = "signal " + std::to_string(SIGPIPE);

const OutputFailure failures[] = {
        {"FullDevice", Output::dev_full, false, false, "exit 1",
         "tavrok: write error: No space left on device\n"},
        {"ClosedOutput", Output::closed, false, false, "exit 1",
         "tavrok: write error: Bad file descriptor\n"},
        {"ReaderGoneSigpipeIgnored", Output::broken_pipe, false, true, "exit 1",
         "tavrok: write error: Broken pipe\n"},
        {"ReaderGoneSigpipeDefault", Output::broken_pipe, false, false,
         killed_by_sigpipe.c_str(), ""},
        {"ReaderGoneAfterPromptSigpipeIgnored", Output::pipe, true, true,
         "exit 1", "tavrok: write error: Broken pipe\n"},
        {"ReaderGoneAfterPromptSigpipeDefault", Output::pipe, true, false,
         killed_by_sigpipe.c_str(), ""},
};

INSTANTIATE_TEST_SUITE_P(Table, OutputFailureTest, testing::ValuesIn(failures),
                         CaseName());

} // namespace
