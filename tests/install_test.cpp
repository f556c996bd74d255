#include "child.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

std::string contents(const fs::path &path)
{
	std::ifstream file(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), {}};
}

/*
 * Installs the build into a directory of its own through DESTDIR, which
 * holds whatever the install directories are, absolute ones included.
 */
class Installed : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		std::string pattern =
		        (fs::temp_directory_path() / "tavrok-install-XXXXXX");
		if (mkdtemp(pattern.data()) == nullptr) {
			problem = "mkdtemp failed";
			return;
		}
		sandbox = pattern;
		const auto root = sandbox / "root";
		executable = root.string() + INSTALLED_EXECUTABLE;
		manual = root.string() + INSTALLED_MANUAL;

		/*
		 * cmake --install always rewrites the build tree's
		 * install_manifest.txt, which would then list files in this
		 * deleted directory instead of a user's real install. A copy
		 * of the install script writes its manifest here instead.
		 */
		const std::string build_manifest =
		        "\"" BUILD_DIR "/${CMAKE_INSTALL_MANIFEST}\"";
		std::string script =
		        contents(fs::path(BUILD_DIR) / "cmake_install.cmake");
		const auto at = script.find(build_manifest);
		if (at == std::string::npos ||
		    script.find(build_manifest, at + 1) != std::string::npos) {
			problem = "cmake_install.cmake does not write " +
			          build_manifest + " once";
			return;
		}
		script.replace(at, build_manifest.size(),
		               "\"" + sandbox.string() +
		                       "/${CMAKE_INSTALL_MANIFEST}\"");
		const auto script_path = sandbox / "cmake_install.cmake";
		std::ofstream(script_path) << script;

		Launch install;
		install.program = CMAKE_COMMAND_PATH;
		install.args = {"-DCMAKE_INSTALL_CONFIG_NAME=" BUILD_CONFIG,
		                "-DCMAKE_INSTALL_DO_STRIP=1", "-P",
		                script_path};
		install.env = {"DESTDIR=" + root.string()};
		auto installation = run("", install);
		if (describe_status(installation.status) != "exit 0")
			problem = "the install failed with " +
			          describe_status(installation.status) + ":\n" +
			          installation.output + installation.errors;
	}

	static void TearDownTestSuite()
	{
		if (!sandbox.empty())
			fs::remove_all(sandbox);
	}

	void SetUp() override
	{
		ASSERT_EQ(problem, "");
	}

	static inline std::string problem;
	static inline fs::path sandbox;
	static inline fs::path executable;
	static inline fs::path manual;
};

TEST_F(Installed, PutsExecutableAndManualInPlace)
{
	ASSERT_TRUE(fs::is_regular_file(executable));
	EXPECT_NE(fs::status(executable).permissions() & fs::perms::owner_exec,
	          fs::perms::none);
	EXPECT_EQ(contents(manual), contents(MANUAL_PAGE));
	/* The manifest leaves out DESTDIR, whose copies were found above. */
	EXPECT_EQ(contents(sandbox / "install_manifest.txt"),
	          INSTALLED_EXECUTABLE "\n" INSTALLED_MANUAL);

	Launch installed;
	installed.program = executable;
	auto result = run("2\n", installed);
	EXPECT_EQ(result.output, banner + "Minutes: 120\n");
	EXPECT_EQ(describe_status(result.status), "exit 0");
}

TEST_F(Installed, ManualNamesProjectVersion)
{
	std::istringstream page(contents(manual));
	std::string title;
	std::getline(page, title);
	EXPECT_NE(title.find("\"tavrok " PROJECT_VERSION "\""),
	          std::string::npos)
	        << title;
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
