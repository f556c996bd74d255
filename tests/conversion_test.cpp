#include "child.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// The input is all of standard input, with a newline only where it is written out; minutes is the
// text expected after "Minutes: ".
struct Conversion {
	const char *name;
	const char *input;
	const char *minutes;
};

// GoogleTest finds this by the argument's type and uses it in its messages; otherwise it would
// dump the bytes of the struct, which are mere pointers.
void PrintTo(const Conversion &c, std::ostream *os)
{
	*os << c.name;
}

class ConversionTest : public testing::TestWithParam<Conversion>
{
};

TEST_P(ConversionTest, WritesMinutesAndExitsZero)
{
	const auto &c = GetParam();
	auto result = run(c.input);
	// Comparing the whole output also catches a repeated prompt or anything written after the
	// result.
	EXPECT_EQ(result.output, banner + "Minutes: " + c.minutes + "\n");
	EXPECT_EQ(result.errors, "");
	EXPECT_EQ(describe_status(result.status), "exit 0");
}

// Results have six significant digits, with an exponent from 1e+06 up and below 0.0001: 16666
// gives 999960, but 16667 gives 1000020, written 1.00002e+06. A tie goes to the even digit:
// 1666.675 gives 100000.5, written 100000. The largest float is about 3.4028e+38, so 5.6e36 still
// fits as 3.36e+38, while 5.7e36 would be 3.42e+38 and becomes inf. An input such as 1e39 is read
// as the largest float, and the multiplication then makes it inf. Text that is no number is read
// as 0.
const Conversion conversions[] = {
        {"WholeMinutesHaveNoPoint", "1.5\n", "90"},
        /* 10003.9501953125; unrounded, the product is 10003.94989... */
        {"ProductRoundsInSinglePrecision", "166.7325\n", "10004"},
        {"Fraction", "0.025\n", "1.5"},
        {"Negative", "-1\n", "-60"},
        {"NegativeZero", "-0\n", "-0"},
        {"SixDigitsFixed", "16666\n", "999960"},
        {"SixDigitsRoundedInExponentForm", "16667\n", "1.00002e+06"},
        {"TieToEvenCarriesIntoExponentForm", "16666.658\n", "1e+06"},
        {"TieToEvenDigit", "1666.675\n", "100000"},
        {"ExponentFormDropsTrailingZeros", "1234567\n", "7.4074e+07"},
        {"RoundingDropsTrailingZeros", "0.333333\n", "20"},
        {"FixedDownToTenThousandths", "1e-5\n", "0.0006"},
        {"ExponentFormBelowTenThousandths", "1e-6\n", "6e-05"},
        {"RoundingUpSwitchesBackToFixed", "1.66666587e-06\n", "0.0001"},
        {"SubnormalInput", "1e-40\n", "5.99997e-39"},
        {"DirectRoundingToSmallestSubnormal", "7.0064923216240861e-46\n",
         "8.40779e-44"},
        /* Half the smallest subnormal number and a little: the excess is
         * beyond a long double, through which it would round to 0. */
        {"RoundedOnceJustAboveHalfTheSmallestSubnormal",
         "7.0064923216240853546186479164495806564013097093825788587853414194"
         "4895541342930300743319094181060791015625000001e-46\n",
         "8.40779e-44"},
        {"UnderflowKeepsSign", "-1e-50\n", "-0"},
        {"LargestFiniteProduct", "5.6e36\n", "3.36e+38"},
        {"ProductOverflows", "5.7e36\n", "inf"},
        {"InputOverflows", "1e39\n", "inf"},
        {"NegativeInputOverflows", "-1e39\n", "-inf"},
        {"LeadingBlanksTabsAndEmptyLines", " \t\n\n\v\f\r 3\n", "180"},
        {"NoBreakSpaceIsNoWhiteSpace",
         "\xc2\xa0"
         "3\n",
         "0"},
        {"PlusSign", "+3\n", "180"},
        {"LeadingPoint", ".5\n", "30"},
        {"TrailingPoint", "5.\n", "300"},
        {"LeadingZeros", "007\n", "420"},
        {"RestOfLineIgnored", "2.5h\n", "150"},
        {"SecondPointEndsNumber", "1.2.3\n", "72"},
        {"CommaEndsNumber", "1,5\n", "60"},
        {"NoHexadecimal", "0x1A\n", "0"},
        {"NotANumber", "abc\n", "0"},
        {"NoInfinity", "inf\n", "0"},
        {"NoNaN", "nan\n", "0"},
        {"ByteOrderMarkIsNoWhiteSpace",
         "\xef\xbb\xbf"
         "3\n",
         "0"},
        {"NoBlankAfterSign", "- 3\n", "0"},
        {"NoBlankAfterPlusSign", "+ 3\n", "0"},
        {"DoubleSign", "--3\n", "0"},
        {"PlusThenMinus", "+-3\n", "0"},
        {"DanglingExponent", "1.5e\n", "0"},
        {"PromptAndResultShareALine", "2\n", "120"},
        {"NumberAtEndOfInput", "2", "120"},
        {"EmptyInput", "", "0"},
        {"OnlyWhiteSpace", " \n\t\n\n", "0"},
};

