#include "child.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{

namespace fs = std::filesystem;

std::string contents(const fs::path &path)
{
	std::ifstream file(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), {}};
}

class Installed : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		std::string pattern =
		        (fs::temp_directory_path() / "tavrok-install-XXXXXX");
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		prefix = pattern;
		manual = prefix / "share" / "man" / "man1" / "tavrok.1";

		Launch install;
		install.program = CMAKE_COMMAND_PATH;
		install.args = {"--install", BUILD_DIR, "--prefix", prefix,
		                "--strip"};
		installation = run("", install);
	}

	static void TearDownTestSuite()
	{
		fs::remove_all(prefix);
	}

	void SetUp() override
	{
		ASSERT_EQ(describe_status(installation.status), "exit 0")
		        << installation.output << installation.errors;
	}

	static inline fs::path prefix;
	static inline fs::path manual;
	static inline Result installation;
};

TEST_F(Installed, PutsExecutableAndManualInPlace)
{
	const auto executable = prefix / "bin" / "tavrok";

	ASSERT_TRUE(fs::is_regular_file(executable));
	EXPECT_NE(fs::status(executable).permissions() & fs::perms::owner_exec,
	          fs::perms::none);
	EXPECT_EQ(contents(manual), contents(MANUAL_SOURCE));

	Launch installed;
	installed.program = executable;
	auto result = run("2\n", installed);
	EXPECT_EQ(result.output, banner + "Minutes: 120\n");
	EXPECT_EQ(describe_status(result.status), "exit 0");
}

TEST_F(Installed, ManualRendersWithoutWarnings)
{
	if (std::system("command -v groff >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "groff is not installed (apt-get install "
		                "groff-base), so the page cannot be rendered";

	Launch groff;
	groff.program = "groff";
	groff.args = {"-man", "-ww", "-z", manual};
	auto result = run("", groff);
	EXPECT_EQ(result.errors, "");
	EXPECT_EQ(result.output, "");
	EXPECT_EQ(describe_status(result.status), "exit 0");
}

} // namespace
