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

/* A line of an example as a reader sees it: what the screen shows, and
 * the bold text at its end, which the user typed. */
struct ShownLine {
	std::string shown;
	std::string typed;
	bool understood = true;
};

/* The characters that the examples' escapes stand for. */
const std::pair<std::string, std::string> escapes[] = {
        {"\\-", "-"}, {"\\&", ""}, {"\\(aq", "'"}};

/* Any other escape, or bold text that does not end its line, makes the
 * line not understood, rather than read wrongly. */
ShownLine read_line(const std::string &roff)
{
	ShownLine line;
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

/* The command with each word "tavrok" made the build's tavrok, for
 * tavrok_in_shell(). */
std::string with_built_tavrok(const std::string &command)
{
	std::istringstream words(command);
	std::string script, word;
	while (words >> word)
		script += (script.empty() ? "" : " ") +
		          (word == "tavrok" ? std::string("\"$@\"") : word);
	return script;
}

/* Each run that the page's examples show, as "$ " and a command in bold
 * followed by what the screen shows, is run, typing what the page shows
 * in bold; the terminal echoes what is typed, so the screen is what tavrok
 * writes with the typed lines put in. */
TEST(ManualPage, ShowsWhatTavrokWrites)
{
	std::ifstream page(MANUAL_PAGE);
	ASSERT_TRUE(page) << "cannot open " << MANUAL_PAGE;
	std::vector<std::vector<std::string>> examples;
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
			examples.back().push_back(line);
		}
	}

	int runs = 0;
	for (const auto &example : examples) {
		if (example.empty() || example.front().rfind("$ ", 0) != 0)
			continue;
		SCOPED_TRACE(example.front());
		const auto command = read_line(example.front());
		ASSERT_TRUE(command.understood);
		ASSERT_EQ(command.shown, "$ ")
		        << "the command is not in bold to the end of its line";
		const auto script = with_built_tavrok(command.typed);
		ASSERT_EQ(script.find("tavrok"), std::string::npos)
		        << "the command names tavrok where the test cannot "
		           "start the build's";
		std::string input, screen;
		for (std::size_t i = 1; i < example.size(); i++) {
			const auto line = read_line(example[i]);
			ASSERT_TRUE(line.understood) << example[i];
			screen += line.shown;
			if (line.typed.empty())
				screen += '\n';
			else
				input += line.typed + '\n';
		}
		Launch launch;
		launch.command = tavrok_in_shell(script);
		auto result = run(input, launch);
		EXPECT_EQ(result.output, screen);
		EXPECT_EQ(result.errors, "");
		EXPECT_EQ(describe_status(result.status), "exit 0");
		runs++;
	}
	EXPECT_GT(runs, 0) << "the page's examples show no run";
}

} // namespace
