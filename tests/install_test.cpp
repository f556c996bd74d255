#include "child.h"
#include "tested_build.h"

#include <cstdlib>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, which lets the set-up call this for a manifest that
// does not exist.
std::string contents(const fs::path &path)
{
	std::ifstream file(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), {}};
}

/* Whether an x86-64 ELF image has a symbol table, which stripping removes. */
bool has_symbol_table(const std::string &image)
{
	Elf64_Ehdr header{};
	image.copy(reinterpret_cast<char *>(&header), sizeof header);
	for (unsigned i = 0; i < header.e_shnum; i++) {
		Elf64_Shdr section{};
		/* Throws where the table lies outside the image. */
		image.copy(reinterpret_cast<char *>(&section), sizeof section,
		           header.e_shoff + i * sizeof section);
		if (section.sh_type == SHT_SYMTAB)
			return true;
	}
	return false;
}

/*
 * Installs the build's component into a directory of its own through
 * DESTDIR, which holds whatever the install directories are, absolute ones
 * included, and lists what landed there. At the top of a build tree, the
 * install writes the component's manifest, not the install_manifest.txt of
 * a user's install; the test puts back what a user's install of the
 * component had left there.
 */
class Installed : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		const std::string skipped_by = INSTALL_RULES_SKIPPED_BY;
		if (!skipped_by.empty()) {
			skipped = "the build has no install rules "
			          "(CMAKE_SKIP_INSTALL_RULES is " +
			          skipped_by + "), so nothing can be installed";
			return;
		}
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

		const fs::path build_manifest =
		        fs::path(BUILD_DIR) /
		        "install_manifest_" INSTALL_COMPONENT ".txt";
		const bool had_manifest = fs::exists(build_manifest);
		const std::string users_manifest = contents(build_manifest);

		Launch install;
		install.command = {CMAKE_COMMAND_PATH, "--install",
		                   BUILD_DIR,          "--component",
		                   INSTALL_COMPONENT,  "--strip"};
		if (*BUILD_CONFIG != '\0')
			install.command.insert(install.command.end(),
			                       {"--config", BUILD_CONFIG});
		install.env = {"DESTDIR=" + root.string()};
		auto installation = run("", install);
		install_errors = installation.errors;

		/* A failed install may have made no root at all. */
		std::error_code missing;
		for (const auto &entry :
		     fs::recursive_directory_iterator(root, missing))
			if (!entry.is_directory())
				installed_files.insert(
				        "/" + entry.path()
				                      .lexically_relative(root)
				                      .string());
		if (had_manifest)
			std::ofstream(build_manifest, std::ios::binary)
			        << users_manifest;
		else
			fs::remove(build_manifest);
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
		// Comes first because a skipped install leaves the problem empty too, and the test would
		// go on with empty paths.
		if (!skipped.empty())
			GTEST_SKIP() << skipped;
		ASSERT_EQ(problem, "");
	}

	static inline std::string skipped;
	static inline std::string problem;
	/* What the install wrote to standard error. */
	static inline std::string install_errors;
	static inline fs::path sandbox;
	static inline fs::path executable;
	static inline fs::path manual;
	/* Each file installed, as a path under DESTDIR. */
	static inline std::set<std::string> installed_files;
};

TEST_F(Installed, PutsExecutableAndManualInPlace)
{
	ASSERT_TRUE(fs::is_regular_file(executable));
	const auto mode = fs::status(executable).permissions();
	const auto everyone_runs = fs::perms::owner_exec |
	                           fs::perms::group_exec |
	                           fs::perms::others_exec;
	EXPECT_TRUE((mode & everyone_runs) == everyone_runs)
	        << "its mode is " << std::oct << static_cast<unsigned>(mode)
	        << ", which not every user can run";
	EXPECT_FALSE(has_symbol_table(contents(executable)))
	        << "--strip left it unstripped: " << install_errors;
	EXPECT_EQ(contents(manual), contents(MANUAL_PAGE));
	EXPECT_EQ(installed_files, (std::set<std::string>{INSTALLED_EXECUTABLE,
	                                                  INSTALLED_MANUAL}));

	Launch installed;
	installed.command = tavrok_command(executable);
	auto result = run("2\n", installed);
	EXPECT_EQ(result.output, banner + "Minutes: 120\n");
	EXPECT_EQ(describe_status(result.status), "exit 0") << result.errors;
}

TEST_F(Installed, ManualNamesProjectVersion)
{
	std::istringstream page(contents(manual));
	std::string title;
	std::getline(page, title);
	// The quotes are part of the text sought, so version 1.2 does not match a title that says
	// 1.20.
	EXPECT_NE(title.find("\"tavrok " TAVROK_VERSION "\""),
	          std::string::npos)
	        << title;
}

TEST_F(Installed, ManualRendersWithoutWarnings)
{
	if (std::system("command -v groff >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "groff is not installed (apt-get install "
		                "groff-base), so the page cannot be rendered";

	Launch groff;
	// -z suppresses the formatted page and -ww turns on all warnings, so anything on standard
	// error is a complaint about the page.
	groff.command = {"groff", "-man", "-ww", "-z", manual};
	auto result = run("", groff);
	EXPECT_EQ(result.errors, "");
	EXPECT_EQ(result.output, "");
	EXPECT_EQ(describe_status(result.status), "exit 0");
}

} // namespace