// CaseName turns the name of a row into part of the test's name, so names must be unique and free
// of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ConversionTest, testing::ValuesIn(conversions),
                         CaseName());

struct ReadError {
	const char *name;
	/* How the shell sets up tavrok's standard input, if it does. */
	const char *redirection;
	bool nonblocking_input;
	/* What the first read finds. */
	const char *input_at_start;
	/* With a limit, the input is then a number of as many digits. */
	std::size_t address_space_limit;
	const char *reason;
};

void PrintTo(const ReadError &e, std::ostream *os)
{
	*os << e.name;
}

class ReadErrorTest : public testing::TestWithParam<ReadError>
{
};

/* Standard input stays open and no line end comes, so that only the error
 * can end the read. */
TEST_P(ReadErrorTest, IsReported)
{
	const auto &e = GetParam();
	Launch launch;
	if (e.redirection != nullptr)
		launch.command = tavrok_in_shell(std::string("exec \"$@\" ") +
		                                 e.redirection);
	launch.nonblocking_input = e.nonblocking_input;
	launch.input_at_start = e.input_at_start;
	launch.address_space_limit = e.address_space_limit;
	/* The limit bounds an emulator too, which may not start within it. */
	if (e.address_space_limit != 0 && launch.command.size() > 1) {
		auto probe = run("1\n", launch);
		if (probe.output != banner + "Minutes: 60\n")
			GTEST_SKIP() << "tavrok's emulator does not run within "
			             << e.address_space_limit << " bytes of "
			             << "address space, so no read can exhaust "
			             << "it: it ended with "
			             << describe_status(probe.status) << " and "
			             << testing::PrintToString(probe.errors)
			             << " on standard error";
	}
	Child child(launch);
	child.write_input(std::string(e.address_space_limit, '1'));
	EXPECT_EQ(child.read_all_output(), banner);
	EXPECT_EQ(child.read_all_errors(),
	          std::string("tavrok: read error: ") + e.reason + "\n");
	EXPECT_EQ(describe_status(child.wait()), "exit 1");
}

const ReadError read_errors[] = {
        {"Directory", "</", false, "", 0, "Is a directory"},
        {"Closed", "<&-", false, "", 0, "Bad file descriptor"},
        {"EmptyNonBlockingPipe", nullptr, true, "", 0,
         "Resource temporarily unavailable"},
        /* The digits read before the failure may be a number cut short,
         * and their conversion fails too. */
        {"NonBlockingPipeAfterDigitsOutOfRange", nullptr, true, "1e99", 0,
         "Resource temporarily unavailable"},
        {"MemoryExhausted", nullptr, false, "", 8 << 20,
         "Cannot allocate memory"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadErrorTest, testing::ValuesIn(read_errors),
                         CaseName());

TEST(PipeRun, PromptArrivesBeforeAnyInput)
{
	Child child;
	EXPECT_EQ(child.read_output(banner.size(), 5s), banner);
	// Asking for one more byte waits out the whole 300 ms if nothing comes.
	EXPECT_EQ(child.read_output(1, 300ms), "")
	        << "written after the prompt, before any input";
	// A child that had ended would also have given an empty read, so the silence above counts only
	// if it is still running.
	EXPECT_TRUE(child.running());
	child.write_input("2\n");
	child.close_input();
	EXPECT_EQ(child.read_all_output(), "Minutes: 120\n");
	EXPECT_EQ(describe_status(child.wait()), "exit 0");
}

TEST(PipeRun, WaitsAcrossEmptyLines)
{
	Child child;
	child.write_input("\n\n \t\n\n");
	EXPECT_EQ(child.read_output(banner.size(), 5s), banner);
	// Gives a program that took an empty line for its answer the time to finish, which the next
	// check would then notice.
	std::this_thread::sleep_for(300ms);
	EXPECT_TRUE(child.running());
	child.write_input("3\n");
	child.close_input();
	EXPECT_EQ(child.read_all_output(), "Minutes: 180\n");
	EXPECT_EQ(describe_status(child.wait()), "exit 0");
}

/* From a file, the next reader starts where the number ended, however much
 * tavrok read ahead. */
TEST(FileRun, LeavesRestForNextReader)
{
	const struct {
		const char *input;
		const char *rest;
	} cases[] = {{"2\n3\n", "\n3\n"}, {"2.5h rest\n3\n", "h rest\n3\n"}};
	Launch launch;
	// The input goes to a file first because a pipe cannot be rewound. tavrok and cat then share
	// one file offset, so cat prints from wherever tavrok left it: after the 2 of "2\n3\n", that
	// is "\n3\n". The status is saved so that rm does not replace it.
	launch.command =
	        tavrok_in_shell("input=$(mktemp) || exit; cat >\"$input\"; "
	                        "{ \"$@\" >/dev/null; cat; } <\"$input\"; "
	                        "status=$?; rm -f \"$input\"; exit $status");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.input);
		auto result = run(c.input, launch);
		EXPECT_EQ(result.output, c.rest);
		EXPECT_EQ(result.errors, "");
		EXPECT_EQ(describe_status(result.status), "exit 0");
	}
}

