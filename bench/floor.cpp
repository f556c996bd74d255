/*
 * The floor for one run: the same bytes as tavrok, through read(2),
 * strtof, snprintf and write(2), with no C++ streams or locale behind them.
 */
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main()
{
	static const char prompt[] = "---- ---- ---- ----\n"
	                             "tavrok\n"
	                             "---- ---- ---- ----\n"
	                             "\n"
	                             "Enter hours: ";
	if (write(1, prompt, sizeof prompt - 1) < 0)
		return 1;

	char input[64];
	ssize_t got = read(0, input, sizeof input - 1);
	input[got > 0 ? got : 0] = '\0';
	const float minutes = std::strtof(input, nullptr) * 60.0f;

	char line[32];
	int size = std::snprintf(line, sizeof line, "Minutes: %g\n",
	                         static_cast<double>(minutes));
	return write(1, line, static_cast<std::size_t>(size)) == size ? 0 : 1;
}
