#include "child.h"

#include <csignal>
#include <gtest/gtest.h>

namespace
{

struct OutputFailure {
	const char *name;
	Output output;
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
	launch.ignore_sigpipe = f.ignore_sigpipe;
	auto result = run("2\n", launch);
	EXPECT_EQ(describe_status(result.status), f.status);
	EXPECT_EQ(result.errors, f.errors);
}

const std::string killed_by_sigpipe = "signal " + std::to_string(SIGPIPE);

const OutputFailure failures[] = {
        {"FullDevice", Output::dev_full, false, "exit 1",
         "tavrok: write error: No space left on device\n"},
        {"ClosedOutput", Output::closed, false, "exit 1",
         "tavrok: write error: Bad file descriptor\n"},
        {"ReaderGoneSigpipeIgnored", Output::broken_pipe, true, "exit 1",
         "tavrok: write error: Broken pipe\n"},
        {"ReaderGoneSigpipeDefault", Output::broken_pipe, false,
         killed_by_sigpipe.c_str(), ""},
};

INSTANTIATE_TEST_SUITE_P(Table, OutputFailureTest, testing::ValuesIn(failures),
                         [](const auto &info) {
	                         return std::string(info.param.name);
                         });

} // namespace