TEST(PipeRun, IgnoresArguments)
{
	// The argument 2 would give 120 if it were taken for the hours, which neither 90 nor 0 can be
	// mistaken for.
	const struct {
		std::vector<std::string> arguments;
		const char *input;
		const char *minutes;
	} cases[] = {
	        {{"--help", "-h", "--version", "-", "2"}, "1.5\n", "90"},
	        {{"2"}, "1.5\n", "90"},
	        {{"2"}, "", "0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.arguments) + " with " +
		             testing::PrintToString(c.input));
		Launch launch;
		launch.command.insert(launch.command.end(), c.arguments.begin(),
		                      c.arguments.end());
		auto result = run(c.input, launch);
		EXPECT_EQ(result.output,
		          banner + "Minutes: " + c.minutes + "\n");
		EXPECT_EQ(result.errors, "");
		EXPECT_EQ(describe_status(result.status), "exit 0");
	}
}

/* A program that asked for the user's locale would fail to get this one. */
TEST(PipeRun, IgnoresMissingLocale)
{
	const std::string missing = "xx_XX.UTF-8";
	Launch launch;
	launch.env = {"LC_ALL=" + missing, "LANG=" + missing};
	// The comma ends the number, so 16666 gives 999960; read as a decimal point, it would give
	// 999990.
	auto result = run("16666,5\n", launch);
	EXPECT_EQ(result.output, banner + "Minutes: 999960\n");
	/* An emulator may warn of the locale on standard error. */
	if (launch.command.size() == 1) {
		EXPECT_EQ(result.errors, "");
	}
	EXPECT_EQ(describe_status(result.status), "exit 0");
}

TEST(PipeRun, IgnoresLocale)
{
	/* Made in a directory of the test's own, so that it needs no root
	 * and does not depend on the system's locales. */
	namespace fs = std::filesystem;
	std::string locales =
	        fs::temp_directory_path() / "tavrok-locale-XXXXXX";
	// mkdtemp writes the real name over the X's in place, so the uses of locales below must come
	// after it.
	ASSERT_NE(mkdtemp(locales.data()), nullptr);
	const std::string german = "de_DE.UTF-8";
	Launch localedef;
	localedef.command = {"localedef", "-i",    "de_DE",
	                     "-f",        "UTF-8", locales + "/" + german};
	auto made = run("", localedef);
	// A localedef that is not installed also lands here, as exit 127 with the reason in
	// made.errors. The directory is removed first because GTEST_SKIP returns from the test.
	if (describe_status(made.status) != "exit 0") {
		fs::remove_all(locales);
		GTEST_SKIP()
		        << german << " could not be made (apt-get install "
		        << "locales), so a program that honoured it could "
		        << "not be told apart: localedef ended with "
		        << describe_status(made.status) << ": " << made.errors;
	}

	// LOCPATH makes the GNU C library look for locales in the new directory, and LC_ALL overrides
	// the other locale settings.
	const std::vector<std::string> in_german = {
	        "LOCPATH=" + locales, "LC_ALL=" + german, "LANG=" + german};
	Launch honouring;
	// A control: printf does honour the locale, so its "0,5" shows that the locale works. Without
	// that, tavrok's unchanged numbers would prove nothing.
	honouring.command = {"printf", "%.1f", "0.5"};
	honouring.env = in_german;
	auto control = run("", honouring);

	/*
	 * The C library, once setlocale(LC_ALL, "") has made this locale its
	 * own, takes a comma for the decimal point and stops at a point: it
	 * reads 16666,5 as 16666.5 and 0.025 as 0, and writes 1.5 as 1,5. A
	 * stream given std::locale("") keeps the classic punctuation in a
	 * static executable, so the missing-locale test is what catches that.
	 */
	const struct {
		const char *input;
		const char *minutes;
	} cases[] = {{"16666,5\n", "999960"}, {"0.025\n", "1.5"}};
	// The results are gathered before any is judged, so that the directory is gone by the time a
	// failed ASSERT_EQ can leave the test.
	std::vector<Result> results;
	for (const auto &c : cases) {
		Launch launch;
		launch.env = in_german;
		results.push_back(run(c.input, launch));
	}
	fs::remove_all(locales);

	ASSERT_EQ(control.output, "0,5") << "the locale made is not in effect";
	// The results were added in the order of cases, so one index serves both.
	for (std::size_t i = 0; i < results.size(); i++) {
		SCOPED_TRACE(cases[i].input);
		EXPECT_EQ(results[i].output,
		          banner + "Minutes: " + cases[i].minutes + "\n");
		EXPECT_EQ(results[i].errors, "");
		EXPECT_EQ(describe_status(results[i].status), "exit 0");
	}
}

} // namespace
