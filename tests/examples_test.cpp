#include "child.h"
#include "tested_build.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

/* A line of an example as a reader sees it: what the screen shows, and the
 * text at its end that the user typed, in bold on the manual page. A line
 * that starts with "$ " is a command, typed to the end. */
struct ShownLine {
	std::string text;
	std::string shown;
	std::string typed;
	bool understood = true;
	bool command = false;
};

/* The characters that the page's escapes stand for. */
const std::pair<std::string, std::string> escapes[] = {
        {"\\-", "-"}, {"\\&", ""}, {"\\(aq", "'"}};

/* Any other escape, or bold text that does not end its line, makes the
 * line not understood, rather than read wrongly. */
ShownLine read_roff_line(const std::string &roff)
{
	ShownLine line;
	line.text = roff;
	line.command = roff.rfind("$ ", 0) == 0;
	bool bold = false;
	std::size_t i = 0;
	while (i < roff.size()) {
		if (roff.compare(i, 3, bold ? "\\fP" : "\\fB") == 0) {
			bold = !bold;
			i += 3;
			continue;
		}
		std::string text(1, roff[i]);
		std::size_t length = 1;
		if (roff[i] == '\\') {
			auto known = std::find_if(
			        std::begin(escapes), std::end(escapes),
			        [&](const auto &escape) {
				        return roff.compare(i,
				                            escape.first.size(),
				                            escape.first) == 0;
			        });
			if (known == std::end(escapes)) {
				line.understood = false;
				break;
			}
			text = known->second;
			length = known->first.size();
		}
		if (!bold && !line.typed.empty())
			line.understood = false;
		(bold ? line.typed : line.shown) += text;
		i += length;
	}
	if (bold)
		line.understood = false;
	return line;
}

ShownLine read_markdown_line(const std::string &markdown)
{
	ShownLine line;
	line.text = markdown;
	line.command = markdown.rfind("$ ", 0) == 0;
	if (line.command) {
		line.shown = "$ ";
		line.typed = markdown.substr(2);
	} else {
		line.shown = markdown;
	}
	return line;
}

/* The command with each word tavrok made the build's tavrok, for
 * tavrok_in_shell(). */
std::string with_built_tavrok(const std::string &command,
                              const std::string &tavrok)
{
	std::istringstream words(command);
	std::string script, word;
	while (words >> word)
		script += (script.empty() ? "" : " ") +
		          (word == tavrok ? std::string("\"$@\"") : word);
	return script;
}

/* Runs the commands of an example in one shell, typing what the example
 * shows as typed. The terminal echoes what is typed, so the screen is what
 * the commands write with the typed lines put in. */
void expect_runs_as_shown(const std::vector<ShownLine> &example,
                          const std::string &tavrok)
{
	SCOPED_TRACE(example.front().text);
	ASSERT_TRUE(example.front().command) << "the example shows no run";
	std::string script, input, screen;
	for (const auto &line : example) {
		ASSERT_TRUE(line.understood) << line.text;
		if (line.command) {
			ASSERT_EQ(line.shown, "$ ")
			        << "the command is not in bold to the end of "
			           "its line: "
			        << line.text;
			script += with_built_tavrok(line.typed, tavrok) + "\n";
			continue;
		}
		screen += line.shown;
		if (line.typed.empty())
			screen += '\n';
		else
			input += line.typed + '\n';
	}
	ASSERT_EQ(script.find("tavrok"), std::string::npos)
	        << "a command names tavrok where the test cannot start the "
	           "build's";
	Launch launch;
	launch.command = tavrok_in_shell(script);
	auto result = run(input, launch);
	EXPECT_EQ(result.output, screen);
	EXPECT_EQ(result.errors, "");
	EXPECT_EQ(describe_status(result.status), "exit 0");
}

/* Every example on the page is a run, in a .nf block under EXAMPLES, with
 * what the user types in bold. */
TEST(ManualPage, ShowsWhatTavrokWrites)
{
	std::ifstream page(MANUAL_PAGE);
	ASSERT_TRUE(page) << "cannot open " << MANUAL_PAGE;
	std::vector<std::vector<ShownLine>> examples;
	bool in_examples = false, in_block = false;
	for (std::string line; std::getline(page, line);) {
		if (line.rfind(".SH", 0) == 0) {
			in_examples = line == ".SH EXAMPLES";
		} else if (in_examples && line == ".nf") {
			in_block = true;
			examples.emplace_back();
		} else if (line == ".fi") {
			in_block = false;
		} else if (in_block) {
			examples.back().push_back(read_roff_line(line));
		}
	}
	examples.erase(std::remove_if(examples.begin(), examples.end(),
	                              [](const auto &e) { return e.empty(); }),
	               examples.end());
	EXPECT_FALSE(examples.empty()) << "the page shows no example";
	for (const auto &example : examples)
		expect_runs_as_shown(example, "tavrok");
}

/* The README's runs are the indented blocks that start with "$ ", in the
 * tree that its build commands make. */
TEST(Readme, ShowsWhatTavrokWrites)
{
	std::ifstream readme(README);
	ASSERT_TRUE(readme) << "cannot open " << README;
	const std::string indent = "    ";
	std::vector<std::vector<ShownLine>> runs;
	bool in_block = false;
	for (std::string line; std::getline(readme, line);) {
		const bool indented = line.rfind(indent, 0) == 0;
		if (indented && !in_block)
			runs.emplace_back();
		in_block = indented;
		if (indented)
			runs.back().push_back(
			        read_markdown_line(line.substr(indent.size())));
	}
	runs.erase(std::remove_if(
	                   runs.begin(), runs.end(),
	                   [](const auto &r) { return !r.front().command; }),
	           runs.end());
	EXPECT_FALSE(runs.empty()) << "the README shows no run";
	for (const auto &example : runs)
		expect_runs_as_shown(example, "./build/tavrok");
}

} // namespace
